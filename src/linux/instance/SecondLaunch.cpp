#include "SecondLaunch.h"

#include "linux/instance/StartupNotification.h"
#include "linux/instance/UserInstanceLock.h"

#if JUCE_LINUX
#include "linux/instance/WindowActivationCall.h"
#endif

#include <iostream>

void SecondLaunch::bringTheOpenWindowForward (const juce::String& startupId)
{
#if JUCE_LINUX
    auto activated = WindowActivationCall::activate (UserInstanceLock::getHolderProcessId(), startupId);

    if (activated.wasOk())
        return;

    auto reason = activated.getErrorMessage();
#else
    juce::String reason ("this system has no session bus");
#endif

    std::cerr << "Tamrin Mirovel: a window is already open; it cannot be brought to the front: " << reason << std::endl;
    StartupNotification::complete (startupId);
}
