// An XSETTINGS manager's property, read for its integers: as GNOME's and Xfce's
// managers write it, in either byte order, and cut off or damaged.

#include "linux/desktop/XSettingsBytes.h"
#include "linux/desktop/DesktopScale.h"
#include "testing/CaseTable.h"

#include <gtest/gtest.h>

namespace
{
/** A property's bytes, written field by field in the chosen byte order. */
struct Property
{
    // Has to be set before the first field is written, since each wider write consults it; lsb()
    // and msb() see to that.
    bool mostSignificantFirst = false;
    std::vector<juce::uint8> bytes;

    // Keeps the low 8 bits, which the wider writes rely on when they pass a whole value. Returns
    // the property itself, so that a row can chain its fields.
    Property& card8 (juce::uint32 v) { return bytes.push_back ((juce::uint8) v), *this; }

    Property& card16 (juce::uint32 v) { return mostSignificantFirst ? card8 (v >> 8).card8 (v) : card8 (v).card8 (v >> 8); }

    // Splits into two halves, each again in the chosen order: 122880 is 0x0001E000, written 00 01
    // E0 00 or, least significant first, 00 E0 01 00.
    Property& card32 (juce::uint32 v) { return mostSignificantFirst ? card16 (v >> 16).card16 (v) : card16 (v).card16 (v >> 16); }

    Property& padded (const std::string& text)
    {
        bytes.insert (bytes.end(), text.begin(), text.end());
        // Rounds up the whole buffer and not just the text, which comes to the same as long as the
        // text starts at a multiple of 4. "Adwaita" gets one zero byte, an empty string none.
        bytes.resize ((bytes.size() + 3) & ~(size_t) 3);
        return *this;
    }

    // Twelve bytes: the byte order, three unused, a serial of 7 that the reader passes over, and
    // the count. The caller states the count, so a row can claim more settings than it writes.
    Property& header (juce::uint32 settings) { return card8 (mostSignificantFirst ? 1 : 0).card8 (0).card8 (0).card8 (0).card32 (7).card32 (settings); }

    // The part that settings of each type share, ending in a last-change serial of 3. The length
    // written is that of the name without its padding: "Xft/DPI" says 7 and takes 4 + 8 + 4 = 16
    // bytes here.
    Property& name (juce::uint32 type, const std::string& n) { return card8 (type).card8 (0).card16 ((juce::uint32) n.size()).padded (n).card32 (3); }

    // The cast keeps the bit pattern: -1 goes out as FFFFFFFF and must come back as -1.
    Property& integer (const std::string& n, int value) { return name (0, n).card32 ((juce::uint32) value); }

    Property& string (const std::string& n, const std::string& value) { return name (1, n).card32 ((juce::uint32) value.size()).padded (value); }

    // Four 16-bit channels, the 8 bytes that the reader skips for a colour.
    Property& colour (const std::string& n) { return name (2, n).card16 (0xffff).card16 (0).card16 (0).card16 (0xffff); }

