// Arbitrary bytes as the user settings file, through a whole run as the
// window has it: the store opens the file, the values are read, and written
// back and saved at the end of the run (a copy of an unreadable file kept
// beside it). Between the two the window's amplifier link holds the values as
// read and the panel only shows them, so neither is built here, and the
// framework's GUI and audio modules are not linked. The save must
// succeed, a copy must hold the input, and the written file must give the
// same four values again, without being taken for unreadable itself. Any
// other outcome aborts, and libFuzzer keeps the input.

#include "settings/SettingsFileGuard.h"
#include "settings/StoreOptions.h"
#include "settings/StoredRouting.h"
#include "settings/tests/fuzz/FuzzingHome.h"

#include <cstdio>
#include <cstdlib>

namespace
{
struct HeldValues
{
    int mix, channel1, channel2;
    bool stereoMode;

    bool operator== (const HeldValues& other) const
    {
        return mix == other.mix && channel1 == other.channel1 && channel2 == other.channel2 && stereoMode == other.stereoMode;
    }
};

/** One run of the application as far as the settings go: open the store,
    read the values, and write and save them at the end.
*/
HeldValues runApplicationOnce()
{
    HeldValues held;

    {
        StoredRouting store;
        store.open();
        auto routing = store.read();
        held = { routing.volumeMix, routing.volumeChannel1, routing.volumeChannel2, routing.stereoMode };

        if (auto saved = store.write (routing); saved.failed())
        {
            std::fprintf (stderr, "The save at quit failed: %s\n", saved.getErrorMessage().toRawUTF8());
            std::abort();
        }
    }

    // Nothing of the store may be left waiting in the message queue from one input to the next.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return held;
}

void print (const char* what, const HeldValues& v)
{
    std::fprintf (stderr, "  %s: VolumeMix %d, VolumeCh1 %d, VolumeCh2 %d, StereoMode %d\n", what, v.mix, v.channel1, v.channel2, (int) v.stereoMode);
}

TemporaryHome* home = nullptr;

juce::StringArray filesBesideTheSettings()
{
    juce::StringArray names;

    for (auto& f : home->getSettingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f != home->getSettingsFile())
            names.add (f.getFileName());

    return names;
}

void failWith (const char* what, const juce::StringArray& names)
{
    std::fprintf (stderr, "%s: %s\n", what, names.joinIntoString (", ").toRawUTF8());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home = &startFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto file = home->getSettingsFile();
    auto folder = file.getParentDirectory();

    // Written afresh each time into an empty folder, and an empty input is an
    // empty file, not a missing one.
    if (! folder.deleteRecursively() || folder.createDirectory().failed() || file.create().failed() || ! file.appendData (data, size))
        std::abort();

    auto first = runApplicationOnce();

    // At most the copy of an unreadable file is left beside it, and it holds the input.
    if (auto beside = filesBesideTheSettings(); ! beside.isEmpty())
    {
        juce::MemoryBlock kept;

        if (beside != juce::StringArray ("VantrelTamrin.settings.unreadable") || ! folder.getChildFile (beside[0]).loadFileAsData (kept) || kept != juce::MemoryBlock (data, size))
            failWith ("Left beside the settings file, or not a copy of it", beside);

        folder.getChildFile (beside[0]).deleteFile();
    }

    // What the store wrote, it reads: a later quit would not keep it as unreadable.
    if (! canBeReadByTheStore (file, makeStoreOptions()))
        failWith ("The file the store wrote counts as unreadable", { file.getFileName() });

    auto second = runApplicationOnce();

    if (! (second == first))
    {
        std::fprintf (stderr, "The settings file written back does not give the values read from it:\n");
        print ("held", first);
        print ("read back", second);
        std::fprintf (stderr, "  file as written:\n%s\n", file.loadFileAsString().toRawUTF8());
        std::abort();
    }

    return 0;
}
