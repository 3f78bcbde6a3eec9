/*
 * Runs whole tamrinctl command lines in process against recorded ports and a temporary home, and
 * checks what was sent, stored, printed and returned. The table of Case rows drives
 * TamrinctlCommands, which sets up the ports and the settings file, takes the file's state, runs
 * the line and compares. The TEST_F cases below it cover exact output text, an open window, a
 * failed save, a missing MIDI system, names beyond ASCII and settings files that cannot be read.
 * Streams and recorded events pile up over the runs of one test, which clears them where it needs
 * a fresh look.
 */
#include "TamrinVersion.h"
#include "ctl/tests/ConsoleToolTest.h"
#include "linux/instance/UserInstanceLock.h"
#include "session/TamrinIdentity.h"
#include "testing/CaseTable.h"

#include <cstring>

namespace
{
// One name contains the default fragment "TAMRIN"; the ports around it show that the choice goes
// by name and not by position.
const PortNames withAmplifier { "Midi Through Port-0", "TAMRIN Sim", "Other Synth" };

/** A settings file that the store would write otherwise: left alone, it keeps its bytes. */
const char* const handWritten = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<PROPERTIES>\n"
                                "  <VALUE name=\"stereomode\" val=\"0\"/>\n"
                                "  <VALUE name=\"VolumeCh1\" val=\"3\"/>\n"
                                "  <VALUE name=\"VolumeCh2\" val=\"5\"/>\n"
                                "  <VALUE name=\"VolumeMix\" val=\"4\"/>\n"
                                "  <VALUE name=\"Other\" val=\"kept\"/>\n"
                                "</PROPERTIES>\n";

// Reads like settings to a person but is not XML, so commands that need the values must fail with
// status 1 and leave these bytes alone.
const char* const notXml = "StereoMode=0\nVolumeCh1=3\n";

// One run of the tool: the state before it, and what must have been sent, stored and returned
// after it.
struct Case
{
    const char* commandLine;
    juce::String fileBefore; // empty: no settings file
    PortNames portNames;     // the system's output ports
    Bytes sent;              // what reaches the port
    // Rows write {} or nullptr here, and both give a null pointer.
    const char* opened;      // the port opened, or nullptr
    juce::String fileAfter;  // empty: as before (absent, or the same bytes, inode and time)
    int status;
};

// GoogleTest finds this function through the type's namespace and names a failing row by its
// command line.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << "tamrinctl " << c.commandLine;
}

using TamrinctlCommands = CaseTable<Tamrinctl, Case>;
} // namespace

