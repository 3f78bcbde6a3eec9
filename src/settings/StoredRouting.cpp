/*
 * Moves a Routing between its owner and the store; open() comes first, before getUserSettings()
 * would parse the file unguarded.
 */
#include "StoredRouting.h"

#include "settings/RoutingSettings.h"
#include "settings/SettingsFileGuard.h"
#include "settings/SettingsSave.h"
#include "settings/StoreOptions.h"

StoredRouting::StoredRouting()
{
    store.setStorageParameters (makeStoreOptions());
}

bool StoredRouting::open()
{
    return openUserSettings (store);
}

juce::String StoredRouting::findWhyUnreadable() const
{
    return findWhyTheStoreCannotRead (getFile(), store.getStorageParameters());
}

Routing StoredRouting::read()
{
    return readRouting (*store.getUserSettings());
}

juce::Result StoredRouting::write (const Routing& routing)
{
    writeRouting (*store.getUserSettings(), routing);
    // Leaves the file alone unless the values just set marked the store as changed.
    return saveUserSettings (store);
}

juce::File StoredRouting::getFile() const
{
    // Worked out from the options alone, so it needs no open().
    return store.getStorageParameters().getDefaultFile();
}
