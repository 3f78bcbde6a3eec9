// A connection served on the framework's loop, when the bus or a peer
// misbehaves: the connection destroyed in the turn its socket is ready, closed
// while the bus takes nothing, a peer that calls and never reads its answers,
// a name that another connection holds first.

#include "linux/bus/BusConnection.h"
#include "linux/loop/LoopDescriptor.h"
#include "testing/PrivateSessionBus.h"
#include "testing/TestPipe.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace
{
/** Runs the loop until the condition holds, or gives up after a while. */
bool runLoopUntil (const std::function<bool()>& condition, int turns = 5000)
{
    for (int i = 0; i < turns && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return condition();
}

std::unique_ptr<BusConnection> connect()
{
    juce::String whyNot;
    auto connection = BusConnection::toSessionBus (whyNot);
    EXPECT_NE (connection, nullptr) << whyNot;
    return connection;
}

/** Connected, greeted by the bus, and seen to be served: it owns a name. */
std::unique_ptr<BusConnection> connectAndServe (const char* name)
{
    auto connection = connect();

    if (connection != nullptr)
    {
        connection->requestName (name);
        EXPECT_TRUE (runLoopUntil ([&]
                                   { return connection->ownsName(); }));
    }

    return connection;
}

/** The socket's send buffer as small as the system makes it for a user: run
    as root, sd-bus enlarges it to megabytes, and a test would need as much
    traffic to fill it.
*/
void limitSendBuffer (const BusConnection& connection, int size = 64 * 1024)
{
    setsockopt (sd_bus_get_fd (connection.get()), SOL_SOCKET, SO_SNDBUF, &size, sizeof (size));
}

uint64_t queuedToWrite (const BusConnection& connection)
{
    uint64_t queued = 0;
    sd_bus_get_n_queued_write (connection.get(), &queued);
    return queued;
}

/** Does something after a while unless called off first: undoes a stall
    that an unbounded wait would otherwise never see end.
*/
class Watchdog
{
public:
    Watchdog (int afterMs, std::function<void()> action)
        : thread ([this, afterMs, action]
                  {
                      std::unique_lock<std::mutex> lock (mutex);

                      if (! woken.wait_for (lock, std::chrono::milliseconds (afterMs), [this] { return calledOff; }))
                          action(); })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            calledOff = true;
        }

        woken.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool calledOff = false;
    std::thread thread;
};

int millisecondsToDestroy (std::unique_ptr<BusConnection>& connection)
{
    auto started = juce::Time::getMillisecondCounter();
    connection = nullptr;
    return (int) (juce::Time::getMillisecondCounter() - started);
}
} // namespace

TEST (BusConnectionUnderFaults, DestroyedInTheTurnItsSocketIsReadyItIsNotServedAfterwards)
{
    PrivateSessionBus daemon;
    ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

    // Opened first, so numbered lower: the loop calls it first in a turn.
    TestPipe quit;
    auto connection = connectAndServe ("com.example.Test.Gone");
    ASSERT_NE (connection, nullptr);
    ASSERT_LT (quit.readEnd(), sd_bus_get_fd (connection->get()));

    // Another peer calls; its call waits in the connection's socket.
    auto peer = connect();
    ASSERT_NE (peer, nullptr);
    sd_bus_call_method_async (
        peer->get(),
        nullptr,
        "com.example.Test.Gone",
        "/",
        "org.freedesktop.DBus.Peer",
        "Ping",
        [] (sd_bus_message*, void*, sd_bus_error*)
        { return 0; },
        nullptr,
        "");
    sd_bus_flush (peer->get());

    pollfd socket { sd_bus_get_fd (connection->get()), POLLIN, 0 };
    ASSERT_EQ (poll (&socket, 1, 5000), 1) << "the call did not arrive";

    // As the window's quit does: its service goes in another descriptor's callback.
    LoopDescriptor quitWatch (
        quit.readEnd(),
        [&]
        {
            quit.drain();
            connection = nullptr;
        },
        POLLIN);
    quit.ring();
    runOneLoopTurn();

    EXPECT_EQ (connection, nullptr) << "the quit was not heard";
}

//==============================================================================
TEST (BusConnectionUnderFaults, ClosingWhileTheBusTakesNothingTakesItsBudgetNotTheBussTime)
{
    PrivateSessionBus daemon;
    ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

    auto connection = connectAndServe ("com.example.Test.Stalled");
    ASSERT_NE (connection, nullptr);

    // The daemon hangs; what is sent now fills the socket and then the queue.
    limitSendBuffer (*connection);
    daemon.pause();
    auto payload = std::string (64 * 1024, 'x');

    for (int i = 0; i < 64 && queuedToWrite (*connection) == 0; ++i)
        sd_bus_emit_signal (connection->get(), "/", "com.example.Test", "Filler", "s", payload.c_str());

    ASSERT_GT (queuedToWrite (*connection), 0u);

    // Without a bound the close would wait for as long as the daemon hangs.
    Watchdog resume (20000, [&]
                     { daemon.resume(); });

    EXPECT_LT (millisecondsToDestroy (connection), 5000);
}

