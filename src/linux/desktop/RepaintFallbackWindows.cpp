#include "RepaintFallback.h"

#include <windows.h>

struct RepaintFallback::Hook
{
    explicit Hook (juce::Component& window)
        : vBlank (&window, [this]
                  { stop(); })
    {
        current = this;
        hook = SetWindowsHookExW (WH_GETMESSAGE, onMessage, nullptr, GetCurrentThreadId());
    }

    ~Hook()
    {
        stop();
        current = nullptr;
    }

    // The framework paints by itself from now on.
    void stop()
    {
        if (hook != nullptr)
            UnhookWindowsHookEx (hook);

        if (flushTimer != 0)
            KillTimer (nullptr, flushTimer);

        hook = nullptr;
        flushTimer = 0;
    }

    // Before each message the thread takes: a flush soon after, unless one is
    // coming. Neither a paint nor the flush's own timer asks for another, so
    // with no other message nothing follows.
    static LRESULT CALLBACK onMessage (int code, WPARAM removed, LPARAM message)
    {
        auto* taken = reinterpret_cast<const MSG*> (message);

        if (code == HC_ACTION && removed == PM_REMOVE && current != nullptr && current->hook != nullptr && current->flushTimer == 0 && taken->message != WM_PAINT)
        {
            current->flushTimer = SetTimer (nullptr, 0, USER_TIMER_MINIMUM, flush);
        }

        return CallNextHookEx (nullptr, code, removed, message);
    }

    static void CALLBACK flush (HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer (nullptr, timer);

        if (current == nullptr || current->flushTimer != timer)
            return;

        current->flushTimer = 0;

        // Each window, its pop-ups included, as at a vertical blank. Not the
        // semi-transparent ones (the drop shadows): the framework repaints
        // those whole whenever asked, pending or not, and none of them changes.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsSemiTransparent) == 0)
                peer->performAnyPendingRepaintsNow();
    }

    static inline Hook* current = nullptr;
    HHOOK hook = nullptr;
    UINT_PTR flushTimer = 0;
    juce::VBlankAttachment vBlank;
};

RepaintFallback::RepaintFallback (juce::Component& window)
    : hook (std::make_unique<Hook> (window))
{
}

RepaintFallback::~RepaintFallback() = default;
