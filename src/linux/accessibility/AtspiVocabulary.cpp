/*
 * Turns the bus's numbered states and roles into the words AT-SPI2 has for them, and the
 * framework's roles into AT-SPI2 ones. Each function is a plain switch that keeps no state, so
 * calls can come in any order. The names are string literals: the pointers stay valid for the
 * whole run and must not be freed. A component's role becomes a name in two steps, roleFor first
 * and then nameOf on its result.
 */
#include "AtspiVocabulary.h"

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// State grows. The result is never null.
const char* Atspi::nameOf (State state)
{
    switch (state)
    {
        case State::active:
            return "active";
        case State::checked:
            return "checked";
        case State::collapsed:
            return "collapsed";
        case State::defunct:
            return "defunct";
        case State::editable:
            return "editable";
        case State::enabled:
            return "enabled";
        case State::expandable:
            return "expandable";
        case State::expanded:
            return "expanded";
        case State::focusable:
            return "focusable";
        case State::focused:
            return "focused";
        // Names of several words take hyphens here, where role names take spaces. Events carry the
        // name as text, so the spelling is part of the protocol.
        case State::hasTooltip:
            return "has-tooltip";
        case State::horizontal:
            return "horizontal";
        case State::iconified:
            return "iconified";
        case State::modal:
            return "modal";
        case State::multiLine:
            return "multi-line";
        case State::multiSelectable:
            return "multiselectable";
        case State::resizable:
            return "resizable";
        case State::selectable:
            return "selectable";
        case State::selected:
            return "selected";
        case State::sensitive:
            return "sensitive";
        case State::showing:
            return "showing";
        case State::singleLine:
            return "single-line";
        case State::vertical:
            return "vertical";
        case State::visible:
            return "visible";
        case State::checkable:
            return "checkable";
        case State::hasPopup:
            return "has-popup";
        case State::readOnly:
            return "read-only";
        // The end marker (44, one past readOnly at 43) is no state itself. Listing it keeps the
        // switch complete, and it falls through to the empty name.
        case State::lastDefined:
            break;
    }

    // Also reached by a number cast to State that has no enumerator, such as 2.
    return "";
}

// The argument's enum type picks the overload, which matters because the numbers overlap: 7 is
// checkBox as a role but editable as a state.
const char* Atspi::nameOf (Role role)
{
    switch (role)
    {
        case Role::invalid:
            return "invalid";
        case Role::checkBox:
            return "check box";
        case Role::columnHeader:
            return "column header";
        case Role::comboBox:
            return "combo box";
        case Role::dialog:
            return "dialog";
        case Role::frame:
            return "frame";
        case Role::image:
            return "image";
        case Role::label:
            return "label";
        case Role::list:
            return "list";
        case Role::listItem:
            return "list item";
        case Role::menu:
            return "menu";
        case Role::menuBar:
            return "menu bar";
        case Role::menuItem:
            return "menu item";
        case Role::panel:
            return "panel";
        case Role::progressBar:
            return "progress bar";
        case Role::pushButton:
            return "push button";
        case Role::radioButton:
            return "radio button";
        case Role::scrollBar:
            return "scroll bar";
        case Role::slider:
            return "slider";
        case Role::table:
            return "table";
        case Role::tableCell:
            return "table cell";
        case Role::tableColumnHeader:
            return "table column header";
        case Role::text:
            return "text";
        case Role::toggleButton:
            return "toggle button";
        case Role::toolTip:
            return "tool tip";
        case Role::tree:
            return "tree";
        case Role::unknown:
            return "unknown";
        case Role::window:
            return "window";
        case Role::application:
            return "application";
        case Role::entry:
            return "entry";
        case Role::link:
            return "link";
        case Role::tableRow:
            return "table row";
        case Role::treeItem:
            return "tree item";
        case Role::grouping:
            return "grouping";
        // The name is the single word AT-SPI2 uses; the enumerator cannot match it, as static is a
        // C++ keyword.
        case Role::staticText:
            return "static";
    }

    // A number without an enumerator, such as 1, gets the same name as Role::unknown (67), so the
    // name alone cannot tell the two apart.
    return "unknown";
}

// Role::checkBox, Role::text and Role::application never come out of here: a caller that wants one
// of them must choose it by something other than the framework's role.
Atspi::Role Atspi::roleFor (juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;

    switch (role)
    {
        case R::button:
            return Role::pushButton;
        case R::toggleButton:
            return Role::toggleButton;
        case R::radioButton:
            return Role::radioButton;
        case R::comboBox:
            return Role::comboBox;
        case R::image:
            return Role::image;
        case R::slider:
            return Role::slider;
        case R::label:
            return Role::label;
        case R::staticText:
            return Role::staticText;
        case R::editableText:
            return Role::entry;
        case R::menuItem:
            return Role::menuItem;
        case R::menuBar:
            return Role::menuBar;
        case R::popupMenu:
            return Role::menu;
        case R::table:
            return Role::table;
        // The header as a whole becomes tableColumnHeader (57), a single column columnHeader (10);
        // the two are easily swapped.
        case R::tableHeader:
            return Role::tableColumnHeader;
        case R::column:
            return Role::columnHeader;
        case R::row:
            return Role::tableRow;
        case R::cell:
            return Role::tableCell;
        case R::hyperlink:
            return Role::link;
        case R::list:
            return Role::list;
        case R::listItem:
            return Role::listItem;
        case R::tree:
            return Role::tree;
        case R::treeItem:
            return Role::treeItem;
        case R::progressBar:
            return Role::progressBar;
        case R::group:
            return Role::grouping;
        case R::dialogWindow:
            return Role::dialog;
        // AT-SPI2 calls a top-level window with a title bar and border a frame. Its window role is
        // for one without them, hence the splash screen's below.
        case R::window:
            return Role::frame;
        case R::scrollBar:
            return Role::scrollBar;
        case R::tooltip:
            return Role::toolTip;
        case R::splashScreen:
            return Role::window;
        // A component of no kind of its own holds others: a panel.
        case R::unspecified:
            return Role::panel;
        // Only the role is looked at, so an item that FrameworkTree::isUnchoosableItem keeps in
        // the tree comes out invalid here too.
        case R::ignored:
            return Role::invalid;
    }

    // For a value outside the cases above; it stays distinct from invalid, which stands for
    // ignored.
    return Role::unknown;
}
