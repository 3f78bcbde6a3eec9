/*
 * Asks the process that holds the instance lock to bring its window forward, reports on stderr
 * when that fails, and in either case ends this launch's own startup sequence.
 */
#include "SecondLaunch.h"

#include "linux/instance/StartupNotification.h"
#include "linux/instance/UserInstanceLock.h"

#if JUCE_LINUX
#include "linux/instance/WindowActivationCall.h"
#endif

#include <iostream>

void SecondLaunch::bringTheOpenWindowForward (const ProgramIdentity& program, const std::string& startupId, [[maybe_unused]] int quitPipe)
{
#if JUCE_LINUX
    // The lock's holder is passed along so that a process merely owning the bus name is not taken
    // for the window.
    auto activated = WindowActivationCall::activate (program, UserInstanceLock::getHolderProcessId (program), StartupNotification::toValidUtf8 (startupId), quitPipe);
#else
    auto activated = juce::Result::fail ("this system has no session bus");
#endif

    if (activated.failed())
        std::cerr << program.name << ": a window is already open; it cannot be brought to the front: " << activated.getErrorMessage() << std::endl;

    // The window ends the sequence it was given; only these bytes end the launcher's.
    StartupNotification::complete (startupId);
}
