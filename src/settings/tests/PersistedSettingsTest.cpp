// The routing in the user's settings file: read as the window and the console
// tool start, written back as they end, without any widget in between.

#include "settings/StoreOptions.h"
#include "settings/StoredRouting.h"
#include "settings/tests/FirstRunSettings.h"
#include "testing/SettingsFiles.h"
#include "settings/tests/SettingsRun.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <limits>

#include <sched.h>
#include <sys/mount.h>

namespace
{

std::string describe (const Routing& r)
{
    return juce::String::formatted ("%s %d %d %d", r.stereoMode ? "stereo" : "split", r.volumeMix, r.volumeChannel1, r.volumeChannel2).toStdString();
}
} // namespace

//==============================================================================
class PersistedSettingsTest : public SettingsRunTest
{
protected:
    juce::String savedText() const { return home.getSettingsFile().loadFileAsString(); }

    static void expectRouting (const Routing& read, const Routing& expected)
    {
        EXPECT_EQ (describe (read), describe (expected));
    }
};

TEST_F (PersistedSettingsTest, FirstRunStartsWithTheDefaultsAndWritesTheFourEntriesAtQuit)
{
    auto routing = start();

    expectRouting (routing, { true, 0, 0, 0 });
    EXPECT_FALSE (home.getSettingsFile().getParentDirectory().exists()) << "nothing is written on reading";

    EXPECT_TRUE (end (routing).wasOk());

    ASSERT_TRUE (home.getSettingsFile().existsAsFile());
    EXPECT_EQ (toString (savedText()), firstRunFile);
}

TEST_F (PersistedSettingsTest, ARunThatChangesNothingLeavesTheFileUntouched)
{
    // Laid out by hand, keys in another letter case, with entries and elements
    // the program does not know: any rewrite would change these bytes.
    const char* const text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!-- edited by hand -->\n"
                             "<PROPERTIES>\n"
                             "\t<VALUE name=\"stereomode\" val=\"0\"/>\n"
                             "\t<VALUE name=\"WindowTheme\" val=\"dark\"/>\n"
                             "\t<NOTE text=\"not an entry\"/>\n"
                             "\t<VALUE name=\"VOLUMEMIX\" val=\"7\"/>\n"
                             "\t<VALUE name=\"VolumeCh1\"   val=\"3\" />\n"
                             "\t<VALUE name=\"volumeCH2\" val=\"10\"/>\n"
                             "</PROPERTIES>";
    home.writeSettings (text);
    ageFile (home.getSettingsFile());
    auto before = FileState::of (home.getSettingsFile());

    auto routing = start();
    expectRouting (routing, { false, 7, 3, 10 });
    EXPECT_TRUE (end (routing).wasOk());

    auto after = FileState::of (home.getSettingsFile());
    EXPECT_EQ (toString (after.text), text);
    EXPECT_EQ (after.inode, before.inode) << "the file was replaced";
    EXPECT_TRUE (after == before) << "the file was rewritten";
}

TEST_F (PersistedSettingsTest, KeysInAnotherCaseAreWrittenBackUnderTheFilesSpellingInTheirPlaces)
{
    // "VolumeCh2" is missing, so the file must be written at quit.
    home.writeSettings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                        "  <VALUE name=\"LastWindowX\" val=\"120\"/>\n"
                        "  <VALUE name=\"stereomode\" val=\"0\"/>\n"
                        "  <NOTE text=\"not an entry\"/>\n"
                        "  <VALUE val=\"9\"/>\n"
                        "  <VALUE name=\"VOLUMEMIX\" val=\"6\"/>\n"
                        "  <VALUE name=\"Theme\" val=\"dark\"/>\n"
                        "  <VALUE name=\"volumech1\" val=\"2\"/>\n"
                        "</PROPERTIES>\n");

    auto routing = start();
    expectRouting (routing, { false, 6, 2, 0 });

    routing.volumeChannel1 = 5;
    end (routing);

    // The store keeps only named VALUE elements, so a rewrite leaves the others out.
    EXPECT_EQ (toString (savedText()), toString (settingsXml ({ { "LastWindowX", "120" }, { "stereomode", "0" }, { "VOLUMEMIX", "6" }, { "Theme", "dark" }, { "volumech1", "5" }, { "VolumeCh2", "0" } })));
}

TEST_F (PersistedSettingsTest, LevelsOutsideTheSliderRangeAreReadAndWrittenAsTheyAre)
{
    home.writeSettings (settingsXml ({ { "VolumeMix", "15" }, { "VolumeCh1", "-3" }, { "VolumeCh2", "15" }, { "StereoMode", "0" } }));

    auto routing = start();
    expectRouting (routing, { false, 15, -3, 15 });

    routing.volumeChannel2 = 4;
    end (routing);

    EXPECT_EQ (toString (savedText()),
               toString (settingsXml ({ { "VolumeMix", "15" }, { "VolumeCh1", "-3" }, { "VolumeCh2", "4" }, { "StereoMode", "0" } })));
}

