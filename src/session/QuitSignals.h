#pragma once

#include <functional>
#include <memory>

class LoopDescriptor;

/** Turns the system's request to terminate (SIGTERM), an interrupt (SIGINT) and
    a hang-up (SIGHUP: the terminal it was started from closed, or a session
    manager ending it) into a call on the message thread, so that they end the
    program in the same orderly way as its close button. A hang-up ignored by
    whoever started the program (nohup) stays ignored.
*/
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    /** Where each quit request arrives as one byte, the signal's number, before
        the loop hears of it: a wait outside the loop watches it to end at once.
        -1 where there is none.
    */
    int getPipe() const noexcept { return pipeEnds[0]; }

private:
    std::function<void()> onQuit;
    int pipeEnds[2] = { -1, -1 };
    std::unique_ptr<LoopDescriptor> readEnd;
};
