#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

/** A pipe whose read end a test makes ready when it likes: a descriptor for
    the framework's loop to find ready in a chosen turn.
*/
struct TestPipe
{
    TestPipe() { EXPECT_EQ (pipe2 (ends, O_CLOEXEC | O_NONBLOCK), 0); }

    ~TestPipe()
    {
        close (ends[0]);
        close (ends[1]);
    }

    int readEnd() const { return ends[0]; }

    void ring() { EXPECT_EQ (write (ends[1], "!", 1), 1); }

    void drain()
    {
        char bytes[16];

        while (read (ends[0], bytes, sizeof (bytes)) > 0)
        {
        }
    }

    int ends[2] = { -1, -1 };

    TestPipe (const TestPipe&) = delete;
    TestPipe& operator= (const TestPipe&) = delete;
};

/** One turn of the framework's loop: every descriptor ready now is called once. */
inline void runOneLoopTurn()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
