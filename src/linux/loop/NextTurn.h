#pragma once

#include <functional>
#include <memory>

class LoopDescriptor;

/** A call in a later turn of the framework's Linux event loop, after the
    descriptors ready now have had theirs.

    The framework's own queue of messages is emptied in one go, those posted
    while it empties included: work that goes on by posting itself again
    there keeps every descriptor (a signal's pipe, the display) waiting until
    it is all done. This one is a descriptor of its own, ready while a call is
    due, so work in pieces takes turns with everything else on the loop.

    Message thread only. Linux only.
*/
class NextTurn
{
public:
    explicit NextTurn (std::function<void()> callback);
    ~NextTurn();

    /** Calls the callback once in a later turn; asked again before then, still once. */
    void trigger();

    /** The call due, if any, is not made. */
    void cancel();

    bool isPending() const noexcept { return pending; }

private:
    std::function<void()> callback;
    int fd = -1;
    bool pending = false;
    std::unique_ptr<LoopDescriptor> descriptor;

    NextTurn (const NextTurn&) = delete;
    NextTurn& operator= (const NextTurn&) = delete;
};
