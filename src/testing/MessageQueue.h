#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Delivers every message queued now, and what their delivery queues in turn,
    for the given number of rounds: a message posted now arrives after all that
    is already waiting. Quicker than running the loop for a fixed time.
*/
inline void deliverQueuedMessages (int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached]
                                         { *reached = true; });

        while (! *reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}
