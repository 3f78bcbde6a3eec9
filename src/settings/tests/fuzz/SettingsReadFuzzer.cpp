// Arbitrary bytes as the user settings file, through the reading path alone:
// the guard, the store opening the file as the panel has it opened, and the
// four values read with the panel's keys; also the check that decides at quit
// whether the file is kept as unreadable. No panel is built, so this tries
// inputs many times faster than the round trip in SettingsFileFuzzer.cpp.
// A crash, a sanitizer report, a hang or a disagreement aborts, and libFuzzer
// keeps the input.

#include "settings/RoutingSettings.h"
#include "settings/SettingsFileGuard.h"
#include "settings/StoreOptions.h"
#include "settings/tests/fuzz/FuzzingHome.h"

#include <cstdio>
#include <cstdlib>

namespace
{
TemporaryHome* home = nullptr;

// A new file each time, with plain stdio: the framework's file stream syncs
// every write to the disk, and ext4 does the same for a file cut to nothing
// and written again.
void writeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    std::remove (file.getFullPathName().toRawUTF8());
    auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (out == nullptr || (size > 0 && std::fwrite (data, 1, size, out) != size) || std::fclose (out) != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home = &startFuzzing();
    home->getSettingsFile().getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto file = home->getSettingsFile();
    writeFile (file, data, size);

    auto options = makeStoreOptions();
    auto readable = canBeReadByTheStore (file, options);

    juce::ApplicationProperties store;
    store.setStorageParameters (options);
    openUserSettings (store);

    auto* settings = store.getUserSettings();
    auto stored = readRouting (*settings);
    juce::ignoreUnused (stored);

    // A file that counts as unreadable, and is kept as such at quit, gave the store nothing.
    if (! readable && settings->getAllProperties().size() != 0)
    {
        std::fprintf (stderr, "A file that counts as unreadable gave the store %d entries\n", settings->getAllProperties().size());
        std::abort();
    }

    // Reading alone never marks anything for saving.
    if (settings->needsToBeSaved())
        std::abort();

    return 0;
}
