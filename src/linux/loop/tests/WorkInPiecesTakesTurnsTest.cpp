// Work that goes on piece by piece, each piece asking for the next, beside a
// descriptor that becomes ready meanwhile (a signal's pipe): the descriptor
// is called before the work is done.

#include "linux/loop/LoopDescriptor.h"
#include "linux/loop/NextTurn.h"
#include "testing/TestPipe.h"

#include <poll.h>

namespace
{
constexpr int pieces = 1000;

struct Work
{
    template<typename Next>
    void piece (Next& next)
    {
        if (++done < pieces)
            next.trigger();
    }

    int done = 0;
};
} // namespace

TEST (WorkInPieces, TakesTurnsWithTheLoopsDescriptors)
{
    TestPipe signalPipe;
    Work work;
    auto doneWhenCalled = -1;

    LoopDescriptor watch (
        signalPipe.readEnd(),
        [&]
        {
            signalPipe.drain();
            doneWhenCalled = work.done;
        },
        POLLIN);

    NextTurn next ([&]
                   { work.piece (next); });

    signalPipe.ring();
    next.trigger();

    for (int turn = 0; turn < pieces + 2 && work.done < pieces; ++turn)
        runOneLoopTurn();

    EXPECT_EQ (work.done, pieces);
    EXPECT_GE (doneWhenCalled, 0) << "the descriptor was never called";
    EXPECT_LT (doneWhenCalled, 2) << "the descriptor waited for the work";
}

TEST (WorkInPieces, CancelledOrGoneIsNotCalled)
{
    auto calls = 0;
    auto next = std::make_unique<NextTurn> ([&]
                                            { ++calls; });

    next->trigger();
    next->trigger();
    runOneLoopTurn();
    runOneLoopTurn();
    EXPECT_EQ (calls, 1) << "asked twice before its turn: called once";

    next->trigger();
    next->cancel();
    runOneLoopTurn();
    EXPECT_EQ (calls, 1);

    next->trigger();
    next = nullptr;
    runOneLoopTurn();
    EXPECT_EQ (calls, 1);
}

// The framework's own queue, for comparison: its messages posted while it
// empties are handled in the same go, so the descriptor waits for all of it.
TEST (WorkInPieces, ThroughTheFrameworksQueueTheDescriptorWaits)
{
    struct Posted : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { work.piece (*this); }
        void trigger() { triggerAsyncUpdate(); }
        Work work;
    } posted;

    TestPipe signalPipe;
    auto doneWhenCalled = -1;
    LoopDescriptor watch (
        signalPipe.readEnd(),
        [&]
        {
            signalPipe.drain();
            doneWhenCalled = posted.work.done;
        },
        POLLIN);

    posted.trigger();
    signalPipe.ring();

    for (int turn = 0; turn < 4 && doneWhenCalled < 0; ++turn)
        runOneLoopTurn();

    EXPECT_EQ (doneWhenCalled, pieces);
}