// A level left out of the command line comes from the file: "split 9" with 4, 3 and 5 stored sends
// channels 9 and 5, and stores 4, 9, 5 with the mode switched to split. A missing or refusing port
// does not undo the storing, so such rows have a fileAfter along with status 3 or 1.
TEST_P (TamrinctlCommands, SendsStoresAndEndsAsTheTableSays)
{
    auto& c = GetParam();
    ports.names = toStringArray (c.portNames);
    // Set for all rows, but it matters just where a row lists this port.
    ports.refusing = { "TAMRIN Refusing" };

    if (c.fileBefore.isNotEmpty())
    {
        home.writeSettings (c.fileBefore);
        // Has to come before the state is taken below, or the ageing itself would count as a
        // change.
        ageFile (home.getSettingsFile());
    }

    // Also taken when there is no file, so that a row can require that none was created.
    auto before = FileState::of (home.getSettingsFile());

    EXPECT_EQ (run (c.commandLine), c.status) << "stderr: " << err.str();
    EXPECT_EQ (ports.messages(), c.sent);
    // A null `opened` becomes an empty string, which is also what opened() returns when no port
    // was opened. opened() gives the first port opened, not later ones.
    EXPECT_EQ (opened(), juce::String (c.opened));
    EXPECT_EQ (ports.openPorts, 0) << "the port is closed again";

    if (c.fileAfter.isEmpty())
    {
        // Compares the file's state and not just its text, so a rewrite with equal bytes fails as
        // well.
        EXPECT_TRUE (FileState::of (home.getSettingsFile()) == before) << home.getSettingsFile().loadFileAsString();
    }
    else
    {
        EXPECT_EQ (home.getSettingsFile().loadFileAsString(), c.fileAfter);
    }

    // Errors alone go to stderr, and every failure says why there.
    EXPECT_EQ (err.str().empty(), c.status == 0) << err.str();

    // Bad usage must also print the usage line; the other failures are not held to that.
    if (c.status == 2)
    {
        EXPECT_NE (err.str().find ("usage: tamrinctl"), std::string::npos);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (CommandLines, TamrinctlCommands, ::testing::Values (
    // apply: the stored set, exactly as the panel sends it on connecting; nothing stored.
    Case { "apply", {}, withAmplifier, stereoMixSet (0), "TAMRIN Sim", {}, 0 },
    Case { "apply", handWritten, withAmplifier, splitSet (3, 5), "TAMRIN Sim", {}, 0 },
    Case { "apply --port other", handWritten, withAmplifier, splitSet (3, 5), "Other Synth", {}, 0 },
    Case { "--port=THROUGH apply", handWritten, withAmplifier, splitSet (3, 5), "Midi Through Port-0", {}, 0 },
    Case { "apply", {}, { "Midi Through Port-0" }, {}, {}, {}, 3 },
    Case { "apply", {}, {}, {}, {}, {}, 3 },
    Case { "apply", notXml, withAmplifier, {}, {}, {}, 1 },

    // stereo and split: the mode's full set; the file as the panel writes it at quit.
    Case { "split 3 5", {}, withAmplifier, splitSet (3, 5), "TAMRIN Sim", stored ("0", "3", "5", "0"), 0 },
    Case { "stereo 7", stored ("4", "3", "5", "0"), withAmplifier, stereoMixSet (7), "TAMRIN Sim", stored ("7", "3", "5", "1"), 0 },
    Case { "stereo", stored ("4", "3", "5", "0"), withAmplifier, stereoMixSet (4), "TAMRIN Sim", stored ("4", "3", "5", "1"), 0 },
    Case { "split 9", stored ("4", "3", "5", "1"), withAmplifier, splitSet (9, 5), "TAMRIN Sim", stored ("4", "9", "5", "0"), 0 },
    Case { "split 0 10", {}, withAmplifier, splitSet (0, 10), "TAMRIN Sim", stored ("0", "0", "10", "0"), 0 },
    Case { "split", stored ("4", "3", "5", "1"), withAmplifier, splitSet (3, 5), "TAMRIN Sim", stored ("4", "3", "5", "0"), 0 },
    // Nothing changed: the file keeps its bytes, keys and all (not even rewritten).
    Case { "split 3 5", handWritten, withAmplifier, splitSet (3, 5), "TAMRIN Sim", {}, 0 },
    Case { "stereo 4", handWritten, withAmplifier, stereoMixSet (4), "TAMRIN Sim",
           juce::String (handWritten).replace ("\"stereomode\" val=\"0\"", "\"stereomode\" val=\"1\"").replace ("\n", "\r\n").replace ("?>\r\n", "?>\r\n\r\n"), 0 },
    // No amplifier: stored all the same, nothing sent, a status of its own.
    Case { "split 3 5", {}, { "Midi Through Port-0" }, {}, nullptr, stored ("0", "3", "5", "0"), 3 },
    Case { "stereo 2", {}, {}, {}, nullptr, stored ("2", "0", "0", "1"), 3 },
    Case { "split 3 5 --port Nowhere", {}, withAmplifier, {}, nullptr, stored ("0", "3", "5", "0"), 3 },
    // A file that cannot be read is neither replaced nor sent from.
    Case { "stereo 5", notXml, withAmplifier, {}, {}, {}, 1 },

    // A port that exists but refuses to open: stored all the same, a failure.
    Case { "split 3 5", {}, { "TAMRIN Refusing" }, {}, {}, stored ("0", "3", "5", "0"), 1 },

    // show and ports only read; show says when the file cannot be read.
    Case { "show", notXml, withAmplifier, {}, {}, {}, 1 },
    Case { "ports", {}, {}, {}, {}, {}, 0 },

    // --dry-run stores and sends nothing; the bytes go to stdout (checked below).
    Case { "--dry-run split 3 5", {}, withAmplifier, {}, {}, {}, 0 },
    Case { "apply --dry-run", handWritten, {}, {}, {}, {}, 0 },

    // Bad usage: nothing stored or sent.
    Case { "stereo 11", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "stereo -1", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "split 3.5 2", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "split 3 five", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "split 3 +5", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "split 1 2 3", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "stereo 1 2", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "apply 3", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "mono", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "--verbose apply", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "apply --port", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "apply --port=", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "split 3 5 --dry-run=no", {}, withAmplifier, {}, {}, {}, 2 },
    Case { "--port A --port B apply", {}, withAmplifier, {}, {}, {}, 2 }));
// clang-format on

//==============================================================================
TEST_F (Tamrinctl, DryRunPrintsTheBytesAsAMonitorShowsThem)
{
    ports.names = toStringArray (withAmplifier);

    EXPECT_EQ (run ("split 3 5 --dry-run"), 0);
    // The same nine messages as splitSet (3, 5), one a line: the levels 3 and 5 end the sixth and
    // ninth lines as 03 and 05.
    EXPECT_EQ (out.str(), "B0 63 01\nB0 62 08\nB0 06 01\nB0 63 01\nB0 62 0A\nB0 06 03\nB0 63 01\nB0 62 0B\nB0 06 05\n");
    // No event at all, so the port was not even opened, although one that matches is there.
    EXPECT_TRUE (ports.events.empty());
    EXPECT_FALSE (home.getSettingsFile().exists());
}

TEST_F (Tamrinctl, PortsListsThemInOrderAndMarksTheAmplifiersFirst)
{
    // Two names match "TAMRIN" when case is ignored. The lower-case one is listed first, so it
    // alone gets the star.
    ports.names = { "Midi Through Port-0", "tamrin sim", "TAMRIN Two" };

    EXPECT_EQ (run ("ports"), 0);
    EXPECT_EQ (out.str(), "  Midi Through Port-0\n* tamrin sim\n  TAMRIN Two\n");

    // Both runs write to the same stream; without this the second comparison would see the first
    // list too.
    out.str ({});
    EXPECT_EQ (run ("ports --port through"), 0);
    EXPECT_EQ (out.str(), "* Midi Through Port-0\n  tamrin sim\n  TAMRIN Two\n");
    EXPECT_TRUE (ports.events.empty());
}

TEST_F (Tamrinctl, ShowPrintsWhatThePanelWouldStartWith)
{
    ports.names = toStringArray (withAmplifier);
    // Channel 2 is stored outside the range the command line accepts, to see that show reports 12
    // as it stands and names what apply would send.
    home.writeSettings (stored ("4", "3", "12", "0"));

    EXPECT_EQ (run ("show"), 0);
    EXPECT_EQ (out.str(), "mode: Split\nmix level: 4 dB\nchannel 1 level: 3 dB\nchannel 2 level: 12 dB (outside 0 to 10 dB: apply sends 12)\nsettings file: " + home.getSettingsFile().getFullPathName().toStdString() + "\namplifier port: TAMRIN Sim\n");

    out.str ({});
    // With no file, show must print the defaults, Stereo Mix at 0 dB, and must not create a file
    // by doing so.
    home.getSettingsFile().deleteFile();
    ports.names = { "Midi Through Port-0" };
    EXPECT_EQ (run ("show"), 0);
    EXPECT_NE (out.str().find ("mode: Stereo Mix\nmix level: 0 dB\n"), std::string::npos);
    EXPECT_NE (out.str().find ("amplifier port: not connected\n"), std::string::npos);
    EXPECT_FALSE (home.getSettingsFile().exists());
}

TEST_F (Tamrinctl, HelpListsEveryCommandOptionAndExitStatus)
{
    EXPECT_EQ (run ("--help"), 0);
    auto help = juce::String (out.str());

    // The exit statuses are searched for with the line break and indent before them, so a digit
    // elsewhere in the help does not match.
    for (auto* text : { "ports", "show", "apply", "stereo [LEVEL]", "split [CH1 [CH2]]", "watch", "--port TEXT", "--dry-run", "--version", "\n  0  done", "\n  1  failure", "\n  2  bad usage", "\n  3  no amplifier port", "\n  4  refused" })
        EXPECT_TRUE (help.contains (text)) << text;

    out.str ({});
    EXPECT_EQ (run ("--version"), 0);
    EXPECT_EQ (out.str(), "tamrinctl " + std::string (tamrinVersion) + "\n");
    EXPECT_TRUE (err.str().empty());
}

TEST_F (Tamrinctl, WhileTheWindowIsOpenItRefusesToStoreOrSend)
{
    ports.names = toStringArray (withAmplifier);
    home.writeSettings (handWritten);
    ageFile (home.getSettingsFile());
    auto before = FileState::of (home.getSettingsFile());

    // The test holds the lock in the window's place. The fixture has removed the session bus
    // address, so the tool sees a window it cannot reach and ends with status 4.
    UserInstanceLock window (tamrinIdentity());
    // Fatal, because without the lock the commands below would store and send as usual.
    ASSERT_TRUE (window.tryToTake());

    for (auto* commandLine : { "apply", "stereo 7", "split 1 2", "split" })
    {
        // Cleared for each command, so that each has to give the message itself.
        err.str ({});
        EXPECT_EQ (run (commandLine), 4) << commandLine;
        EXPECT_NE (err.str().find ("window is open"), std::string::npos) << err.str();
    }

    EXPECT_TRUE (ports.events.empty());
    EXPECT_TRUE (FileState::of (home.getSettingsFile()) == before);

    // What only reads or prints goes on working.
    for (auto* commandLine : { "ports", "show", "--dry-run split 1 2", "apply --dry-run" })
        EXPECT_EQ (run (commandLine), 0) << commandLine;

    // Checked again after the second loop, since the first check came before show and the dry
    // runs.
    EXPECT_TRUE (ports.events.empty());
    EXPECT_TRUE (FileState::of (home.getSettingsFile()) == before);
}

TEST_F (Tamrinctl, ASaveThatFailsSaysWhySendsNothingAndFails)
{
    ports.names = toStringArray (withAmplifier);
    // A plain file where the settings folder belongs makes the save fail, whatever the user's
    // permissions are.
    auto inTheWay = home.getSettingsFile().getParentDirectory();
    ASSERT_TRUE (inTheWay.replaceWithText ("not a folder\n", false, false, "\n"));

    EXPECT_EQ (run ("split 3 5"), 1);

    // Storing comes before sending, so a failed save stops the run while the amplifier is still
    // untouched. A missing port is the reverse: the values stay stored.
    EXPECT_TRUE (ports.messages().empty());
    // The file in the way must not be replaced to make room for the folder.
    EXPECT_EQ (inTheWay.loadFileAsString(), juce::String ("not a folder\n"));
    EXPECT_NE (err.str().find ("Vantrel is a file, not a folder; nothing sent"), std::string::npos) << err.str();
}

TEST_F (Tamrinctl, WithoutAMidiSystemItSaysTheRealReasonOnceAndNothingElse)
{
    const auto* reason = "the ALSA sequencer cannot be opened (No such file or directory)";
    ports.systemError = reason;
    ports.names = toStringArray (withAmplifier); // not listed without the system

    // The rows run in this order against one home, so what "stereo 4" stores is there for "split"
    // after it.
    const struct
    {
        const char* commandLine;
        int status;
        std::string said; // on stderr, after "tamrinctl: no MIDI system: " and the reason
    } cases[] = {
        { "ports", 3, "\n" },
        { "apply", 3, "; nothing sent\n" },
        { "stereo 4", 3, "; nothing sent (the values are stored: apply or watch sends them later)\n" },
        { "split", 3, "; nothing sent (the values are stored: apply or watch sends them later)\n" },
        { "watch", 3, "; there is nothing to watch\n" },
        { "show", 0, "\n" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        out.str ({});
        err.str ({});

        EXPECT_EQ (run (c.commandLine), c.status);
        // The whole stream is compared, so a reason given twice or an extra line fails the row.
        EXPECT_EQ (err.str(), "tamrinctl: no MIDI system: " + std::string (reason) + c.said);
    }

    EXPECT_TRUE (ports.events.empty());
    // "stereo 4" stored mix 4 in stereo mode; "split" without levels then changed the mode to 0
    // and kept the channels at their default 0.
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), stored ("4", "0", "0", "0")) << "stereo and split stored all the same";
    // The loop clears the stream before each run, so this is the output of show, the last row.
    EXPECT_NE (out.str().find ("amplifier port: not connected\n"), std::string::npos) << out.str();

    // What needs no ports says nothing of them.
    out.str ({});
    err.str ({});
    EXPECT_EQ (run ("--dry-run split 3 5"), 0);
    EXPECT_EQ (out.str(), "B0 63 01\nB0 62 08\nB0 06 01\nB0 63 01\nB0 62 0A\nB0 06 03\nB0 63 01\nB0 62 0B\nB0 06 05\n");
    // The system error is still set here: a dry run must not mention it, as it needs no port.
    EXPECT_EQ (err.str(), "");
}

TEST_F (Tamrinctl, NamesBeyondAsciiStayUtf8InMatchingAndInEveryMessage)
{
    // The second name matches the fragment with the same letter. The third is refused on opening,
    // so that a name beyond ASCII also turns up in an error message.
    ports.names = { "Midi Through Port-0", juce::String::fromUTF8 ("T\xc3\xa4mrin Sim"), juce::String::fromUTF8 ("\xc3\x84mp \xe2\x82\xac") };
    ports.refusing = { juce::String::fromUTF8 ("\xc3\x84mp \xe2\x82\xac") };

    // The third row differs from the second in one accented letter and must find nothing: matching
    // does not treat the two letters as equal.
    const struct
    {
        const char* commandLine; // all three UTF-8
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        { "--port T\xc3\xa4mrin ports", 0, "  Midi Through Port-0\n* T\xc3\xa4mrin Sim\n  \xc3\x84mp \xe2\x82\xac\n", "" },
        { "--port T\xc3\xa4mrin apply", 0, "T\xc3\xa4mrin Sim: Stereo Mix, level 0 dB\n", "" },
        { "--port T\xc3\xa5mrin apply", 3, "", "tamrinctl: no MIDI output port's name contains \"T\xc3\xa5mrin\": nothing sent\n" },
        { "--port \xc3\x84mp apply", 1, "", "tamrinctl: could not open the port \xc3\x84mp \xe2\x82\xac: nothing sent\n" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        out.str ({});
        err.str ({});

        // The command line is converted as UTF-8 on the way in; the outputs are then compared as
        // raw bytes, which shows a wrong conversion on either side.
        EXPECT_EQ (run (juce::String::fromUTF8 (c.commandLine)), c.status);
        EXPECT_EQ (out.str(), c.out);
        EXPECT_EQ (err.str(), c.err);
    }

    out.str ({});
    EXPECT_EQ (run (juce::String::fromUTF8 ("show --port T\xc3\xa4mrin")), 0);
    EXPECT_NE (out.str().find ("\namplifier port: T\xc3\xa4mrin Sim\n"), std::string::npos) << out.str();
}

TEST_F (Tamrinctl, ASettingsFileItCannotReadGivesNoValuesButTheReasonAndStaysAsItWas)
{
    ports.names = toStringArray (withAmplifier);

    const struct
    {
        const char* bytes; // nullptr: a folder in the file's place
        const char* reason;
    } cases[] = {
        { nullptr, "it is a folder, not a file" },
        { "", "it is empty" },
        { notXml, "it is not XML" },
        { "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"VolumeMix\" val=\"4\">\n</PROPERTIES>\n", "it is not well-formed XML (unmatched tags)" },
        { "<?xml version=\"1.0\"?>\n<SETTINGS>\n  <VALUE name=\"VolumeMix\" val=\"4\"/>\n</SETTINGS>\n", "it is XML, but its outermost element is <SETTINGS>, not <PROPERTIES>" },
        { "<PROPERTIES>\n  <VALUE name=\"Owner\" val=\"Ren\xe9\"/>\n</PROPERTIES>\n", "it holds bytes that are not UTF-8" },
        { "<PROPERTIES>\n  <?note by hand?>keep these\n</PROPERTIES>\n", "it holds a processing instruction (<?...?>) besides the XML declaration" },
    };

    auto file = home.getSettingsFile();
    auto path = file.getFullPathName().toStdString();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        // On the first pass the settings folder is not there yet, and the file or folder made next
        // needs it.
        file.getParentDirectory().createDirectory();

        // The framework's replaceWithData() deletes a file it is to make empty.
        if (c.bytes == nullptr)
            ASSERT_TRUE (file.createDirectory().wasOk());
        else
            ASSERT_TRUE (file.create().wasOk() && file.appendData (c.bytes, std::strlen (c.bytes)));

        // Kept apart from the check, because the commands in the inner loop print this same line
        // followed by one more.
        auto cannotRead = "tamrinctl: cannot read the settings file " + path + ": " + c.reason + "\n";
        auto before = FileState::of (file);

        out.str ({});
        err.str ({});
        EXPECT_EQ (run ("show"), 1);
        // show leaves out the mode and the levels instead of printing defaults that could be taken
        // for the stored values. The path and the port do not depend on the file's contents and
        // are still printed.
        EXPECT_EQ (out.str(), "settings file: " + path + "\namplifier port: TAMRIN Sim\n");
        EXPECT_EQ (err.str(), cannotRead);

        // The commands that store and send give the same reason.
        for (auto* commandLine : { "apply", "stereo 5", "--dry-run split 1 2" })
        {
            out.str ({});
            err.str ({});
            EXPECT_EQ (run (commandLine), 1) << commandLine;
            EXPECT_EQ (out.str(), "") << commandLine;
            EXPECT_EQ (err.str(), cannotRead + "tamrinctl: nothing stored or sent; fix or remove the file\n") << commandLine;
        }

        EXPECT_TRUE (ports.events.empty());
        EXPECT_TRUE (FileState::of (file) == before);
        // The one entry is the unreadable file, or the folder in its place; a temporary or backup
        // copy would be a second.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing beside it";
        // Works for a folder as well as for a file, and clears the place for the next row.
        file.deleteRecursively();
    }
}

TEST_F (Tamrinctl, ShowPrintsAStoredLevelAsItIsAndWhatApplySendsInItsPlace)
{
    ports.names = toStringArray (withAmplifier);

    // Two limits show in the rows. Text beyond an int stops at its ends, so "99999999999" is shown
    // as 2147483647. What is sent is held to 0 to 127, so 200 goes out as 127 and -3 as 0, while
    // 11 is out of range for the command line but is sent as 11.
    const struct
    {
        const char* stored;
        const char* shown; // after "channel 2 level: "
        int sent;          // the data byte apply sends
    } cases[] = {
        { "0", "0 dB", 0 },
        { "10", "10 dB", 10 },
        { "007", "7 dB", 7 },
        { "11", "11 dB (outside 0 to 10 dB: apply sends 11)", 11 },
        { "200", "200 dB (outside 0 to 10 dB: apply sends 127)", 127 },
        { "-3", "-3 dB (outside 0 to 10 dB: apply sends 0)", 0 },
        { "99999999999", "2147483647 dB (outside 0 to 10 dB: apply sends 127)", 127 },
        { "-99999999999", "-2147483648 dB (outside 0 to 10 dB: apply sends 0)", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        home.writeSettings (stored ("4", "3", c.stored, "0"));
        out.str ({});
        // messages() covers the events recorded so far, so those of the previous row have to go
        // before apply is checked.
        ports.events.clear();

        EXPECT_EQ (run ("show"), 0);
        // The line break at the end matters: without it, "11 dB" would also match a line that goes
        // on with the remark about the range.
        EXPECT_NE (out.str().find ("\nchannel 1 level: 3 dB\nchannel 2 level: " + std::string (c.shown) + "\n"), std::string::npos) << out.str();

        EXPECT_EQ (run ("apply"), 0);
        EXPECT_EQ (ports.messages(), splitSet (3, c.sent));
    }

    // The error stream is not cleared in the loop, so this covers show and apply for all the rows:
    // a level out of range is not an error.
    EXPECT_EQ (err.str(), "");
}
