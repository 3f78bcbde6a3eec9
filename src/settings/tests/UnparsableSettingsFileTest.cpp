#include "settings/tests/FirstRunSettings.h"
#include "testing/SettingsFiles.h"
#include "settings/tests/SettingsRun.h"

// A settings file on which the framework's XML parser goes wrong counts as
// unreadable: bytes that are not whole UTF-8 (a hand edit in another encoding, a
// damaged disk), which it reads past the end of, and a processing instruction
// followed by text inside an element, on which it loops for ever, also one
// escaped in a value, which the framework parses again when it saves. The
// defaults apply, the file stays as it was while the program runs, and an
// orderly quit keeps it beside the new, well-formed one.

namespace
{
juce::MemoryBlock bytesOf (std::initializer_list<std::string> parts)
{
    juce::MemoryBlock block;

    for (auto& part : parts)
        block.append (part.data(), part.size());

    return block;
}

const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";
const char* const levels = "  <VALUE name=\"VolumeMix\" val=\"7\"/>\r\n"
                           "  <VALUE name=\"VolumeCh1\" val=\"3\"/>\r\n"
                           "  <VALUE name=\"VolumeCh2\" val=\"5\"/>\r\n"
                           "  <VALUE name=\"StereoMode\" val=\"0\"/>\r\n";
const char* const footer = "</PROPERTIES>\r\n";

/** The framework's compressed binary format: its tag, then the entries through gzip. */
juce::MemoryBlock gzipped (const char* tag, std::initializer_list<std::string> parts)
{
    juce::MemoryOutputStream out;
    out.write (tag, 4);

    {
        juce::GZIPCompressorOutputStream gzip (out);

        for (auto& part : parts)
            gzip.write (part.data(), part.size());
    }

    return out.getMemoryBlock();
}

struct SettingsBytes
{
    const char* what;
    juce::MemoryBlock bytes;
};

} // namespace

