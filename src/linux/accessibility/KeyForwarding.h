#pragma once

#include "FrameworkKeys.h"
#include "linux/bus/BusConnection.h"

#include <deque>

class LoopDescriptor;

/** Each key event of the window goes to the desktop's registry before the
    window has it, as toolkits hand them over (DeviceEventController's
    NotifyListenersSync): a screen reader listening there takes its own
    commands, and the window never sees those. Any other key goes on to the
    window, in the order pressed.

    One call at a time, the keys after it waiting their turn; a registry that
    has not answered within answerWithinMs lets the key go on to the window.
    Nothing is held before this exists or after it has gone.
*/
class KeyForwarding : private FrameworkKeys::Listener
{
public:
    explicit KeyForwarding (BusConnection& accessibilityBus);
    ~KeyForwarding() override;

    static constexpr int answerWithinMs = 100;

private:
    void keyHeld (const FrameworkKeys::Key& key) override;

    void askAboutNext();
    void finish (bool consumed);

    static int answered (sd_bus_message* reply, void* self, sd_bus_error*);

    BusConnection& bus;
    std::deque<FrameworkKeys::Key> waiting;
    sd_bus_slot* call = nullptr;
    int deadlineFd = -1;
    std::unique_ptr<LoopDescriptor> deadline;

    JUCE_DECLARE_NON_COPYABLE (KeyForwarding)
};
