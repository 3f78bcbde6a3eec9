// Two descriptors ready in the same turn of the framework's loop, where the
// first one's callback destroys what the second belongs to: the loop has
// already picked the second to be called.

#include "linux/loop/LoopDescriptor.h"
#include "testing/TestPipe.h"

#include <poll.h>

TEST (DescriptorsReadyInOneTurn, OneDestroyedByAnEarlierCallbackIsNotCalled)
{
    // The loop calls the ready descriptors in the order of their numbers.
    TestPipe first, second;
    ASSERT_LT (first.readEnd(), second.readEnd());

    auto secondCalls = 0;
    auto secondWatch = std::make_unique<LoopDescriptor> (
        second.readEnd(),
        [&]
        {
            ++secondCalls;
            second.drain();
        },
        POLLIN);
    LoopDescriptor firstWatch (
        first.readEnd(),
        [&]
        {
            first.drain();
            secondWatch = nullptr;
        },
        POLLIN);

    first.ring();
    second.ring();
    runOneLoopTurn();

    EXPECT_EQ (secondWatch, nullptr) << "the first callback did not run";
    EXPECT_EQ (secondCalls, 0);
}

TEST (DescriptorsReadyInOneTurn, EachThatStaysIsCalledForWhatItWatches)
{
    TestPipe first, second;
    auto firstCalls = 0, secondCalls = 0;

    LoopDescriptor firstWatch (
        first.readEnd(),
        [&]
        {
            ++firstCalls;
            first.drain();
        },
        POLLIN);
    LoopDescriptor secondWatch (
        second.readEnd(),
        [&]
        {
            ++secondCalls;
            second.drain();
        },
        POLLIN);

    first.ring();
    second.ring();
    runOneLoopTurn();
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (secondCalls, 1);

    // Watching for nothing takes it off the loop; watching again puts it back.
    secondWatch.setEvents (0);
    second.ring();
    runOneLoopTurn();
    EXPECT_EQ (secondCalls, 1);

    secondWatch.setEvents (POLLIN);
    runOneLoopTurn();
    EXPECT_EQ (secondCalls, 2);
}
