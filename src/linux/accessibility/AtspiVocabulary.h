#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The words of the accessibility bus: the numbers AT-SPI2 gives roles,
    states and relations (its atspi-constants.h), their names, and the
    framework's roles in those terms.
*/
namespace Atspi
{
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* objectPrefix = "/org/a11y/atspi/accessible";
constexpr const char* nullPath = "/org/a11y/atspi/null";
constexpr const char* cachePath = "/org/a11y/atspi/cache";

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* applicationInterface = "org.a11y.atspi.Application";
constexpr const char* componentInterface = "org.a11y.atspi.Component";
constexpr const char* actionInterface = "org.a11y.atspi.Action";
constexpr const char* valueInterface = "org.a11y.atspi.Value";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* tableCellInterface = "org.a11y.atspi.TableCell";
constexpr const char* collectionInterface = "org.a11y.atspi.Collection";
constexpr const char* cacheInterface = "org.a11y.atspi.Cache";
constexpr const char* objectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* windowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* focusEvents = "org.a11y.atspi.Event.Focus";

enum class Role : uint32_t
{
    invalid = 0,
    checkBox = 7,
    columnHeader = 10,
    comboBox = 11,
    dialog = 16,
    frame = 23,
    image = 27,
    label = 29,
    list = 31,
    listItem = 32,
    menu = 33,
    menuBar = 34,
    menuItem = 35,
    panel = 39,
    progressBar = 42,
    pushButton = 43,
    radioButton = 44,
    scrollBar = 48,
    slider = 51,
    table = 55,
    tableCell = 56,
    tableColumnHeader = 57,
    text = 61,
    toggleButton = 62,
    toolTip = 64,
    tree = 65,
    unknown = 67,
    window = 69,
    application = 75,
    entry = 79,
    link = 88,
    tableRow = 90,
    treeItem = 91,
    grouping = 99,
    staticText = 116
};

enum class State : uint32_t
{
    active = 1,
    checked = 4,
    collapsed = 5,
    defunct = 6,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    hasTooltip = 13,
    horizontal = 14,
    iconified = 15,
    modal = 16,
    multiLine = 17,
    multiSelectable = 18,
    resizable = 21,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    singleLine = 26,
    vertical = 29,
    visible = 30,
    checkable = 41,
    hasPopup = 42,
    readOnly = 43,
    lastDefined = 44
};

enum class Relation : uint32_t
{
    labelFor = 1,
    labelledBy = 2,
    memberOf = 5
};

/** A set of states, as GetState gives it: bit n of the 64 for state n. */
using StateSet = uint64_t;

constexpr StateSet bit (State s) { return StateSet (1) << (uint32_t) s; }

/** The name events give a state ("focused", "checked"). */
const char* nameOf (State state);

/** The role's name in English ("push button"), as GetRoleName gives it. */
const char* nameOf (Role role);

/** The framework's role in AT-SPI's terms. */
Role roleFor (juce::AccessibilityRole role);
} // namespace Atspi
