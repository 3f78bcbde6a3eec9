#pragma once

#include <functional>

/** Turns the system's request to terminate (SIGTERM) and an interrupt (SIGINT)
    into a call on the message thread, so that they end the program in the same
    orderly way as its close button.
*/
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

private:
    std::function<void()> onQuit;
    int pipeEnds[2] = { -1, -1 };
};
