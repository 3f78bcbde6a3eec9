#pragma once

#include "ProgramIdentity.h"
#include "linux/bus/BusConnection.h"

/** The open window as desktops reach an application on the session bus: the
    standard interface org.freedesktop.Application on the window's object, as
    `gapplication launch` and a second launch call it.

    Activate hands its desktop-startup-id (the launch's startup notification)
    to the listener, which brings the window to the front. The window opens no
    files and has no actions: Open and ActivateAction are refused with
    org.freedesktop.DBus.Error.NotSupported and a reason.

    Served on the connection before the window's name is asked for, so that
    whoever finds the name finds this too.
*/
class ApplicationBusObject
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        /** A launch asks for the window; the id is empty when the launch had none. */
        virtual void activationRequested (const juce::String& startupId) = 0;
    };

    /** The desktops' interface. */
    static constexpr const char* interfaceName = "org.freedesktop.Application";

    /** On the program's object (program.objectPath); its refusals name it. */
    ApplicationBusObject (BusConnection&, Listener&, const ProgramIdentity& program);
    ~ApplicationBusObject();

private:
    static int activate (sd_bus_message* call, void* self, sd_bus_error*);
    static int open (sd_bus_message* call, void* self, sd_bus_error*);
    static int activateAction (sd_bus_message* call, void* self, sd_bus_error*);

    Listener& listener;
    juce::String programName;
    std::unique_ptr<BusConnection::Object> object;

    JUCE_DECLARE_NON_COPYABLE (ApplicationBusObject)
};
