#pragma once

#include <functional>
#include <memory>

/** A file descriptor watched on the framework's Linux event loop, so that
    nothing runs while nothing arrives.

    In each turn the loop copies the callbacks of every ready descriptor before
    it calls the first, so one of them may destroy what another, still to be
    called in the same turn, belongs to. The loop here holds only a weak
    reference to the callback: once this object is gone, a copy the loop still
    holds does nothing.

    Linux only.
*/
class LoopDescriptor
{
public:
    /** Watches fd for the given poll events (POLLIN, POLLOUT; none: not at all). */
    LoopDescriptor (int fd, std::function<void()> onReady, short events);

    /** Takes the descriptor off the loop; the descriptor itself stays open. */
    ~LoopDescriptor();

    /** Watches for other events from now on. */
    void setEvents (short events);

    short getEvents() const noexcept { return events; }

private:
    const int fd;
    short events = 0;
    std::shared_ptr<std::function<void()>> onReady;

    LoopDescriptor (const LoopDescriptor&) = delete;
    LoopDescriptor& operator= (const LoopDescriptor&) = delete;
};
