#pragma once

#include "AtspiVocabulary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

/** The program's windows and controls as a screen reader meets them, read
    from the framework: its accessibility handlers (role, title, state,
    actions, value and text), its tree (a window's focus order), its focus,
    and where everything is on the screen.

    Each component shown gets a number, kept for as long as the component
    lives; 0 is the application itself. Nothing is cached: every question is
    answered from the components as they are now, and a number whose
    component has gone answers nothing.
*/
class AccessibleTree
{
public:
    using Id = int;

    static constexpr Id application = 0;
    static constexpr Id none = -1;

    explicit AccessibleTree (const juce::String& applicationName);
    ~AccessibleTree();

    //==============================================================================
    /** The component's number, given to it now if it has none. */
    Id idOf (juce::Component& component) const;

    /** The component of this number, or nullptr for the application, an
        unknown number or a component that has gone.
    */
    juce::Component* componentOf (Id id) const;

    /** True for the application and for the number of a component still there. */
    bool exists (Id id) const;

    /** Forgets the component at this address once it has gone (its handler
        is destroyed with it); its number, or none when it is still there or
        had none. Reads nothing at the address.
    */
    Id forget (const juce::Component* address);

    /** The component's accessibility handler, or nullptr (the application, a
        component gone, not on a window, or ignored by the framework).
    */
    juce::AccessibilityHandler* handlerOf (Id id) const;

    //==============================================================================
    /** The program's windows a reader sees: those shown on the desktop that
        the framework makes accessible.
    */
    std::vector<juce::Component*> getWindows() const;

    bool isWindow (Id id) const;

    /** The window this belongs to, or none. */
    Id windowOf (Id id) const;

    Id getParent (Id id) const;
    std::vector<Id> getChildren (Id id) const;

    /** Its place among its parent's children, or -1. */
    int getIndexInParent (Id id) const;

    /** Whether it is in the tree now: the application, a window shown, or a child of one. */
    bool isInTree (Id id) const;

    //==============================================================================
    juce::String getName (Id id) const;
    juce::String getDescription (Id id) const;
    juce::String getHelp (Id id) const;
    Atspi::Role getRole (Id id) const;
    Atspi::StateSet getStates (Id id) const;

    /** Whether the keyboard can take it there. */
    bool isFocusable (Id id) const;

    /** Whether it takes what it is asked to do now: enabled, doing something,
        and not behind a modal component.
    */
    bool acceptsInput (Id id) const;

    struct Relation
    {
        Atspi::Relation type;
        std::vector<Id> targets;
    };

    std::vector<Relation> getRelations (Id id) const;

    /** What a toolkit says of its objects: that it made them, and what kind of window a window is. */
    juce::StringPairArray getAttributes (Id id) const;

    /** The AT-SPI interfaces it answers, Accessible first. */
    juce::StringArray getInterfaces (Id id) const;

    /** The object with the focus, or none. */
    Id getFocus() const;

    /** The window the user works in: it holds the keyboard focus. */
    bool isActive (Id window) const;

    //==============================================================================
    /** What it can be asked to do, the default first. */
    std::vector<juce::AccessibilityActionType> getActions (Id id) const;

    /** A value with a range (a slider's), or nullptr. */
    juce::AccessibilityValueInterface* getRangedValue (Id id) const;

    /** Its text: the framework's text interface where it has one, else the
        text a list or a label shows, read only; nullptr for none.
    */
    juce::AccessibilityTextInterface* getText (Id id) const;

    /** Where a cell of a table or a list is in it. */
    struct Cell
    {
        Id table;
        int row, column, rowSpan, columnSpan;
    };

    /** Where it is in its table, for an object with the framework's cell interface. */
    std::optional<Cell> getCell (Id id) const;

    //==============================================================================
    /** Coordinates as AT-SPI counts them, in the screen's pixels. */
    enum class Coordinates
    {
        screen = 0,
        window = 1,
        parent = 2
    };

    /** Where it is, in pixels of the screen; empty for the application or a
        component gone.
    */
    juce::Rectangle<int> getExtents (Id id, Coordinates coordinates) const;

    /** An area of the screen in the framework's coordinates, in pixels
        around the window this belongs to.
    */
    juce::Rectangle<int> toPixels (Id id, juce::Rectangle<int> screenArea) const;

    /** A point in pixels, counted as given, in the framework's coordinates of the screen. */
    std::optional<juce::Point<int>> toScreenPoint (Id id, juce::Point<int> pixels, Coordinates coordinates) const;

    /** The deepest object at a point in pixels of the screen within this one, or none. */
    Id getObjectAt (Id id, juce::Point<int> pixelsOnScreen) const;

    const juce::String& getApplicationName() const noexcept { return applicationName; }

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        const juce::Component* address;
    };

    /** The window an object is in: where it is in pixels, and how many pixels a unit of it takes. */
    struct Placement
    {
        juce::Component* component;
        juce::Component* window;
        juce::Point<int> origin;
        float scale = 1.0f;
    };

    /** Nothing for a component gone, or one whose window is not on the screen. */
    std::optional<Placement> placementOf (Id id) const;

    juce::Rectangle<int> getPixelsOnScreen (Id id) const;

    /** Where the coordinates count from, in pixels of the screen. */
    juce::Point<int> originOf (Id id, Coordinates coordinates) const;

    class ShownText;

    juce::String applicationName;
    mutable std::map<Id, std::unique_ptr<ShownText>> shownTexts;
    // Giving a component its number is bookkeeping, done by any question that meets it.
    mutable std::map<Id, Entry> entries;
    mutable std::map<const juce::Component*, Id> ids;
    mutable Id lastId = application;

    JUCE_DECLARE_NON_COPYABLE (AccessibleTree)
};