TEST (BusConnectionUnderFaults, ClosingOnABusThatNeverAnsweredDoesNotWaitForIt)
{
    // A socket that takes connections and says nothing: a hung daemon's.
    auto socketFile = juce::File::createTempFile (".socket");
    auto listener = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    ASSERT_EQ (bind (listener, (sockaddr*) &address, sizeof (address)), 0);
    ASSERT_EQ (listen (listener, 4), 0);

    auto previous = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    setenv ("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketFile.getFullPathName()).toRawUTF8(), 1);

    auto connection = connect();
    ASSERT_NE (connection, nullptr);
    connection->requestName ("com.example.Test.Silent");

    for (int i = 0; i < 20; ++i)
        runOneLoopTurn();

    // sd-bus's own wait for the greeting is 90 s; closing the socket ends it.
    Watchdog hangUp (20000, [&]
                     { shutdown (listener, SHUT_RDWR); });

    EXPECT_LT (millisecondsToDestroy (connection), 5000);

    close (listener);
    unlink (socketFile.getFullPathName().toRawUTF8());
    setenv ("DBUS_SESSION_BUS_ADDRESS", previous.toRawUTF8(), 1);
}

//==============================================================================
TEST (BusConnectionUnderFaults, WhileTheBusTakesNoAnswersNoMoreCallsAreRead)
{
    PrivateSessionBus daemon;
    ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

    auto connection = connectAndServe ("com.example.Test.Flooded");
    ASSERT_NE (connection, nullptr);
    limitSendBuffer (*connection, 4096);

    // A peer calls, many times, from a thread of its own, and never reads.
    std::atomic<int> floodSocket { -1 };
    std::atomic<bool> greeted { false }, sent { false };
    std::mutex mutex;
    std::condition_variable stop;
    auto stopped = false;

    std::thread flood ([&]
                       {
                           sd_bus* bus = nullptr;

                           if (sd_bus_open_user (&bus) < 0)
                               return;

                           floodSocket = sd_bus_get_fd (bus);

                           // One call answered first: the connection knows the peer's user before the bus hangs.
                           sd_bus_message* reply = nullptr;
                           sd_bus_call_method (bus, "com.example.Test.Flooded", "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, &reply, "");
                           sd_bus_message_unref (reply);
                           greeted = true;

                           for (int i = 0; i < 4000; ++i)
                           {
                               // Kept, the serial asks for an answer.
                               sd_bus_message* call = nullptr;
                               uint64_t serial = 0;
                               sd_bus_message_new_method_call (bus, &call, "com.example.Test.Flooded", "/", "org.freedesktop.DBus.Peer", "Ping");
                               sd_bus_send (bus, call, &serial);
                               sd_bus_message_unref (call);
                           }

                           sd_bus_flush (bus);
                           sent = true;

                           std::unique_lock<std::mutex> lock (mutex);
                           stop.wait (lock, [&] { return stopped; });
                           sd_bus_close (bus);
                           sd_bus_unref (bus); });

    ASSERT_TRUE (runLoopUntil ([&]
                               { return greeted.load(); }));

    // The bus delivers what the connection's socket holds of the calls, then hangs.
    for (int i = 0; i < 5000 && ! sent; ++i)
        juce::Thread::sleep (1);

    ASSERT_TRUE (sent);
    pollfd socket { sd_bus_get_fd (connection->get()), POLLIN, 0 };
    ASSERT_EQ (poll (&socket, 1, 5000), 1);
    juce::Thread::sleep (200);
    daemon.pause();

    uint64_t mostQueued = 0;

    for (int i = 0; i < 100; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        mostQueued = std::max (mostQueued, queuedToWrite (*connection));
    }

    EXPECT_LE (mostQueued, BusConnection::longWriteQueue + 1);
    EXPECT_GE (mostQueued, BusConnection::longWriteQueue) << "the answers never filled the socket: the test shows nothing";

    // The bus takes them again, the peer goes: what waits leaves, and others are answered.
    daemon.resume();
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopped = true;
    }

    stop.notify_one();
    flood.join();

    EXPECT_TRUE (runLoopUntil ([&]
                               { return queuedToWrite (*connection) == 0; }));

    auto other = connect();
    ASSERT_NE (other, nullptr);
    auto answered = false;
    sd_bus_call_method_async (
        other->get(),
        nullptr,
        "com.example.Test.Flooded",
        "/",
        "org.freedesktop.DBus.Peer",
        "Ping",
        [] (sd_bus_message* reply, void* flag, sd_bus_error*)
        {
            *static_cast<bool*> (flag) = ! sd_bus_message_is_method_error (reply, nullptr);
            return 0;
        },
        &answered,
        "");
    other->watch();
    EXPECT_TRUE (runLoopUntil ([&]
                               { return answered; }));
    EXPECT_GE (floodSocket, 0);
}

//==============================================================================
TEST (BusConnectionUnderFaults, ANameHeldByAnotherIsTakenOnceItIsFree)
{
    PrivateSessionBus daemon;
    ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

    auto holder = connectAndServe ("com.example.Test.Name");
    ASSERT_NE (holder, nullptr);

    auto connection = connect();
    ASSERT_NE (connection, nullptr);
    auto toldQueued = 0;
    connection->requestName ("com.example.Test.Name", [&]
                             { ++toldQueued; });

    EXPECT_TRUE (runLoopUntil ([&]
                               { return toldQueued > 0; }));
    EXPECT_FALSE (connection->ownsName());

    holder = nullptr;

    EXPECT_TRUE (runLoopUntil ([&]
                               { return connection->ownsName(); }));
    EXPECT_EQ (toldQueued, 1);
}
