#pragma once

#include "linux/desktop/DesktopScale.h"

#include <memory>

/** The desktop's scale settings as the X server holds them, and word of
    their changes.

    It reads the XSETTINGS manager's settings (_XSETTINGS_SETTINGS) and the
    root window's X resources (RESOURCE_MANAGER) afresh each time, and watches
    both, and the manager coming and going, as the framework reads its X
    events: the listener hears of a change as the framework is about to act on
    it, so that what the windows showed before is still there to see. When
    the manager exits, what it published stays until another one publishes.

    Create it once the display is open and delete it before the display is
    closed. X11 only; elsewhere it reads nothing and hears of nothing.
*/
class DesktopSettingsWatch
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        /** Called on the message thread, inside the framework's reading of the
            event that announced a change: it must not ask the X server anything.
        */
        virtual void desktopSettingsChanged() = 0;
    };

    explicit DesktopSettingsWatch (Listener&);
    ~DesktopSettingsWatch();

    /** The settings as the desktop publishes them now. */
    DesktopScaleSettings read();

private:
    struct Hook;
    std::unique_ptr<Hook> hook;

    JUCE_DECLARE_NON_COPYABLE (DesktopSettingsWatch)
};
