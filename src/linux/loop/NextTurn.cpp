/*
 * Puts a callback off to a later turn of the event loop through an eventfd: trigger makes it
 * readable, and the loop then drains it with cancel and runs the callback.
 */
#include "NextTurn.h"

#include "LoopDescriptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

NextTurn::NextTurn (std::function<void()> c)
    : callback (std::move (c))
    , fd (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd < 0)
        return;

    descriptor = std::make_unique<LoopDescriptor> (
        fd,
        [this]
        {
            // Drained before the callback runs, so that the callback may trigger another turn.
            cancel();
            callback();
        },
        POLLIN);
}

NextTurn::~NextTurn()
{
    // The watch ends before its descriptor is closed.
    descriptor = nullptr;

    if (fd >= 0)
        close (fd);
}

void NextTurn::trigger()
{
    if (pending || fd < 0)
        return;

    uint64_t one = 1;

    if (write (fd, &one, sizeof (one)) == (ssize_t) sizeof (one))
        pending = true;
}

void NextTurn::cancel()
{
    if (! pending)
        return;

    uint64_t count = 0;
    [[maybe_unused]] auto got = read (fd, &count, sizeof (count));
    pending = false;
}
