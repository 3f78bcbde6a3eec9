#pragma once

#include "settings/StoredRouting.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

/** One run as far as the settings go, with no widget: the store opened and
    the routing read as the application starts, the routing written and the
    file saved as it ends in order. Real files in a temporary HOME.
*/
class SettingsRunTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    std::unique_ptr<StoredRouting> store;

    Routing start()
    {
        store = std::make_unique<StoredRouting>();
        store->open();
        return store->read();
    }

    /** The save's result. */
    juce::Result end (const Routing& routing)
    {
        auto saved = store->write (routing);
        store = nullptr;
        return saved;
    }

    void TearDown() override { store = nullptr; }
};
