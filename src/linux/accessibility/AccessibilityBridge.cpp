#include "AccessibilityBridge.h"

#include "AccessibleTree.h"
#include "AtspiEvents.h"
#include "AtspiServer.h"
#include "DisplayBusAddress.h"
#include "KeyForwarding.h"

#include <iostream>

namespace
{
constexpr const char* launcherName = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* registryName = "org.a11y.atspi.Registry";

/** A call to the bus launcher that does not start one where there is none. */
int callLauncher (sd_bus* bus, sd_bus_slot** slot, const char* interface, const char* member, sd_bus_message_handler_t callback, void* self, const char* argument)
{
    sd_bus_message* call = nullptr;
    auto result = sd_bus_message_new_method_call (bus, &call, launcherName, launcherPath, interface, member);

    if (result >= 0 && argument != nullptr)
        result = sd_bus_message_append (call, "s", argument);

    if (result >= 0)
        result = sd_bus_message_set_auto_start (call, 0);

    if (result >= 0)
        result = sd_bus_call_async (bus, slot, call, callback, self, 0);

    sd_bus_message_unref (call);
    return result;
}

/** Reads org.a11y.Status's properties from an a{sv}, keeping those not there. */
void readStatus (sd_bus_message* m, bool& isEnabled, bool& screenReaderEnabled)
{
    if (sd_bus_message_enter_container (m, 'a', "{sv}") <= 0)
        return;

    while (sd_bus_message_enter_container (m, 'e', "sv") > 0)
    {
        const char* name = nullptr;
        int value = 0;

        if (sd_bus_message_read (m, "s", &name) >= 0 && sd_bus_message_read (m, "v", "b", &value) >= 0)
        {
            if (juce::String (name) == "IsEnabled")
                isEnabled = value != 0;
            else if (juce::String (name) == "ScreenReaderEnabled")
                screenReaderEnabled = value != 0;
        }
        else
        {
            sd_bus_message_skip (m, "v");
        }

        sd_bus_message_exit_container (m);
    }

    sd_bus_message_exit_container (m);
}

void unref (sd_bus_slot*& slot) { slot = sd_bus_slot_unref (slot); }
} // namespace

