#pragma once

#include "bus/BusNames.h"
#include "linux/bus/BusConnection.h"

#include <juce_events/juce_events.h>
#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

/** Another program on the session bus, in the test's own process: its calls
    are answered while the test runs the message loop, as the window's would
    be, and it writes down each PropertiesChanged the window sends:
    "MixLevel=7", "Mode=split", "Port=TAMRIN".
*/
class BusClient
{
public:
    /** Calls go to the service's object: the window's unless told otherwise. */
    explicit BusClient (std::string serviceName = BusNames::service, std::string objectPathName = BusNames::objectPath)
        : service (std::move (serviceName))
        , objectPath (std::move (objectPathName))
    {
        juce::String whyNot;
        connection = BusConnection::toSessionBus (whyNot);

        if (connection != nullptr)
            sd_bus_match_signal (connection->get(), &match, nullptr, objectPath.c_str(), "org.freedesktop.DBus.Properties", "PropertiesChanged", heardChange, this);
    }

    ~BusClient()
    {
        sd_bus_slot_unref (match);
    }

    bool isConnected() const { return connection != nullptr; }

    /** What a call ended with: "" when it succeeded, else the error's name and message. */
    struct Answer
    {
        std::string error;
        std::string value; // the reply's first string or number, as text
    };

    Answer get (const char* property)
    {
        return call ("org.freedesktop.DBus.Properties", "Get", [property] (sd_bus_message* m)
                     { sd_bus_message_append (m, "ss", BusNames::interface, property); });
    }

    /** Sets a property to a value of the given D-Bus type: 's' or 'i'. */
    Answer set (const char* property, char type, const juce::String& value)
    {
        return call ("org.freedesktop.DBus.Properties", "Set", [&] (sd_bus_message* m)
                     {
                         sd_bus_message_append (m, "ss", BusNames::interface, property);

                         if (type == 's')
                             sd_bus_message_append (m, "v", "s", value.toRawUTF8());
                         else
                             sd_bus_message_append (m, "v", "i", (int32_t) value.getIntValue()); });
    }

    /** Calls a method of the window's interface with its arguments appended by `append`. */
    Answer call (const char* member, std::function<void (sd_bus_message*)> append) { return call (BusNames::interface, member, std::move (append)); }

    Answer call (const char* interface, const char* member, std::function<void (sd_bus_message*)> append)
    {
        sd_bus_message* request = nullptr;
        sd_bus_message_new_method_call (connection->get(), &request, service.c_str(), objectPath.c_str(), interface, member);
        append (request);

        reply = nullptr;
        sd_bus_call_async (connection->get(), nullptr, request, gotReply, this, 0);
        sd_bus_message_unref (request);
        connection->watch();

        for (int i = 0; i < 5000 && reply == nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        Answer answer;

        if (reply == nullptr)
            return { "no answer", {} };

        if (auto* error = sd_bus_message_get_error (reply))
            answer.error = std::string (error->name) + ": " + error->message;
        else
            answer.value = firstValueOf (reply);

        sd_bus_message_unref (std::exchange (reply, nullptr));
        return answer;
    }

    /** The changes announced since the last take. */
    std::vector<std::string> takeChanges()
    {
        // The daemon keeps one sender's messages in order: once the window has
        // answered a ping, whatever it announced before has arrived.
        call ("org.freedesktop.DBus.Peer", "Ping", [] (sd_bus_message*) {});
        return std::exchange (changes, {});
    }

    sd_bus* get() const { return connection->get(); }

private:
    std::string service, objectPath;
    std::unique_ptr<BusConnection> connection;
    sd_bus_slot* match = nullptr;
    sd_bus_message* reply = nullptr;
    std::vector<std::string> changes;

    static int gotReply (sd_bus_message* m, void* self, sd_bus_error*)
    {
        static_cast<BusClient*> (self)->reply = sd_bus_message_ref (m);
        return 0;
    }

    /** The first string or number of a reply, a variant opened. */
    static std::string firstValueOf (sd_bus_message* m)
    {
        char type = 0;
        const char* contents = nullptr;

        if (sd_bus_message_peek_type (m, &type, &contents) <= 0)
            return {};

        if (type == 'v')
        {
            sd_bus_message_enter_container (m, 'v', contents);
            auto value = firstValueOf (m);
            sd_bus_message_exit_container (m);
            return value;
        }

        if (type == 's')
        {
            const char* text = nullptr;
            sd_bus_message_read (m, "s", &text);
            return text;
        }

        if (type == 'i')
        {
            int32_t number = 0;
            sd_bus_message_read (m, "i", &number);
            return std::to_string (number);
        }

        return std::string ("(type ") + type + ")";
    }

    static int heardChange (sd_bus_message* m, void* self, sd_bus_error*)
    {
        const char* interface = nullptr;
        sd_bus_message_read (m, "s", &interface);
        sd_bus_message_enter_container (m, 'a', "{sv}");

        while (sd_bus_message_enter_container (m, 'e', "sv") > 0)
        {
            const char* name = nullptr;
            sd_bus_message_read (m, "s", &name);
            static_cast<BusClient*> (self)->changes.push_back (std::string (name) + "=" + firstValueOf (m));
            sd_bus_message_exit_container (m);
        }

        return 0;
    }

    JUCE_DECLARE_NON_COPYABLE (BusClient)
};