class UnparsableSettingsFileTest : public SettingsRunTest
{
protected:
    void writeSettingsBytes (const juce::MemoryBlock& bytes)
    {
        home.getSettingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (home.getSettingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::StringArray filesInSettingsFolder() const
    {
        juce::StringArray names;

        for (auto& f : home.getSettingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }
};

TEST_F (UnparsableSettingsFileTest, GivesTheDefaultsKeepsTheFileWhileRunningAndIsReplacedAtQuitWithACopyKept)
{
    const SettingsBytes cases[] = {
        // What the settings-file fuzzer found: here the parser ran past its buffer in the closing tag.
        { "bytes FF inside the closing tag",
          bytesOf ({ "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                     "  <VALUE name=\"volumemix\" val=\"4\"/>\n  <VALUE name=\"VOLUMECH1\" val=\"9\"/>\n"
                     "  <VALUE name=\"volumeCh2\" val=\"2\"/>\n  <VALUE name=\"stereomode\" val=\"0\"/>\n</PROPE",
                     std::string (41, '\xff'),
                     "RTIES>\n" }) },
        { "a value saved by a Latin-1 editor", bytesOf ({ header, levels, "  <VALUE name=\"Owner\" val=\"Ren\xe9\"/>\r\n", footer }) },
        { "a sequence cut off at the end", bytesOf ({ header, levels, footer, "\xe2\x82" }) },
        { "a broken sequence after a zero byte", bytesOf ({ header, levels, footer, std::string ("\0", 1), "\xf0" }) },
        { "a continuation byte with no lead", bytesOf ({ header, "  <VALUE name=\"VolumeMix\" val=\"7\x80\"/>\r\n", footer }) },
        // The fuzzer's find, cut down: the parser skips the instruction, meets text, steps back, and again.
        { "a processing instruction and text in the root", bytesOf ({ "\n<PROPERTIES><?n\"?>o\"" }) },
        { "a note among the values", bytesOf ({ header, levels, "  <?note by hand?>keep these\r\n", footer }) },
        { "the same in UTF-16", utf16Of (juce::String (header) + levels + "<?note?>text" + footer) },
        // Parsed again at save: the quit never ended.
        { "an instruction escaped in a value", bytesOf ({ header, levels, "  <VALUE name=\"Note\" val=\"&lt;a&gt;&lt;?n?&gt;o\"/>\r\n", footer }) },
        { "an instruction as character references", bytesOf ({ header, "  <VALUE name=\"Note\" val=\"&#60;a>&#x3C;&#63;n?>o\"/>\r\n", footer }) },
        // Found by the fast settings fuzzer: a value held as XML, turned back into text on one line, with line ends that are not there.
        { "an element with children after text in a value held as XML", bytesOf ({ header, levels, "  <VALUE name=\"Note\"><a>t<b><c/></b></a></VALUE>\r\n", footer }) },
        { "an element with two attributes after text in a value held as XML", bytesOf ({ header, levels, "  <VALUE name=\"Note\"><a>t<b x=\"1\" y=\"2\"/></a></VALUE>\r\n", footer }) },
        // What the fast settings fuzzer found: the framework's binary format takes its texts as they are.
        { "a broken sequence in a value of the binary format", bytesOf ({ "PROP", std::string ("\x02\0\0\0", 4), "VolumeMix", std::string ("\0", 1), "7", std::string ("\0", 1), "Owner", std::string ("\0", 1), "Ren\xe9\xe2\x82", std::string ("\0", 1) }) },
        { "the same compressed", gzipped ("CPRP", { std::string ("\x02\0\0\0", 4), "VolumeMix", std::string ("\0", 1), "7", std::string ("\0", 1), "Owner", std::string ("\0", 1), "Ren\xe9\xe2\x82", std::string ("\0", 1) }) },
        { "an instruction in a value of the binary format", bytesOf ({ "PROP", std::string ("\x01\0\0\0", 4), "Note", std::string ("\0", 1), "<a><?n?>o", std::string ("\0", 1) }) },
        // Found by the deep settings fuzzer: text that the save would write as such an element, which the next start cannot read.
        { "elements after text in a value of the binary format", bytesOf ({ "PROP", std::string ("\x02\0\0\0", 4), "VolumeMix", std::string ("\0", 1), "7", std::string ("\0", 1), "Note", std::string ("\0", 1), "<a>t<b><c/></b></a>", std::string ("\0", 1) }) },
        { "the same escaped in a value", bytesOf ({ header, levels, "  <VALUE name=\"Note\" val=\"&lt;a&gt;t&lt;b x=&quot;1&quot; y=&quot;2&quot;/&gt;&lt;/a&gt;\"/>\r\n", footer }) },
        // Found by the read fuzzer: a count below zero, which the framework counts down past its lowest value.
        { "the lowest count of entries in the binary format", bytesOf ({ "PROP", std::string ("\0\0\0\x80", 4), "VolumeMix", std::string ("\0", 1), "7", std::string ("\0", 1) }) },
        { "a count below zero in the binary format", bytesOf ({ "PROP", std::string ("\xff\xff\xff\xff", 4), "VolumeMix", std::string ("\0", 1), "7", std::string ("\0", 1) }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettingsBytes (c.bytes);

        auto read = start();
        EXPECT_EQ (read.volumeMix, 0);
        EXPECT_EQ (read.volumeChannel1, 0);
        EXPECT_EQ (read.volumeChannel2, 0);
        EXPECT_TRUE (read.stereoMode);

        juce::MemoryBlock whileRunning;
        home.getSettingsFile().loadFileAsData (whileRunning);
        EXPECT_TRUE (whileRunning == c.bytes) << "the file changed while the program runs";
        EXPECT_EQ (filesInSettingsFolder(), juce::StringArray ("VantrelTamrin.settings"));

        EXPECT_TRUE (end (read).wasOk());
        EXPECT_EQ (home.getSettingsFile().loadFileAsString(), firstRunFile);

        juce::MemoryBlock kept;
        home.getSettingsFile().getSiblingFile ("VantrelTamrin.settings.unreadable").loadFileAsData (kept);
        EXPECT_TRUE (kept == c.bytes) << "the copy differs from the file it was made of";
        EXPECT_EQ (filesInSettingsFolder(), juce::StringArray ({ "VantrelTamrin.settings", "VantrelTamrin.settings.unreadable" }));

        home.getSettingsFile().getSiblingFile ("VantrelTamrin.settings.unreadable").deleteFile();
    }
}

TEST_F (UnparsableSettingsFileTest, WholeTextInAnyEncodingTheStoreReadsIsReadAsBefore)
{
    const SettingsBytes cases[] = {
        { "UTF-8 with letters beyond ASCII", bytesOf ({ header, levels, "  <VALUE name=\"Owner\" val=\"Ren\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8\"/>\r\n", footer }) },
        { "UTF-8 with a byte order mark", bytesOf ({ "\xef\xbb\xbf", header, levels, footer }) },
        { "UTF-16 with its byte order mark", utf16Of (juce::String (header) + levels + footer) },
        { "values held as XML, text and elements mixed", bytesOf ({ header, levels, "  <VALUE name=\"Note\"><a x=\"1\" y=\"2\"><b>t</b>t<c z=\"3\"/>t<d/></a></VALUE>\r\n", footer }) },
        { "comments, and the declaration after a byte order mark", bytesOf ({ "\xef\xbb\xbf \r\n<?xml version=\"1.0\"?><!-- by hand -->\r\n<PROPERTIES><!-- levels -->\r\n", levels, footer }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettingsBytes (c.bytes);

        auto read = start();
        EXPECT_EQ (read.volumeMix, 7);
        EXPECT_EQ (read.volumeChannel1, 3);
        EXPECT_EQ (read.volumeChannel2, 5);
        EXPECT_FALSE (read.stereoMode);

        end (read);
    }
}