    // Cuts the property short. At 44, the header's 12 bytes and the 20 of "Xft/DPI" are whole, and
    // the second setting ends 8 bytes into its name.
    Property& cutTo (size_t size) { return bytes.resize (size), *this; }
};

Property lsb() { return {}; }
Property msb() { return { true, {} }; }

std::string read (const Property& p)
{
    std::string text;

    // The map goes by name, so the text is sorted whatever the order written:
    // "Gdk/WindowScalingFactor" comes before "Xft/DPI" even where it was written after it.
    for (auto& [name, value] : readXSettingsIntegers (p.bytes.data(), p.bytes.size()))
        text += (text.empty() ? "" : " ") + name.toStdString() + "=" + std::to_string (value);

    return text;
}

struct BytesCase
{
    const char* name;
    // Held by value: the chained calls return a reference to a temporary that is gone once the
    // table is built.
    Property property;
    const char* integers;
};

void PrintTo (const BytesCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const BytesCase bytesCases[] = {
    { "GnomesFactorAndDpi",              lsb().header (2).integer ("Gdk/WindowScalingFactor", 2).integer ("Xft/DPI", 196608),
                                         "Gdk/WindowScalingFactor=2 Xft/DPI=196608" },
    { "MostSignificantByteFirst",        msb().header (2).integer ("Xft/DPI", 122880).integer ("Gdk/WindowScalingFactor", 1),
                                         "Gdk/WindowScalingFactor=1 Xft/DPI=122880" },
    { "NegativeIntegers",                lsb().header (1).integer ("Xft/DPI", -1),                "Xft/DPI=-1" },
    { "StringsAndColoursArePassedOver",  lsb().header (4).string ("Net/ThemeName", "Adwaita-dark").colour ("Gtk/Color").string ("Gtk/FontName", "Cantarell 11").integer ("Xft/DPI", 147456),
                                         "Xft/DPI=147456" },
    // A string of a length no multiple of 4 is padded: what follows it is read from after the padding.
    { "AStringOfSevenBytesBeforeTheDpi",  lsb().header (3).string ("Net/ThemeName", "Adwaita").integer ("Xft/DPI", 147456).integer ("Gdk/WindowScalingFactor", 1),
                                         "Gdk/WindowScalingFactor=1 Xft/DPI=147456" },
    { "StringsOfEveryPaddingMostSignificantFirst", msb().header (5).string ("A", "x").string ("B", "xy").string ("C", "xyz").string ("D", "").integer ("Xft/DPI", 122880),
                                         "Xft/DPI=122880" },
    { "NamesOfEveryPadding",             lsb().header (4).integer ("A", 1).integer ("Ab", 2).integer ("Abc", 3).integer ("Abcd", 4),
                                         "A=1 Ab=2 Abc=3 Abcd=4" },
    { "NoSettings",                      lsb().header (0),                                         "" },
    { "CutOffInALaterSetting",           lsb().header (2).integer ("Xft/DPI", 122880).integer ("Gdk/WindowScalingFactor", 2).cutTo (44),
                                         "Xft/DPI=122880" },
    { "CutOffInTheHeader",               lsb().header (1).integer ("Xft/DPI", 122880).cutTo (10),  "" },
    { "MoreSettingsClaimedThanThere",    lsb().header (9).integer ("Xft/DPI", 122880),             "Xft/DPI=122880" },
    { "AStringLongerThanTheProperty",    lsb().header (2).integer ("Xft/DPI", 122880).name (1, "Net/ThemeName").card32 (0xfffffff0).padded ("x"),
                                         "Xft/DPI=122880" },
    { "ANameLongerThanTheProperty",      lsb().header (2).integer ("Xft/DPI", 122880).card8 (0).card8 (0).card16 (0xffff).padded ("Gdk"),
                                         "Xft/DPI=122880" },
    { "AnUnknownTypeEndsTheReading",     lsb().header (2).integer ("Xft/DPI", 122880).name (7, "Odd").card32 (1).integer ("Gdk/WindowScalingFactor", 2),
                                         "Xft/DPI=122880" },
    { "AByteOrderThatIsNeither",         lsb().card8 (2).card8 (0).card8 (0).card8 (0).card32 (1).card32 (1).integer ("Xft/DPI", 122880), "" },
    { "NoBytes",                         lsb(),                                                    "" },
};
// clang-format on

class XSettingsBytes : public ::testing::TestWithParam<BytesCase>
{
};
} // namespace

TEST_P (XSettingsBytes, GiveTheIntegersTheTableSays)
{
    // read returns a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ (read (GetParam().property), GetParam().integers);
}

INSTANTIATE_TEST_SUITE_P (Properties,
                          XSettingsBytes,
                          ::testing::ValuesIn (bytesCases),
                          ByRowName());

TEST (XSettingsBytesWithoutAProperty, GiveNothing)
{
    // Passes the null pointer outright: an empty vector's data() may or may not be null, so the
    // "NoBytes" row cannot be relied on to reach that check.
    EXPECT_TRUE (readXSettingsIntegers (nullptr, 0).empty());
}

// What a desktop's bytes come to, through to the scale: the edges of what is followed.
namespace
{
// One row that takes the bytes through both the reader and getDesktopScale, so that a mismatch
// between the two shows.
struct ScaleBytesCase
{
    const char* name;
    Property property;
    double scale;
};

void PrintTo (const ScaleBytesCase& c, std::ostream* out) { *out << c.name; }

// Both values go over as read: Xft/DPI stays in 1024ths, so 768 * 1024 stands for 768 DPI, or 8x.
// No X resources are set here, which leaves the two settings to decide.
double scaleOf (const Property& p)
{
    auto integers = readXSettingsIntegers (p.bytes.data(), p.bytes.size());
    DesktopScaleSettings settings;

    // Uses find and not operator[], which would add a missing name with 0 and so pass on a setting
    // that was not there.
    if (auto factor = integers.find ("Gdk/WindowScalingFactor"); factor != integers.end())
        settings.windowScalingFactor = factor->second;

    if (auto dpi = integers.find ("Xft/DPI"); dpi != integers.end())
        settings.xftDpi = dpi->second;

    return getDesktopScale (settings);
}

// clang-format off
const ScaleBytesCase scaleBytesCases[] = {
    { "AFactorOfExactly8Is8x",             lsb().header (2).integer ("Gdk/WindowScalingFactor", 8).integer ("Xft/DPI", 768 * 1024), 8.0 },
    { "AFactorOf9IsPassedOverForTheDpi",   lsb().header (2).integer ("Gdk/WindowScalingFactor", 9).integer ("Xft/DPI", 144 * 1024), 1.5 },
    { "AnAbsurdFactorIsPassedOver",        lsb().header (1).integer ("Gdk/WindowScalingFactor", 32767),                            1.0 },
    { "AFactorOf1000IsPassedOver",         msb().header (2).integer ("Gdk/WindowScalingFactor", 1000).integer ("Xft/DPI", 120 * 1024), 1.25 },
    { "ADpiOfExactly768Is8x",              lsb().header (1).integer ("Xft/DPI", 768 * 1024),                                       8.0 },
    { "ADpiJustBeyond768IsPassedOver",     lsb().header (1).integer ("Xft/DPI", 768 * 1024 + 1),                                   1.0 },
    { "TheDpiAfterASevenByteString",       lsb().header (2).string ("Net/ThemeName", "Adwaita").integer ("Xft/DPI", 144 * 1024),   1.5 },
    { "TheFactorAfterASevenByteString",    msb().header (2).string ("Gtk/IMModule", "ibus:xy").integer ("Gdk/WindowScalingFactor", 2), 2.0 },
    { "DpiMinusOneIsTheDefault",           lsb().header (1).integer ("Xft/DPI", -1),                                               1.0 },
};
// clang-format on

class XSettingsScale : public ::testing::TestWithParam<ScaleBytesCase>
{
};
} // namespace

TEST_P (XSettingsScale, IsAsTheTableSays)
{
    EXPECT_DOUBLE_EQ (scaleOf (GetParam().property), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P (Properties,
                          XSettingsScale,
                          ::testing::ValuesIn (scaleBytesCases),
                          ByRowName());
