// The panel as a screen reader meets it on the accessibility bus: the bridge
// on a private bus, with the desktop's launcher and registry played beside
// it and a reader calling the objects as readers do. Each request against
// the answer, the bytes the amplifier hears and what the widgets show; the
// tree, the events, joining and leaving, and objects whose widget has gone.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "panel/tests/ScreenReaderFixture.h"
#include "testing/CaseTable.h"

namespace
{
//==============================================================================
/** A request as a reader makes it, to an object it names as it reads it ("role 'name'"). */
struct ReaderCase
{
    // Printed by PrintTo in place of the row's fields. GoogleTest accepts only letters, digits and
    // underscores in a parameterized test's name and wants each name once in a suite, so give a
    // new row one unspaced word that no other row has.
    const char* name;
    // Handed to start, which stores it before the panel opens, so the panel comes up already in
    // this state. The flag picks the mode; the numbers are the stereo value and then the two split
    // values. { true, 4, 3, 5 } therefore shows "Stereo Mix 4", and a click on Split in that state
    // shows "Split 3 5": the values of the mode not in effect are kept as well.
    Routing stored;
    // Whether the amplifier's port is listed before the panel opens. The one row with false
    // expects the device list to read "Please select..." and the sliders to be hidden; with true
    // the list reads the port's name.
    bool amplifier;
    // Also takes an object path. The fixture's path() looks at the first character: a leading '/'
    // goes to the bus as it stands, and other text is looked up in the tree. That is how a row can
    // ask for an object the tree does not hold, such as /org/a11y/atspi/accessible/9999, without
    // stopping at the lookup.
    const char* object;
    // One of "get Interface.Property", "set Interface.Property type value" or "call
    // Interface.Method types values", where the types are D-Bus signature letters: i and u for
    // integers, d for a double, s for a string, b for a boolean. The letter matters as much as the
    // value: "d 7" sets the slider, while "s 7" and "i 7" are refused. In Component calls a
    // coordinate type of 0 means the screen and 1 the window, so the point 580 205 with 0 is 480
    // 155 inside a window placed at (100, 50).
    const char* request;
    // Text that begins with "org.freedesktop.DBus.Error." makes the row expect a refusal; other
    // text must equal the whole reply. A set that succeeds has "" here. A slider's range is
    // checked on the number as sent, before it goes to a step: 10.4999 is refused although its
    // nearest step is 10, while 2.6 is taken and becomes 3.
    const char* answer; // the reply as text, or the error's name (and the start of its message)
    // What the ports recorded after start emptied them, in order, with opening and closing a port
    // among the MIDI messages; {} means that nothing may be sent. B0 63 and B0 62 select a
    // parameter and B0 06 gives its value. In stereo the slider's parameter, 09, is still selected
    // from before, so a value of 7 is just "B0 06 07". In split the last one selected is 0B, for
    // channel 2, so a change to channel 1 has to select 0A first and takes three messages.
    Events heard;       // by the amplifier
    // Compared in each row, also where the request only reads or is refused, so a request that
    // moves a widget without sending anything still fails. The mode comes first, then one value in
    // stereo or two in split, as in "Split 0 5" after channel 1 is set to 0; "hidden" stands in
    // for the value when no port is listed.
    const char* shown;  // the mode button on, and the sliders' values where they show
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ReaderCase. Without it a failure would describe the row by the raw bytes of the struct, pointers
// included, which says nothing about which case it was.
void PrintTo (const ReaderCase& c, std::ostream* out) { *out << c.name; }

// The information text, called what it says.
constexpr const char* information = "label 'This application allows the user to set...'";

// clang-format off
const ReaderCase readerCases[] = {
    // What a reader reads.
    { "TheApplicationIsNamed",            readerStereo4, true, Atspi::rootPath, "get Accessible.Name", "Tamrin Mirovel", {}, "Stereo Mix 4" },
    { "TheApplicationHasItsWindow",       readerStereo4, true, Atspi::rootPath, "call Accessible.GetChildren", "[frame 'Tamrin Mirovel']", {}, "Stereo Mix 4" },
    { "TheApplicationSaysItsToolkit",     readerStereo4, true, Atspi::rootPath, "get Application.ToolkitName", "JUCE", {}, "Stereo Mix 4" },
    { "TheDeviceListIsLabelledByItsCaption", readerStereo4, true, "combo box 'Device Connection:'", "call Accessible.GetRelationSet", "[(2 [label 'Device Connection:'])]", {}, "Stereo Mix 4" },
    { "TheCaptionLabelsTheDeviceList",    readerStereo4, true, "label 'Device Connection:'", "call Accessible.GetRelationSet", "[(1 [combo box 'Device Connection:'])]", {}, "Stereo Mix 4" },
    { "TheDeviceListsTextIsThePort",      readerStereo4, true, "combo box 'Device Connection:'", "call Text.GetText ii 0 -1", "TAMRIN Sim", {}, "Stereo Mix 4" },
    { "WithNoPortItsTextIsWhatItShows",   readerStereo4, false, "combo box 'Device Connection:'", "call Text.GetText ii 0 -1", "Please select...", {}, "Stereo Mix hidden" },
    { "ACaptionsTextIsItsText",           readerSplit35, true, "label 'Sensitivity Ch2 (dB)'", "get Text.CharacterCount", "20", {}, "Split 3 5" },
    { "TheModePairAreMembersOfOneGroup",  readerStereo4, true, "radio button 'Split'", "call Accessible.GetRelationSet", "[(5 [radio button 'Stereo Mix', radio button 'Split'])]", {}, "Stereo Mix 4" },
    { "TheModeInEffectIsChecked",         readerStereo4, true, "radio button 'Stereo Mix'", "call Accessible.GetState", "[checked enabled focusable has-tooltip sensitive showing visible checkable]", {}, "Stereo Mix 4" },
    { "TheOtherModeIsNot",                readerStereo4, true, "radio button 'Split'", "call Accessible.GetState", "[enabled focusable has-tooltip sensitive showing visible checkable]", {}, "Stereo Mix 4" },
    { "AStereoSliderIsNamedByItsCaption", readerStereo4, true, "slider 'Sensitivity (dB)'", "get Value.CurrentValue", "4", {}, "Stereo Mix 4" },
    { "ASplitSliderIsNamedByItsCaption",  readerSplit35, true, "slider 'Sensitivity Ch2 (dB)'", "get Value.CurrentValue", "5", {}, "Split 3 5" },
    { "ASliderSaysItsRange",              readerStereo4, true, "slider 'Sensitivity (dB)'", "get Value.MaximumValue", "10", {}, "Stereo Mix 4" },
    { "ASliderSaysItsStep",               readerStereo4, true, "slider 'Sensitivity (dB)'", "get Value.MinimumIncrement", "1", {}, "Stereo Mix 4" },
    { "ASliderSaysItsValueAsText",        readerSplit35, true, "slider 'Sensitivity Ch1 (dB)'", "get Value.Text", "3", {}, "Split 3 5" },
    { "ASliderSaysWhatItsTooltipSays",    readerStereo4, true, "slider 'Sensitivity (dB)'", "get Accessible.Description", "Adjust USB recording sensitivity 0..+10dB.", {}, "Stereo Mix 4" },
    { "AButtonHasOneAction",              readerStereo4, true, "push button 'Refresh'", "call Action.GetActions", "[(Click Does what a click on it does )]", {}, "Stereo Mix 4" },
    { "TheListOpensByAClickOrItsMenu",    readerStereo4, true, "combo box 'Device Connection:'", "get Action.NActions", "2", {}, "Stereo Mix 4" },
    { "TheInformationIsText",             readerStereo4, true, information, "call Text.GetText ii 0 43", "This application allows the user to set the", {}, "Stereo Mix 4" },
    { "TheInformationByWord",             readerStereo4, true, information, "call Text.GetStringAtOffset iu 6 1", "application  5 17", {}, "Stereo Mix 4" },
    // As a label's text: by drawn lines, words ending where they end, and how it is drawn.
    { "TheInformationsWordsEndWhereTheyEnd", readerStereo4, true, information, "call Text.GetTextAtOffset iu 6 2", " application 4 16", {}, "Stereo Mix 4" },
    { "TheWordEndAfterASpace",            readerStereo4, true, information, "call Text.GetTextAfterOffset iu 6 2", " allows 16 23", {}, "Stereo Mix 4" },
    { "TheWordStartKeepsItsSpaces",       readerStereo4, true, information, "call Text.GetTextAtOffset iu 6 1", "application  5 17", {}, "Stereo Mix 4" },
    // Five drawn lines: the last paragraph wraps after "to suit".
    { "TheFirstLineEndsWithItsBreak",     readerStereo4, true, information, "call Text.GetTextAtOffset iu 0 5", "This application allows the user to set the routing of the USB recorded signal between: \n 0 89", {}, "Stereo Mix 4" },
    { "ALineWrappedIsADrawnLine",         readerStereo4, true, information, "call Text.GetTextAtOffset iu 240 5", "Using this software, the sensitivity level of each option can be adjusted by up to 10dB to suit  234 330", {}, "Stereo Mix 4" },
    { "TheLastDrawnLine",                 readerStereo4, true, information, "call Text.GetTextAfterOffset iu 240 5", "your connected recording device/software. 330 371", {}, "Stereo Mix 4" },
    { "NoLineAfterTheLast",               readerStereo4, true, information, "call Text.GetTextAfterOffset iu 350 5", "371 371", {}, "Stereo Mix 4" },
    { "ALineFromTheEndOfTheOneBefore",    readerStereo4, true, information, "call Text.GetTextAtOffset iu 240 6", "\nUsing this software, the sensitivity level of each option can be adjusted by up to 10dB to suit  233 330", {}, "Stereo Mix 4" },
    { "ADrawnLineAsAReaderStepsByLines",  readerStereo4, true, information, "call Text.GetStringAtOffset iu 350 3", "your connected recording device/software. 330 371", {}, "Stereo Mix 4" },
    { "ALineIsOneDrawnLineHigh",          readerStereo4, true, information, "call Text.GetRangeExtents iiu 234 330 1", "29 359 510 14", {}, "Stereo Mix 4" },
    { "TheFirstLineIsAsHigh",             readerStereo4, true, information, "call Text.GetRangeExtents iiu 0 89 1", "29 317 483 14", {}, "Stereo Mix 4" },
    // How it is drawn, in one style throughout.
    { "TheInformationsDefaults",          readerStereo4, true, information, "call Text.GetDefaultAttributes", "[family-name: Liberation Sans, size: 11, weight: 400, style: normal, variant: normal, stretch: normal, fg-color: 38807,38807,38807, bg-color: 10794,10794,10794, bg-full-height: 0, language: c, direction: ltr, justification: left, wrap-mode: word, editable: false, invisible: false, underline: none, strikethrough: false, rise: 0, scale: 1, indent: 0, left-margin: 0, right-margin: 0, pixels-above-lines: 0, pixels-below-lines: 0, pixels-inside-wrap: 0]", {}, "Stereo Mix 4" },
    { "TheInformationsOneRun",            readerStereo4, true, information, "call Text.GetAttributeRun ib 5 false", "[direction: ltr] 0 371", {}, "Stereo Mix 4" },
    { "TheRunWithTheDefaults",            readerStereo4, true, information, "call Text.GetAttributeRun ib 370 true", "[family-name: Liberation Sans, size: 11, weight: 400, style: normal, variant: normal, stretch: normal, fg-color: 38807,38807,38807, bg-color: 10794,10794,10794, bg-full-height: 0, language: c, direction: ltr, justification: left, wrap-mode: word, editable: false, invisible: false, underline: none, strikethrough: false, rise: 0, scale: 1, indent: 0, left-margin: 0, right-margin: 0, pixels-above-lines: 0, pixels-below-lines: 0, pixels-inside-wrap: 0] 0 371", {}, "Stereo Mix 4" },
    { "TheRunAtAnOffset",                 readerStereo4, true, information, "call Text.GetAttributes i 5", "[direction: ltr] 0 371", {}, "Stereo Mix 4" },
    { "AnAttributesValue",                readerStereo4, true, information, "call Text.GetAttributeValue is 5 wrap-mode", "word", {}, "Stereo Mix 4" },
    { "ACaptionIsDrawnWhite",             readerStereo4, true, "label 'Device Connection:'", "call Text.GetAttributeValue is 0 fg-color", "65535,65535,65535", {}, "Stereo Mix 4" },
    { "ACaptionDoesNotWrap",              readerStereo4, true, "label 'Device Connection:'", "call Text.GetAttributeValue is 0 wrap-mode", "none", {}, "Stereo Mix 4" },
    { "TheFrameSaysItsToolkitAndKind",    readerStereo4, true, "frame 'Tamrin Mirovel'", "call Accessible.GetAttributes", "[toolkit: JUCE, window-type: normal]", {}, "Stereo Mix 4" },
    { "AControlSaysItsToolkit",           readerStereo4, true, "push button 'Refresh'", "call Accessible.GetAttributes", "[toolkit: JUCE]", {}, "Stereo Mix 4" },
    { "TheInformationByLine",             readerStereo4, true, information, "call Text.GetStringAtOffset iu 100 3", "\xc2\xb7 Stereo Mix - A mix of Channel 1 and Channel 2 with Stereo Reverb.\n 89 157", {}, "Stereo Mix 4" },

    // Where things are, in the screen's pixels: the window is at (100, 50).
    { "ExtentsOnTheScreen",               readerStereo4, true, "combo box 'Device Connection:'", "call Component.GetExtents u 0", "(332 194 216 24)", {}, "Stereo Mix 4" },
    { "ExtentsInTheWindow",               readerStereo4, true, "slider 'Sensitivity (dB)'", "call Component.GetExtents u 1", "(232 200 288 24)", {}, "Stereo Mix 4" },
    { "TheWindowOnTheScreen",             readerStereo4, true, "frame 'Tamrin Mirovel'", "call Component.GetExtents u 0", "(100 50 600 400)", {}, "Stereo Mix 4" },
    { "WhatIsAtAPoint",                   readerStereo4, true, "frame 'Tamrin Mirovel'", "call Component.GetAccessibleAtPoint iiu 580 205 0", "push button 'Refresh'", {}, "Stereo Mix 4" },
    { "NothingAtAPointOutside",           readerStereo4, true, "frame 'Tamrin Mirovel'", "call Component.GetAccessibleAtPoint iiu 5 5 0", "null", {}, "Stereo Mix 4" },
    { "APointInsideIsContained",          readerStereo4, true, "radio button 'Split'", "call Component.Contains iiu 80 230 1", "true", {}, "Stereo Mix 4" },

    // What a reader does is what the mouse does: the same bytes.
    { "AValueSentAsADragSendsIt",         readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 7", "", { "B0 06 07" }, "Stereo Mix 7" },
    { "TheTopValueIsTaken",               readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 10", "", { "B0 06 0A" }, "Stereo Mix 10" },
    { "AValueBetweenStepsGoesToTheNearest", readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 2.6", "", { "B0 06 03" }, "Stereo Mix 3" },
    { "AValueOfChannel1ContinuesTheWriter", readerSplit35, true, "slider 'Sensitivity Ch1 (dB)'", "set Value.CurrentValue d 0", "", { "B0 63 01", "B0 62 0A", "B0 06 00" }, "Split 0 5" },
    { "TheSameValueSendsNothing",         readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 4", "", {}, "Stereo Mix 4" },
    // As a click on it does: the framework switches the other button off first, with a notification.
    { "ClickingTheOtherModeSwitches",     readerStereo4, true, "radio button 'Split'", "call Action.DoAction i 0", "true", concat (heardSplit35, heardSplit35), "Split 3 5" },
    { "ClickingTheModeInEffectSendsItAgain", readerStereo4, true, "radio button 'Stereo Mix'", "call Action.DoAction i 0", "true", heardStereo4, "Stereo Mix 4" },
    { "ClickingRefreshOpensThePortAgain", readerStereo4, true, "push button 'Refresh'", "call Action.DoAction i 0", "true", { "close TAMRIN Sim", "open TAMRIN Sim", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" }, "Stereo Mix 4" },

    // Bad input changes nothing and sends nothing.
    { "AValueAboveTheRangeIsRefused",     readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 11", "org.freedesktop.DBus.Error.InvalidArgs: The value is a number from 0 to 10, not 11", {}, "Stereo Mix 4" },
    { "AValueBelowTheRangeIsRefused",     readerSplit35, true, "slider 'Sensitivity Ch2 (dB)'", "set Value.CurrentValue d -0.5", "org.freedesktop.DBus.Error.InvalidArgs: The value is a number from 0 to 10, not -0.5", {}, "Split 3 5" },
    { "NotANumberIsRefused",              readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d nan", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "AValueOfTheWrongTypeIsRefused",    readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue s 7", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "AnActionThatIsNotThereIsRefused",  readerStereo4, true, "radio button 'Split'", "call Action.DoAction i 1", "org.freedesktop.DBus.Error.InvalidArgs: No action 1: it has 1", {}, "Stereo Mix 4" },
    { "AChildThatIsNotThereIsRefused",    readerStereo4, true, "frame 'Tamrin Mirovel'", "call Accessible.GetChildAtIndex i 9", "org.freedesktop.DBus.Error.InvalidArgs: No child 9: it has 1", {}, "Stereo Mix 4" },
    { "CoordinatesOfNoKindAreRefused",    readerStereo4, true, "push button 'Refresh'", "call Component.GetExtents u 3", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "APathThatNamesNothingIsRefused",   readerStereo4, true, "/org/a11y/atspi/accessible/9999", "get Accessible.Name", "org.freedesktop.DBus.Error.UnknownObject", {}, "Stereo Mix 4" },
    { "APathWithALeadingZeroNamesNothing", readerStereo4, true, "/org/a11y/atspi/accessible/01", "call Accessible.GetRole", "org.freedesktop.DBus.Error.UnknownObject", {}, "Stereo Mix 4" },
    { "ALabelHasNoValue",                 readerStereo4, true, "label 'Device Connection:'", "set Value.CurrentValue d 1", "org.freedesktop.DBus.Error.Unknown", {}, "Stereo Mix 4" },
    // What GTK refuses, refused: the focus onto what the keyboard never reaches, a caret in text only read.
    { "TheFocusIsNotGivenToACaption",     readerStereo4, true, "label 'Device Connection:'", "call Component.GrabFocus", "false", {}, "Stereo Mix 4" },
    { "NorToTheVersion",                  readerStereo4, true, "label 'V1.2'", "call Component.GrabFocus", "false", {}, "Stereo Mix 4" },
    { "NorToTheInformation",              readerStereo4, true, information, "call Component.GrabFocus", "false", {}, "Stereo Mix 4" },
    { "NorToTheFrame",                    readerStereo4, true, "frame 'Tamrin Mirovel'", "call Component.GrabFocus", "false", {}, "Stereo Mix 4" },
    { "NorToThePanel",                    readerStereo4, true, "panel ''", "call Component.GrabFocus", "false", {}, "Stereo Mix 4" },
    { "AControlTakesTheFocus",            readerStereo4, true, "push button 'Refresh'", "call Component.GrabFocus", "true", {}, "Stereo Mix 4" },
    { "NoCaretInTheInformation",          readerStereo4, true, information, "call Text.SetCaretOffset i 5", "false", {}, "Stereo Mix 4" },
    { "NoSelectionInTheInformation",      readerStereo4, true, information, "call Text.AddSelection ii 0 4", "false", {}, "Stereo Mix 4" },
    { "NorASelectionSet",                 readerStereo4, true, information, "call Text.SetSelection iii 0 0 4", "false", {}, "Stereo Mix 4" },
    { "NoCaretInACaption",                readerStereo4, true, "label 'Device Connection:'", "call Text.SetCaretOffset i 1", "false", {}, "Stereo Mix 4" },

    // Arguments checked whole.
    { "APropertyAskedWithMoreIsRefused",  readerStereo4, true, "push button 'Refresh'", "call Properties.Get ssi org.a11y.atspi.Accessible Name 1", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "APropertyAskedWithLessIsRefused",  readerStereo4, true, "push button 'Refresh'", "call Properties.Get s org.a11y.atspi.Accessible", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "AllPropertiesAskedWithMoreAreRefused", readerStereo4, true, Atspi::rootPath, "call Properties.GetAll si org.a11y.atspi.Accessible 1", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "APropertyAskedRightIsAnswered",    readerStereo4, true, "push button 'Refresh'", "call Properties.Get ss org.a11y.atspi.Accessible Name", "Refresh", {}, "Stereo Mix 4" },
    { "TheLocaleOfNoCategoryIsRefused",   readerStereo4, true, Atspi::rootPath, "call Application.GetLocale u 99", "org.freedesktop.DBus.Error.InvalidArgs: The locale's category is 0 to 5, not 99", {}, "Stereo Mix 4" },
    { "TheLocaleWithoutItsCategoryIsRefused", readerStereo4, true, Atspi::rootPath, "call Application.GetLocale", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "TheLocaleOfMessages",              readerStereo4, true, Atspi::rootPath, "call Application.GetLocale u 0", "C.UTF-8", {}, "Stereo Mix 4" },
    { "AScrollOfNoKindIsRefused",         readerStereo4, true, "push button 'Refresh'", "call Component.ScrollTo u 99", "org.freedesktop.DBus.Error.InvalidArgs: The kind of scroll is 0 to 6, not 99", {}, "Stereo Mix 4" },
    { "AScrollIsNotDone",                 readerStereo4, true, "push button 'Refresh'", "call Component.ScrollTo u 6", "false", {}, "Stereo Mix 4" },
    { "AScrollToAPointOfNoCoordinatesIsRefused", readerStereo4, true, "push button 'Refresh'", "call Component.ScrollToPoint uii 3 0 0", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },

    // Hostile values on a slider: refused, nothing sent, nothing shown.
    { "InfinityIsRefused",                readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d inf", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "MinusInfinityIsRefused",           readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d -inf", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "AHugeValueIsRefused",              readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 1e308", "org.freedesktop.DBus.Error.InvalidArgs: The value is a number from 0 to 10, not ", {}, "Stereo Mix 4" },
    { "MinusZeroIsZero",                  readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d -0", "", { "B0 06 00" }, "Stereo Mix 0" },
    { "JustBelowAHalfGoesDown",           readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue d 10.4999", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "BetweenStepsBelowAHalfGoesDown",   readerSplit35, true, "slider 'Sensitivity Ch1 (dB)'", "set Value.CurrentValue d 6.4999", "", { "B0 63 01", "B0 62 0A", "B0 06 06" }, "Split 6 5" },
    { "AStringIsRefused",                 readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue s ten", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "AValueAsAnIntegerIsRefused",       readerStereo4, true, "slider 'Sensitivity (dB)'", "set Value.CurrentValue i 7", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4" },
    { "TheValueReadIsAlwaysANumberInRange", readerSplit35, true, "slider 'Sensitivity Ch2 (dB)'", "get Value.CurrentValue", "5", {}, "Split 3 5" },

    { "TheWindowCannotBeMoved",           readerStereo4, true, "frame 'Tamrin Mirovel'", "call Component.SetPosition iiu 0 0 0", "false", {}, "Stereo Mix 4" },
};
// clang-format on

using ScreenReaderRequests = CaseTable<ScreenReaderTest, ReaderCase>;

// Runs once for each row of the table: the panel is started in the row's state, one request is
// made, and then the reply, the port traffic and the widgets are compared separately. GoogleTest
// builds a new fixture for each run, so the bus, window and bridge are new as well, and a row that
// switches the mode or moves a slider leaves nothing behind for the next. Rows may therefore stand
// in any order.
TEST_P (ScreenReaderRequests, AnswerAsTheTableSays)
{
    // A reference to the parameter GoogleTest keeps for the length of the test, so the row is not
    // copied and its strings and events can be used down to the last comparison.
    auto& row = GetParam();
    // Has to come before anything is looked up or asked, because it creates the desktop and waits
    // until the bridge has joined the registry. It also throws away the events recorded while the
    // panel opened; otherwise the start-up messages would be counted as the request's and no row
    // with {} could pass.
    start (row.stored, row.amplifier);

    // Looked up for each run and not written into the table, since the rows name objects by role
    // and name. Only a name needs the tree; a row that gives a path gets the same text back, even
    // when no object has that path.
    auto objectPath = path (row.object);
    // An assertion that ends the test, because with no path there is nothing to send the request
    // to and the later comparisons would only add noise. The tree is read only when this fails, as
    // GoogleTest evaluates the streamed text on failure alone; it then shows which names the
    // objects really have, which is what a changed caption calls for.
    ASSERT_FALSE (objectPath.empty()) << "no " << row.object << " in:\n"
                                      << ::testing::PrintToString (desktop->readTree());

    // The reply comes back in two parts, a value and an error, and both are kept so that the
    // failure messages below can show the one that was not expected.
    auto answer = desktop->ask (objectPath, row.request);
    // Lets the message loop finish what the request left in its queue before the ports and widgets
    // are examined. Without this, an effect that arrives by message would be missed in a row that
    // expects it and, worse, would go unnoticed in a row that expects nothing.
    deliverPendingMessages();
    // Made a std::string so that the comparisons below are of the text; two const char pointers
    // would be compared by address.
    auto expected = std::string (row.answer);

    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the prefix. The error is then cut to the length the row gives, and a
    // row checks as much as it spells out: "...InvalidArgs" alone takes any message, while "...not
    // 11" pins the message down to the number. "...Error.Unknown" takes each error name that
    // begins that way. If the request succeeded after all, the error is empty, the comparison
    // fails, and the value that came back is printed.
    if (expected.rfind ("org.freedesktop.DBus.Error.", 0) == 0)
        EXPECT_EQ (answer.error.substr (0, expected.size()), expected) << answer.value;
    else
    {
        // Checked before the value so that a request refused by surprise reports its error by
        // name, and not merely an empty value. It does not stop the test, so the bytes and widgets
        // are still compared.
        EXPECT_EQ (answer.error, "");
        // The whole text counts, spaces included. For text with offsets the reply is the text, a
        // space, the start and the end: "application  5 17" has two spaces because the word keeps
        // the one after it, 12 characters from 5 to 17. Asked by word ends, the same word is "
        // application 4 16", with the space in front, again 12 characters.
        EXPECT_EQ (answer.value, expected);
    }

    // Order and repeats count as well as content: a click on the other mode must give the split
    // messages exactly twice. Taking the events here, after the message loop has run, includes
    // those sent late.
    EXPECT_EQ (ports.takeEvents(), row.heard);
    // Compared apart from the bytes, since either could be right without the other: a slider could
    // move and send nothing, or send a value it does not show. Setting 2.6 must give both "B0 06
    // 03" and "Stereo Mix 3".
    EXPECT_EQ (shown(), row.shown);
}

// Makes one test of each element in readerCases, so a new row needs no other change and no count
// to keep in step. The first argument is put in front of the suite's name, which lets a filter on
// AccessibilityBus run the whole table, and the last supplies the ending of each test's name in
// place of GoogleTest's default index.
INSTANTIATE_TEST_SUITE_P (AccessibilityBus,
                          ScreenReaderRequests,
                          ::testing::ValuesIn (readerCases),
                          ByRowName());

} // namespace

#endif
