#pragma once

#include "amplifier/AmplifierLink.h"
#include "linux/bus/BusConnection.h"

#include <systemd/sd-bus.h>

/** The open window's amplifier on the session bus: the object at
    BusNames::objectPath, with the interface BusNames::interface, under the
    well-known name BusNames::service.

    Its properties are what the amplifier's link holds, announced with
    PropertiesChanged whatever changed them; its property writes and methods
    act through the link as the window's controls do. Bad input changes
    nothing and gets the standard error with a reason a person can read.
*/
class AmplifierBusObject : private AmplifierLink::Listener
{
public:
    /** Serves the link on this connection; the well-known name is the owner's to ask for. */
    AmplifierBusObject (BusConnection&, AmplifierLink&);
    ~AmplifierBusObject() override;

private:
    void amplifierRoutingChanged() override;
    void amplifierPortsListed() override;
    void amplifierConnectionChanged() override;

    /** Announces each property that differs from what was announced last. */
    void announceChanges();

    static int getProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self, sd_bus_error*);
    static int setProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* value, void* self, sd_bus_error*);
    static int setRouting (sd_bus_message* call, void* self, sd_bus_error*);
    static int apply (sd_bus_message* call, void* self, sd_bus_error*);

    BusConnection& bus;
    AmplifierLink& amplifier;

    Routing announcedRouting;
    juce::String announcedPort;

    std::unique_ptr<BusConnection::Object> object;

    JUCE_DECLARE_NON_COPYABLE (AmplifierBusObject)
};