//==============================================================================
/** On the accessibility bus: the objects, their events, and the registry's embrace. */
struct AccessibilityBridge::Joined
{
    Joined (std::unique_ptr<BusConnection> b, const juce::String& applicationName)
        : bus (std::move (b))
        , tree (applicationName)
        , server (*bus, tree)
    {
        // Any answer from the bus comes once the connection has its name, which the objects' references carry.
        sd_bus_call_method_async (bus->get(), &readyCall, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", ready, this, "");

        // A registry that starts again asks the applications to join it again.
        sd_bus_match_signal_async (bus->get(), &availableMatch, nullptr, Atspi::rootPath, "org.a11y.atspi.Socket", "Available", registryAvailable, nullptr, this);
        bus->watch();
    }

    ~Joined()
    {
        keys = nullptr;
        events = nullptr;
        unref (embedCall);
        unref (availableMatch);
        unref (readyCall);
    }

    void embed()
    {
        const char* name = nullptr;

        // One call at a time: the registry answers it whether it was there or the call started it.
        if (embedCall != nullptr || sd_bus_get_unique_name (bus->get(), &name) < 0)
            return;

        sd_bus_call_method_async (bus->get(), &embedCall, registryName, Atspi::rootPath, "org.a11y.atspi.Socket", "Embed", embedded, this, "(so)", name, Atspi::rootPath);
        bus->watch();
    }

    static int ready (sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        auto& self = *static_cast<Joined*> (userdata);
        unref (self.readyCall);

        if (sd_bus_message_is_method_error (reply, nullptr))
            return 0;

        self.events = std::make_unique<AtspiEvents> (self.tree, self.server);
        self.embed();
        return 0;
    }

    static int embedded (sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        auto& self = *static_cast<Joined*> (userdata);
        unref (self.embedCall);
        const char* name = nullptr;
        const char* path = nullptr;

        if (! sd_bus_message_is_method_error (reply, nullptr) && sd_bus_message_read (reply, "(so)", &name, &path) >= 0)
        {
            self.server.setDesktop (name, path);
            self.isEmbedded = true;
            self.embeddedBy = juce::String::fromUTF8 (sd_bus_message_get_sender (reply));

            // From now on a reader listening to the keys hears each before the window does.
            if (self.keys == nullptr)
                self.keys = std::make_unique<KeyForwarding> (*self.bus);

            // The window was shown, and perhaps given the focus, before the registry knew of it.
            if (self.events != nullptr)
                self.events->announceWhereTheUserIs();
        }

        return 0;
    }

    static int registryAvailable (sd_bus_message* signal, void* userdata, sd_bus_error*)
    {
        auto& self = *static_cast<Joined*> (userdata);

        // The registry that the first call started says so too, and has the
        // window already, or will with the call on its way: only one started
        // since takes it again.
        if (self.events == nullptr || self.embedCall != nullptr)
            return 0;

        if (self.isEmbedded && self.embeddedBy == juce::String::fromUTF8 (sd_bus_message_get_sender (signal)))
            return 0;

        self.embed();
        return 0;
    }

    std::unique_ptr<BusConnection> bus;
    AccessibleTree tree;
    AtspiServer server;
    std::unique_ptr<AtspiEvents> events;
    std::unique_ptr<KeyForwarding> keys;
    sd_bus_slot* readyCall = nullptr;
    sd_bus_slot* availableMatch = nullptr;
    sd_bus_slot* embedCall = nullptr;
    bool isEmbedded = false;
    juce::String embeddedBy;
};

//==============================================================================
AccessibilityBridge::AccessibilityBridge (const juce::String& name)
    : applicationName (name)
{
    juce::String noSession;
    session = BusConnection::toSessionBus (noSession);

    if (session == nullptr)
    {
        joinThroughDisplay();
        return;
    }

    auto* bus = session->get();

    sd_bus_add_match_async (bus, &launcherMatch, "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.a11y.Bus'", launcherChanged, nullptr, this);
    sd_bus_add_match_async (bus, &statusMatch, "type='signal',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='org.a11y.Status'", statusChanged, nullptr, this);
    askStatus();
    session->watch();
}

AccessibilityBridge::~AccessibilityBridge()
{
    joined = nullptr;
    unref (addressCall);
    unref (statusCall);
    unref (statusMatch);
    unref (launcherMatch);
}

bool AccessibilityBridge::isEmbedded() const noexcept
{
    return joined != nullptr && joined->isEmbedded;
}

//==============================================================================
void AccessibilityBridge::askStatus()
{
    unref (statusCall);
    callLauncher (session->get(), &statusCall, "org.freedesktop.DBus.Properties", "GetAll", statusReceived, this, statusInterface);
}

int AccessibilityBridge::statusReceived (sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<AccessibilityBridge*> (userdata);
    unref (self.statusCall);

    // No launcher on this session bus: perhaps the display knows of a bus.
    if (sd_bus_message_is_method_error (reply, nullptr))
    {
        self.joinThroughDisplay();
        return 0;
    }

    readStatus (reply, self.isEnabled, self.screenReaderEnabled);
    self.follow (self.isEnabled || self.screenReaderEnabled);
    return 0;
}

int AccessibilityBridge::statusChanged (sd_bus_message* signal, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<AccessibilityBridge*> (userdata);
    const char* interface = nullptr;

    if (sd_bus_message_read (signal, "s", &interface) < 0 || juce::String (interface) != statusInterface)
        return 0;

    readStatus (signal, self.isEnabled, self.screenReaderEnabled);
    self.follow (self.isEnabled || self.screenReaderEnabled);
    return 0;
}

int AccessibilityBridge::launcherChanged (sd_bus_message* signal, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<AccessibilityBridge*> (userdata);
    const char *name = nullptr, *before = nullptr, *now = nullptr;

    if (sd_bus_message_read (signal, "sss", &name, &before, &now) < 0)
        return 0;

    // Gone: so is its bus. Back: it says whether accessibility is on.
    self.isEnabled = self.screenReaderEnabled = false;
    self.follow (false);

    if (now != nullptr && *now != 0)
        self.askStatus();

    return 0;
}

void AccessibilityBridge::follow (bool enabled)
{
    if (! enabled)
    {
        unref (addressCall);
        leave();
        return;
    }

    if (joined == nullptr && addressCall == nullptr)
        askAddress();
}

void AccessibilityBridge::askAddress()
{
    callLauncher (session->get(), &addressCall, launcherName, "GetAddress", addressReceived, this, nullptr);
}

int AccessibilityBridge::addressReceived (sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<AccessibilityBridge*> (userdata);
    unref (self.addressCall);
    const char* address = nullptr;

    if (! sd_bus_message_is_method_error (reply, nullptr) && sd_bus_message_read (reply, "s", &address) >= 0 && address != nullptr && *address != 0)
        self.join (address);

    return 0;
}

void AccessibilityBridge::joinThroughDisplay()
{
    // Whether accessibility is on cannot be asked here: the bus being there says it is.
    if (auto address = accessibilityBusOfDisplay(); address.isNotEmpty())
        join (address);
}

void AccessibilityBridge::join (const juce::String& address)
{
    if (joined != nullptr)
        return;

    juce::String whyNot;

    if (auto bus = BusConnection::toAddress (address, whyNot))
        joined = std::make_unique<Joined> (std::move (bus), applicationName);
    else
        std::cerr << applicationName << ": screen readers cannot reach the window: " << whyNot << std::endl;
}

void AccessibilityBridge::leave()
{
    joined = nullptr;
}