//==============================================================================
TEST_F (PersistedSettingsTest, StoredTextsReadAsTheirLeadingNumber)
{
    struct Case
    {
        const char* stored;
        int level;
        bool stereoMix;
    };

    const Case cases[] = {
        { "0", 0, false },
        { "1", 1, true },
        { "7", 7, true },
        { "2", 2, true },
        { "-1", -1, true },
        { "true", 0, false },
        { "false", 0, false },
        { "yes", 0, false },
        { "", 0, false },
        { "12abc", 12, true },
        { "3.9", 3, true },
        { "0x10", 0, false },
        { " 5", 5, true },
        { "+5", 0, false },
        { "007", 7, true },
        // Beyond int's range: its largest or smallest, never wrapped round.
        { "2147483647", std::numeric_limits<int>::max(), true },
        { "2147483648", std::numeric_limits<int>::max(), true },
        { "99999999999", std::numeric_limits<int>::max(), true },
        { "4294967296", std::numeric_limits<int>::max(), true },
        { "99999999999999999999999", std::numeric_limits<int>::max(), true },
        { "-2147483648", std::numeric_limits<int>::min(), true },
        { "-99999999999", std::numeric_limits<int>::min(), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string ("stored text \"") + c.stored + "\"");

        TemporaryHome caseHome;
        caseHome.writeSettings (settingsXml ({ { "VolumeMix", c.stored }, { "VolumeCh1", c.stored }, { "VolumeCh2", c.stored }, { "StereoMode", c.stored } }));

        auto routing = start();
        expectRouting (routing, { c.stereoMix, c.level, c.level, c.level });
        end (routing);
    }
}

TEST_F (PersistedSettingsTest, AModeMissingFromBothFilesIsStereoMix)
{
    home.writeSettings (settingsXml ({ { "VolumeMix", "4" } }));

    expectRouting (start(), { true, 4, 0, 0 });
}

TEST_F (PersistedSettingsTest, UnreadableFilesGiveTheDefaultsAndAreReplacedByAWellFormedOneWithACopyKept)
{
    const juce::String good = settingsXml ({ { "VolumeMix", "5" }, { "VolumeCh1", "6" }, { "VolumeCh2", "7" }, { "StereoMode", "0" } });

    struct Case
    {
        const char* what;
        juce::String text;
    };

    const Case cases[] = {
        { "not XML", "VolumeMix=5\nStereoMode=0\n" },
        { "truncated", good.substring (0, good.indexOf ("VolumeCh2") + 5) },
        { "truncated before the closing tag", good.upToLastOccurrenceOf ("</PROPERTIES>", false, false) },
        { "empty", "" },
        { "another root", good.replace ("PROPERTIES", "SETTINGS") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        TemporaryHome caseHome;
        caseHome.writeSettings (c.text);

        auto routing = start();
        expectRouting (routing, { true, 0, 0, 0 });
        EXPECT_TRUE (end (routing).wasOk());

        EXPECT_EQ (toString (caseHome.getSettingsFile().loadFileAsString()), firstRunFile);

        // What the file held is kept beside it; an empty one held nothing.
        auto copy = caseHome.getSettingsFile().getSiblingFile ("VantrelTamrin.settings.unreadable");
        EXPECT_EQ (copy.existsAsFile(), c.text.isNotEmpty());
        EXPECT_EQ (copy.loadFileAsString(), c.text);
    }
}

//==============================================================================
/** The all-users file, where the framework reads it on this system, seen only
    by this test process: it moves into a mount namespace of its own and puts an
    empty /var there while the test runs, so no other process on the machine sees
    the file and nothing is left behind. Where the test may not do that, the case
    is skipped.
*/
class AllUsersSettingsTest : public PersistedSettingsTest
{
protected:
    juce::File commonFile = []
    {
        auto options = makeStoreOptions();
        options.commonToAllUsers = true;
        return options.getDefaultFile();
    }();

    bool varMounted = false;

    void SetUp() override
    {
        // Private propagation keeps the mount below out of the machine's own tree.
        if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || mount ("tmpfs", "/var", "tmpfs", 0, "mode=0755") != 0)
        {
            GTEST_SKIP() << "cannot give the test a /var of its own (" << strerror (errno) << "), so "
                         << commonFile.getFullPathName() << " is not tried";
        }

        varMounted = true;
        ASSERT_TRUE (commonFile.getParentDirectory().createDirectory());
    }

    void TearDown() override
    {
        SettingsRunTest::TearDown();

        // The test macro is an if-else of its own.
        if (varMounted)
        {
            EXPECT_EQ (umount2 ("/var", MNT_DETACH), 0) << strerror (errno);
        }
    }
};

TEST_F (AllUsersSettingsTest, AKeyOnlyInTheAllUsersFileSuppliesTheValueAndJoinsTheUserFile)
{
    EXPECT_EQ (commonFile.getFullPathName(), "/var/Vantrel/VantrelTamrin.settings");

    commonFile.replaceWithText (settingsXml ({ { "VolumeMix", "9" }, { "VolumeCh2", "8" }, { "StereoMode", "0" } }));
    ageFile (commonFile);
    auto commonBefore = FileState::of (commonFile);
    home.writeSettings (settingsXml ({ { "VolumeMix", "2" }, { "VolumeCh1", "3" } }));

    auto routing = start();
    expectRouting (routing, { false, 2, 3, 8 });
    end (routing);

    EXPECT_EQ (toString (savedText()),
               toString (settingsXml ({ { "VolumeMix", "2" }, { "VolumeCh1", "3" }, { "VolumeCh2", "8" }, { "StereoMode", "0" } })));
    EXPECT_TRUE (FileState::of (commonFile) == commonBefore) << "the all-users file was written";
}
