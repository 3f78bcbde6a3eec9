// A call bounded by a deadline, on the framework's loop: it ends once, with
// the reply, at its deadline when no one answers, and tells a peer that left
// without answering (the bus's NoReply) from one that was never there and from
// a deadline that passed.

#include "linux/bus/BusCall.h"
#include "linux/bus/BusConnection.h"
#include "testing/PrivateSessionBus.h"

#include <gtest/gtest.h>

namespace
{
using Ending = BusCall::Reply::Ending;

bool serveUntil (const std::function<bool()>& condition, int turns = 10000)
{
    for (int i = 0; i < turns && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return condition();
}

/** A peer on the bus that never reads what it is sent, until it is closed. */
struct SilentPeer
{
    SilentPeer()
    {
        sd_bus_open_user (&bus);
        const char* unique = nullptr;

        // Its greeting, waited for here: from then on it reads nothing.
        if (bus != nullptr && sd_bus_get_unique_name (bus, &unique) >= 0)
            name = unique;
    }

    ~SilentPeer() { close(); }

    void close() { bus = sd_bus_close_unref (bus); }

    sd_bus* bus = nullptr;
    juce::String name;
};

class BusCallOnTheLoop : public ::testing::Test
{
protected:
    PrivateSessionBus daemon;
    std::unique_ptr<BusConnection> connection;
    std::vector<BusCall::Reply> heard;

    void SetUp() override
    {
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";
        juce::String whyNot;
        connection = BusConnection::toSessionBus (whyNot);
        ASSERT_NE (connection, nullptr) << whyNot;
    }

    std::unique_ptr<BusCall> call (const juce::String& destination, const char* interface, const char* member, int deadlineMs)
    {
        sd_bus_message* message = nullptr;
        sd_bus_message_new_method_call (connection->get(), &message, destination.toRawUTF8(), "/", interface, member);
        auto pending = std::make_unique<BusCall> (
            connection->get(),
            message,
            juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs,
            [this] (const BusCall::Reply& reply)
            { heard.push_back (reply); },
            true);
        sd_bus_message_unref (message);
        connection->watch();
        return pending;
    }
};
} // namespace

TEST_F (BusCallOnTheLoop, EndsOnceWithTheReply)
{
    auto pending = call ("org.freedesktop.DBus", "org.freedesktop.DBus", "GetId", 5000);
    ASSERT_TRUE (serveUntil ([this]
                             { return ! heard.empty(); }));

    const char* id = nullptr;
    ASSERT_EQ (heard[0].ending, Ending::answered) << heard[0].why;
    EXPECT_TRUE (heard[0].written);
    EXPECT_GE (sd_bus_message_read (heard[0].message.get(), "s", &id), 0);
    EXPECT_EQ (juce::String (id).length(), 32);

    serveUntil ([]
                { return false; },
                50);
    EXPECT_EQ (heard.size(), 1u);
}

TEST_F (BusCallOnTheLoop, EndsAtItsDeadlineWhenThePeerDoesNotAnswer)
{
    SilentPeer peer;
    ASSERT_TRUE (peer.name.isNotEmpty());

    auto started = juce::Time::getMillisecondCounter();
    auto pending = call (peer.name, "org.freedesktop.DBus.Peer", "Ping", 300);
    ASSERT_TRUE (serveUntil ([this]
                             { return ! heard.empty(); }));

    EXPECT_EQ (heard[0].ending, Ending::noAnswer);
    EXPECT_TRUE (heard[0].written) << "the call had left";
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 300u);
    EXPECT_TRUE (pending->isOver());
}

TEST_F (BusCallOnTheLoop, TellsAPeerThatLeftWithoutAnsweringFromOneNeverThere)
{
    SilentPeer peer;
    ASSERT_TRUE (peer.name.isNotEmpty());

    auto toThePeer = call (peer.name, "org.freedesktop.DBus.Peer", "Ping", 20000);
    auto toNoOne = call (":1.9999", "org.freedesktop.DBus.Peer", "Ping", 20000);

    // Once the bus has routed the first, its peer goes.
    ASSERT_TRUE (serveUntil ([this]
                             { return heard.size() == 1; }));
    EXPECT_EQ (heard[0].ending, Ending::noSuchPeer);
    EXPECT_EQ (heard[0].errorName, SD_BUS_ERROR_SERVICE_UNKNOWN);

    peer.close();
    ASSERT_TRUE (serveUntil ([this]
                             { return heard.size() == 2; }));
    EXPECT_EQ (heard[1].ending, Ending::peerLeft) << heard[1].errorName << ": " << heard[1].why;
    EXPECT_TRUE (heard[1].written);
}

TEST_F (BusCallOnTheLoop, DeletedBeforeItEndsItIsNeverHeardOf)
{
    SilentPeer peer;
    ASSERT_TRUE (peer.name.isNotEmpty());

    auto pending = call (peer.name, "org.freedesktop.DBus.Peer", "Ping", 100);
    pending = nullptr;
    peer.close();

    serveUntil ([]
                { return false; },
                300);
    EXPECT_TRUE (heard.empty());
}
