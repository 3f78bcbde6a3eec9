#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

/** Windows' notices of devices that come and go, received by a message-only
    window of our own on the thread that makes it (the message thread): the
    framework gets none. WinMM's list of MIDI ports changes with them, and
    only a new read of the list shows how.

    Windows sends the window a WM_DEVICECHANGE for each audio device
    interface that arrives or goes (registered for with
    RegisterDeviceNotification), and DBT_DEVNODES_CHANGED where it is sent.
    Each is handed on at once; MidiPorts makes one change of a burst.
    Windows only.
*/
class DeviceChanges
{
public:
    /** onChange: called on the message thread for each notice that may change the list of ports. */
    explicit DeviceChanges (std::function<void()> onChange);
    ~DeviceChanges();

    /** Empty when the notices are received; otherwise why not. */
    juce::String getError() const { return error; }

    /** The window Windows sends its notices to (an HWND). */
    void* getWindowHandle() const;

    /** How often the device behind this port's identifier (the framework's:
        the path of its device interface) has gone since the notices were
        first received. The path stays the same when the device comes back,
        so that only this tells the new appearance from the one that went.
    */
    int getDepartures (const juce::String& portIdentifier) const;

private:
    struct Window;

    void deviceRemoved (const juce::String& interfacePath);

    std::function<void()> onChange;
    std::unique_ptr<Window> window;
    std::map<juce::String, int> departures; // by device, as devicePart() gives it
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (DeviceChanges)
};
