#pragma once

#include "amplifier/AmplifierLink.h"
#include "bus/SessionBus.h"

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
    /** Serves the link on this connection and asks for the well-known name. */
    AmplifierBusObject (SessionBus&, AmplifierLink&);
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

    SessionBus& bus;
    AmplifierLink& amplifier;

    Routing announcedRouting;
    juce::String announcedPort;

    sd_bus_slot* object = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AmplifierBusObject)
};
