// org.a11y.atspi.Text, for an object with the framework's text interface:
// its characters, counted as the framework counts them (one for each
// Unicode character), by character, word, sentence and line; where they are
// on the screen; the caret and the selection.

#include "AtspiCalls.h"
#include "TextAttributes.h"

#include <vector>

namespace
{
using namespace AtspiCalls;
using Coordinates = AccessibleTree::Coordinates;

/** How AT-SPI cuts text: GetStringAtOffset's granularities. */
enum class Unit
{
    // The numbers are those sent by readers: getStringAtOffset casts its argument straight to this
    // type, so they must not be renumbered.
    character = 0,
    word = 1,
    sentence = 2,
    line = 3,
    // The highest value, against which getStringAtOffset checks its argument; a unit added after
    // it would have to take over that place.
    paragraph = 4
};

// A line break counts as space too, so the spaces after a word may run on into the next line.
bool isSpace (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); }
// The mark alone is not enough: pieceAt also wants space after it, so "3.5" is not cut.
bool endsSentence (juce::juce_wchar c) { return c == '.' || c == '!' || c == '?'; }

/** Which end of its pieces a boundary counts from: a word or a line from
    where it starts (with the spaces or the line break after it) or from the
    end of the one before (with those before it).
*/
enum class Edge
{
    // Cuts "one two" into "one " and "two".
    start,
    // Cuts "one two" into "one" and " two".
    end
};

/** Where each drawn line starts, as the text is laid out now: a line break,
    or a character drawn lower than the one before it where the text wraps.
*/
std::vector<int> drawnLineStarts (juce::AccessibilityTextInterface& text, const juce::String& shown)
{
    // There is a line at 0 even in an empty text, so the list is never empty, which lineAt relies
    // on.
    std::vector<int> starts { 0 };
    // The top of the character measured last on the current line; without a value, none has been
    // measured there yet.
    std::optional<int> lineTop;

    for (int i = 0; i < shown.length(); ++i)
    {
        // The break belongs to the line it ends: "ab\ncd" gives the starts 0 and 3. Forgetting the
        // top keeps the first character of the new line from being taken for a wrap as well.
        if (i > 0 && shown[i - 1] == '\n')
        {
            starts.push_back (i);
            lineTop.reset();
        }

        if (shown[i] == '\n')
            continue;

        auto area = text.getTextBounds ({ i, i + 1 }).getBounds();

        // A character without an area says nothing about where its line is, so it neither starts a
        // line nor changes the top.
        if (area.isEmpty())
            continue;

        // y grows downwards, so a larger top means a lower line. If "world" in "hello world" is
        // drawn below "hello", the starts are 0 and 6.
        if (lineTop.has_value() && area.getY() > *lineTop && starts.back() != i)
            starts.push_back (i);

        lineTop = area.getY();
    }

    return starts;
}

/** The drawn line that holds the offset: from its start to the next one's,
    or from the end of the line before (its line break excluded) to its own end.
*/
juce::Range<int> lineAt (const std::vector<int>& starts, const juce::String& text, int offset, Edge edge)
{
    auto length = text.length();
    offset = juce::jlimit (0, length, offset);

    // Where a line ends without its break. In "ab\ncd" the first line ends at 2, not at 3; at a
    // mere wrap there is no break to leave out, so the line ends where the next starts.
    auto endOf = [&] (size_t line)
    {
        if (line + 1 >= starts.size())
            return length;

        auto next = starts[line + 1];
        return next > 0 && text[next - 1] == '\n' ? next - 1 : next;
    };

    size_t line = 0;

    // Counted from the start, the line runs up to the next start, its break included: offset 1 in
    // "ab\ncd" gives 0 to 3.
    if (edge == Edge::start)
    {
        while (line + 1 < starts.size() && starts[line + 1] <= offset)
            ++line;

        return { starts[line], line + 1 < starts.size() ? starts[line + 1] : length };
    }

    // Here an offset standing on the end of a line already belongs to the next: in "ab\ncd" offset
    // 1 gives 0 to 2, and offset 2 gives 2 to 5, the break coming first.
    while (line + 1 < starts.size() && endOf (line) <= offset)
        ++line;

    return { line == 0 ? 0 : endOf (line - 1), endOf (line) };
}

/** Where the piece of text that holds the offset starts and ends, lines
    as the text's own line breaks have them.
*/
juce::Range<int> pieceAt (const juce::String& text, int offset, Unit unit, Edge edge = Edge::start)
{
    auto length = text.length();
    // An offset equal to the length is allowed, as the caret may stand after the last character.
    offset = juce::jlimit (0, length, offset);

    // At the end of the text this is an empty range, as there is no character there.
    if (unit == Unit::character)
        return { offset, juce::jmin (length, offset + 1) };

    if (unit == Unit::word && edge == Edge::end)
    {
        // From the end of the word before, the spaces before it included.
        auto endsWord = [&text, length] (int i)
        { return i > 0 && ! isSpace (text[i - 1]) && (i == length || isSpace (text[i])); };

        // In "one two" offset 4 walks back to 3, where "one" ends, and then on to 7, giving "
        // two". Offset 2 finds no end before it and gives 0 to 3.
        auto start = offset;

        while (start > 0 && ! endsWord (start))
            --start;

        // Begins one further on, since start itself may be the end of a word and would stop the
        // search at once.
        auto end = start + 1;

        while (end < length && ! endsWord (end))
            ++end;

        // With start at the end of the text, end is one past it and has to be brought back.
        return { start, juce::jmin (length, end) };
    }

    // Both are cut at the text's own line breaks here. The callers below take lines as drawn from
    // lineAt instead, so it is paragraphs that come this way.
    if (unit == Unit::line || unit == Unit::paragraph)
    {
        auto start = offset;

        while (start > 0 && text[start - 1] != '\n')
            --start;

        auto end = offset;

        while (end < length && text[end] != '\n')
            ++end;

        // The break is included; the last paragraph may have none, hence the limit.
        return { start, juce::jmin (length, end + 1) };
    }

    if (unit == Unit::word)
    {
        // A word with the spaces after it, as readers step through words.
        auto start = offset;

        // Stops at a character that is no space but follows one. An offset on the spaces after a
        // word thus walks back to that word: in "one  two" offset 3 gives 0 to 5.
        while (start > 0 && ! (isSpace (text[start - 1]) && ! isSpace (text[start])))
            --start;

        auto end = offset;

        // Goes over the rest of the word first and then over the spaces; from an offset already on
        // a space, this first loop does nothing.
        while (end < length && ! isSpace (text[end]))
            ++end;

        while (end < length && isSpace (text[end]))
            ++end;

        return { start, end };
    }

    // A sentence starts a text, a line, or after a full stop and spaces; it
    // runs to the next one, the spaces after it included.
    auto startsSentence = [&text] (int i)
    {
        // Tested before the check for spaces, so a line that begins with spaces still starts a
        // sentence at its first character.
        if (i <= 0 || text[i - 1] == '\n')
            return true;

        if (isSpace (text[i]))
            return false;

        auto before = i - 1;

        // Stops at a line break, which is no sentence mark: the sentence then began right after
        // the break, not at the first word behind the spaces.
        while (before > 0 && isSpace (text[before]) && text[before] != '\n')
            --before;

        // The first condition asks for at least one space after the mark. In "Hi. Yes" the Y at 4
        // passes, with the full stop found at 2; the 5 in "3.5" does not.
        return before < i - 1 && endsSentence (text[before]);
    };

    auto start = offset;

    while (start > 0 && ! startsSentence (start))
        --start;

    // Starts past the offset, which may itself be the start of the sentence and would end it with
    // nothing in it. Offset 0 in "Hi. Yes" gives 0 to 4.
    auto end = juce::jmin (length, offset + 1);

    while (end < length && ! startsSentence (end))
        ++end;

    return { start, end };
}

/** AT-SPI's older boundary types: 0 character, 1 and 2 word, 3 and 4 sentence, 5 and 6 line; the even ones count from the end. */
Edge edgeOfBoundary (uint32_t boundary) { return boundary == 2 || boundary == 4 || boundary == 6 ? Edge::end : Edge::start; }

// Two boundary types share each unit but the character; edgeOfBoundary tells the two apart. Type
// 2, for example, is a word counted from the end.
std::optional<Unit> unitOfBoundary (uint32_t boundary)
{
    switch (boundary)
    {
        case 0:
            return Unit::character;
        case 1:
        case 2:
            return Unit::word;
        case 3:
        case 4:
            return Unit::sentence;
        case 5:
        case 6:
            return Unit::line;
        // No value makes getTextNear answer with an error rather than guess a unit.
        default:
            return {};
    }
}

// Holds a reference to the control's text interface, so it is meant for the length of one call and
// must not be kept.
struct TextTarget
{
    Target target;
    juce::AccessibilityTextInterface& text;
};

// The entry of the methods below: a result means that the object exists and has text, so they use
// the reference without further checks.
std::optional<TextTarget> textOf (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    if (auto target = targetOf (call, userdata, error))
        if (auto* text = target->tree.getText (target->id))
            return TextTarget { *target, *text };

    // Leaves the error of targetOf in place where the object itself has gone.
    if (! sd_bus_error_is_set (error))
        sd_bus_error_setf (error, SD_BUS_ERROR_UNKNOWN_OBJECT, "%s has no text any more", sd_bus_message_get_path (call));

    return {};
}

// Protected text, such as a password, is replaced by as many asterisks as it has characters, so
// offsets and counts still agree. The methods that send characters all take them from here;
// calling getAllText directly would give the text away.
juce::String allText (juce::AccessibilityTextInterface& text)
{
    return text.isDisplayingProtectedText() ? juce::String::repeatedString ("*", text.getTotalNumCharacters()) : text.getAllText();
}

// The end is exclusive. An empty default range gives an empty string with 0 and 0, the answer to
// an offset outside the text.
int replyWithPiece (sd_bus_message* call, const juce::String& text, juce::Range<int> piece)
{
    return sd_bus_reply_method_return (call, "sii", text.substring (piece.getStart(), piece.getEnd()).toRawUTF8(), (int32_t) piece.getStart(), (int32_t) piece.getEnd());
}

/** Where a range of characters is, in pixels counted as asked. */
juce::Rectangle<int> extentsOf (const TextTarget& t, juce::Range<int> range, Coordinates coordinates)
{
    auto& tree = t.target.tree;
    auto id = t.target.id;
    auto area = tree.toPixels (id, t.text.getTextBounds (range).getBounds());

    // An empty area is returned as it is, as moving it would give a place to something that has
    // none.
    if (area.isEmpty())
        return area;

    // Takes off the object's position on the screen and adds its position in the coordinates asked
    // for. With the object at 100, 50 on the screen and at 20, 10 in its window, a character at
    // 130, 60 comes out at 50, 20. For screen coordinates the two cancel out.
    return area - tree.getExtents (id, Coordinates::screen).getPosition() + tree.getExtents (id, coordinates).getPosition();
}

int noSuchCoordinates (sd_bus_error* error, uint32_t type)
{
    return invalidArgs (error, "Coordinates are 0 to 2, not " + juce::String (type));
}

int replyWithArea (sd_bus_message* call, juce::Rectangle<int> area)
{
    return sd_bus_reply_method_return (call, "iiii", area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

//==============================================================================
int getCharacterCount (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    // Properties come with a path and no call, so textOf cannot be used here.
    if (auto target = targetOf (path, userdata, error))
        if (auto* text = target->tree.getText (target->id))
            return sd_bus_message_append (reply, "i", (int32_t) text->getTotalNumCharacters());

    return -EINVAL;
}

int getCaretOffset (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    if (auto target = targetOf (path, userdata, error))
        if (auto* text = target->tree.getText (target->id))
            return sd_bus_message_append (reply, "i", (int32_t) text->getTextInsertionOffset());

    return -EINVAL;
}

int getText (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t start = 0, end = 0;

    if (! t || sd_bus_message_read (call, "ii", &start, &end) < 0)
        return -EINVAL;

    auto text = allText (t->text);

    // -1 is the end.
    if (end < 0 || end > text.length())
        end = text.length();

    // The end is settled first, as it bounds the start. In a text of five characters, 2 and -1
    // give 2 to 5, while 4 and 2 give an empty string.
    start = juce::jlimit (0, end, (int) start);
    return sd_bus_reply_method_return (call, "s", text.substring (start, end).toRawUTF8());
}

int getStringAtOffset (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;
    uint32_t granularity = 0;

    if (! t || sd_bus_message_read (call, "iu", &offset, &granularity) < 0)
        return -EINVAL;

    // Has to come before the casts below, which would otherwise make a Unit out of any number.
    if (granularity > (uint32_t) Unit::paragraph)
        return invalidArgs (error, "The granularity is 0 to 4, not " + juce::String (granularity));

    auto text = allText (t->text);

    // The offset just after the last character is still valid, as the caret can stand there.
    if (offset < 0 || offset > text.length())
        return replyWithPiece (call, text, {});

    // Lines are those on the screen, which needs the layout, so they cannot come from pieceAt,
    // which sees just the characters.
    if (granularity == (uint32_t) Unit::line)
        return replyWithPiece (call, text, lineAt (drawnLineStarts (t->text, text), text, offset, Edge::start));

    return replyWithPiece (call, text, pieceAt (text, offset, (Unit) granularity));
}

/** GetTextBefore/At/AfterOffset: the piece before the one at the offset, that one, or the next. */
int getTextNear (sd_bus_message* call, void* userdata, sd_bus_error* error, int direction)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;
    uint32_t boundary = 0;

    if (! t || sd_bus_message_read (call, "iu", &offset, &boundary) < 0)
        return -EINVAL;

    // The boundary is split in two: the unit, and the edge from which its pieces are counted.
    auto unit = unitOfBoundary (boundary);

    if (! unit)
        return invalidArgs (error, "The boundary is 0 to 6, not " + juce::String (boundary));

    auto text = allText (t->text);

    if (offset < 0 || offset > text.length())
        return replyWithPiece (call, text, {});

    auto edge = edgeOfBoundary (boundary);
    // Held in a std::function so that the drawn lines can take its place below, and the steps
    // after that need not know which one they use.
    std::function<juce::Range<int> (int)> at = [&] (int o)
    { return pieceAt (text, o, *unit, edge); };

    // The starts are worked out once and kept in the lambda, as finding them measures the text
    // character by character and at may be called twice.
    if (*unit == Unit::line)
        at = [&, starts = drawnLineStarts (t->text, text)] (int o)
        { return lineAt (starts, text, o, edge); };

    auto piece = at (offset);

    // The neighbour is found from an offset just outside the piece. In "one two" with boundary 1,
    // offset 5 lies in 4 to 7, so the piece before holds offset 3 and is "one ". With nothing
    // before, the answer is empty at 0; with nothing after, empty at the end of the text.
    if (direction < 0)
        piece = piece.getStart() > 0 ? at (piece.getStart() - 1) : juce::Range<int>();
    else if (direction > 0)
        piece = piece.getEnd() < text.length() ? at (piece.getEnd()) : juce::Range<int> (text.length(), text.length());

    return replyWithPiece (call, text, piece);
}

// These three differ in the direction alone: -1 for the piece before, 0 for the one at the offset,
// 1 for the next.
int getTextBeforeOffset (sd_bus_message* call, void* userdata, sd_bus_error* error) { return getTextNear (call, userdata, error, -1); }
int getTextAtOffset (sd_bus_message* call, void* userdata, sd_bus_error* error) { return getTextNear (call, userdata, error, 0); }
int getTextAfterOffset (sd_bus_message* call, void* userdata, sd_bus_error* error) { return getTextNear (call, userdata, error, 1); }

int getCharacterAtOffset (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;

    if (! t || sd_bus_message_read (call, "i", &offset) < 0)
        return -EINVAL;

    auto text = allText (t->text);
    // The number of the Unicode character, or 0 where there is none, including right after the
    // last. Protected text gives the asterisk here too.
    auto character = offset >= 0 && offset < text.length() ? (int32_t) text[offset] : 0;
    return sd_bus_reply_method_return (call, "i", character);
}

int getCharacterExtents (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;
    uint32_t type = 0;

    if (! t || sd_bus_message_read (call, "iu", &offset, &type) < 0)
        return -EINVAL;

    auto coordinates = coordinatesOf (type);

    if (! coordinates)
        return noSuchCoordinates (error, type);

    // Unlike the caret, a character needs an offset below the count; any other gets an empty area
    // and no error.
    return replyWithArea (call, offset >= 0 && offset < t->text.getTotalNumCharacters() ? extentsOf (*t, { offset, offset + 1 }, *coordinates) : juce::Rectangle<int>());
}

int getRangeExtents (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t start = 0, end = 0;
    uint32_t type = 0;

    if (! t || sd_bus_message_read (call, "iiu", &start, &end, &type) < 0)
        return -EINVAL;

    auto coordinates = coordinatesOf (type);

    if (! coordinates)
        return noSuchCoordinates (error, type);

    auto length = t->text.getTotalNumCharacters();
    // Both ends are brought into the text, and juce::Range makes an end before its start equal to
    // it. A reversed range is thus empty and gets an empty area, as does one wholly past the end.
    auto range = juce::Range<int> (juce::jlimit (0, length, (int) start), juce::jlimit (0, length, (int) end));
    return replyWithArea (call, range.isEmpty() ? juce::Rectangle<int>() : extentsOf (*t, range, *coordinates));
}

int getOffsetAtPoint (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t x = 0, y = 0;
    uint32_t type = 0;

    if (! t || sd_bus_message_read (call, "iiu", &x, &y, &type) < 0)
        return -EINVAL;

    auto coordinates = coordinatesOf (type);

    if (! coordinates)
        return noSuchCoordinates (error, type);

    auto& tree = t->target.tree;
    auto id = t->target.id;
    auto point = tree.toScreenPoint (id, { x, y }, *coordinates);
    auto* component = tree.componentOf (id);

    // A point outside the component answers -1. Without this check, the text interface would be
    // asked about a point that isn't on the control.
    if (! point || component == nullptr || ! component->getScreenBounds().contains (*point))
        return sd_bus_reply_method_return (call, "i", (int32_t) -1);

    return sd_bus_reply_method_return (call, "i", (int32_t) t->text.getOffsetAtPoint (*point));
}

// The framework has one selection, so the count is 0 or 1, and 0 is the one number the selection
// methods accept.
int getSelectionCount (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    return t ? sd_bus_reply_method_return (call, "i", (int32_t) (t->text.getSelection().isEmpty() ? 0 : 1)) : -EINVAL;
}

int getSelection (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t number = 0;

    if (! t || sd_bus_message_read (call, "i", &number) < 0)
        return -EINVAL;

    auto selection = t->text.getSelection();

    // A wrong number and an empty selection get the same error, as in both cases the selection
    // asked for does not exist.
    if (number != 0 || selection.isEmpty())
        return invalidArgs (error, "No selection " + juce::String (number));

    return sd_bus_reply_method_return (call, "ii", (int32_t) selection.getStart(), (int32_t) selection.getEnd());
}

/** Selects a range of the text, or puts the caret at an offset, as the keyboard could. */
int select (sd_bus_message* call, const TextTarget& t, int start, int end)
{
    auto length = t.text.getTotalNumCharacters();

    // Text only read has no caret to move and nothing to select, as a label's.
    if (t.text.isReadOnly() || ! t.target.tree.acceptsInput (t.target.id))
        return sd_bus_reply_method_return (call, "b", 0);

    // An empty range is allowed and is how the caret is placed. In a text of five characters, 5
    // and 5 puts it at the end, while 5 and 6 is refused with false; nothing is clamped.
    if (start < 0 || end < start || end > length)
        return sd_bus_reply_method_return (call, "b", 0);

    t.text.setSelection ({ start, end });
    return sd_bus_reply_method_return (call, "b", 1);
}

int addSelection (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t start = 0, end = 0;

    if (! t || sd_bus_message_read (call, "ii", &start, &end) < 0)
        return -EINVAL;

    // One selection at most.
    if (! t->text.getSelection().isEmpty())
        return sd_bus_reply_method_return (call, "b", 0);

    return select (call, *t, start, end);
}

int setSelection (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t number = 0, start = 0, end = 0;

    if (! t || sd_bus_message_read (call, "iii", &number, &start, &end) < 0)
        return -EINVAL;

    // Replaces what is selected, where addSelection refuses if there is a selection already.
    return number == 0 ? select (call, *t, start, end) : sd_bus_reply_method_return (call, "b", 0);
}

int removeSelection (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t number = 0;

    if (! t || sd_bus_message_read (call, "i", &number) < 0)
        return -EINVAL;

    if (number != 0 || t->text.getSelection().isEmpty())
        return sd_bus_reply_method_return (call, "b", 0);

    // The selection is collapsed onto the caret, so the text stays and the caret doesn't move. It
    // goes through select, so text that is read-only answers false.
    auto caret = t->text.getTextInsertionOffset();
    return select (call, *t, caret, caret);
}

int setCaretOffset (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;

    if (! t || sd_bus_message_read (call, "i", &offset) < 0)
        return -EINVAL;

    // A caret is an empty selection at the offset, with the same refusals as for a range.
    return select (call, *t, offset, offset);
}

juce::StringPairArray defaultAttributesOf (const TextTarget& t)
{
    // Without a component there is no look to describe, and the attributes are empty.
    if (auto* component = t.target.tree.componentOf (t.target.id))
        return TextAttributes::of (*component);

    return {};
}

/** What sets the one run of the text apart from the defaults: its direction, as its toolkit's text says. */
juce::StringPairArray runAttributes()
{
    juce::StringPairArray run;
    run.set ("direction", "ltr");
    return run;
}

/** The text is drawn in one style: one run, all of it, at any offset within. */
int replyWithRun (sd_bus_message* call, const TextTarget& t, int offset, bool withDefaults)
{
    auto length = t.text.getTotalNumCharacters();

    // The first 0 is the number of dictionary entries, the other two are the start and end of the
    // run.
    if (offset < 0 || offset > length)
        return sd_bus_reply_method_return (call, "a{ss}ii", 0, 0, 0);

    auto attributes = withDefaults ? defaultAttributesOf (t) : juce::StringPairArray();
    // Added after the defaults, so the run's own value wins where both have the same name.
    attributes.addArray (runAttributes());

    return reply (call, [&] (sd_bus_message* m)
                  {
                      appendAttributes (m, attributes);
                      // The run covers the whole text, so a reader stepping from run to run is
                      // done after one.
                      sd_bus_message_append (m, "ii", 0, (int32_t) length); });
}

int getAttributes (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;

    if (! t || sd_bus_message_read (call, "i", &offset) < 0)
        return -EINVAL;

    return replyWithRun (call, *t, offset, false);
}

int getAttributeRun (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;
    // An int and not a bool, as sd-bus writes an int for a "b".
    int withDefaults = 0;

    if (! t || sd_bus_message_read (call, "ib", &offset, &withDefaults) < 0)
        return -EINVAL;

    return replyWithRun (call, *t, offset, withDefaults != 0);
}

int getAttributeValue (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    int32_t offset = 0;
    const char* name = nullptr;

    if (! t || sd_bus_message_read (call, "is", &offset, &name) < 0)
        return -EINVAL;

    // Looks among the defaults and the run's own together, as getAttributeRun does when asked for
    // the defaults too. A name that neither has gives an empty string, the same as an offset
    // outside the text.
    auto attributes = defaultAttributesOf (*t);
    attributes.addArray (runAttributes());
    auto inText = offset >= 0 && offset <= t->text.getTotalNumCharacters();
    return sd_bus_reply_method_return (call, "s", inText ? attributes[juce::String::fromUTF8 (name)].toRawUTF8() : "");
}

// Serves both GetDefaultAttributes and GetDefaultAttributeSet, whose signatures are the same.
int getDefaultAttributes (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);

    if (! t)
        return -EINVAL;

    auto attributes = defaultAttributesOf (*t);
    return reply (call, [&] (sd_bus_message* m)
                  { appendAttributes (m, attributes); });
}

// Answers with an empty array whatever area is asked for and doesn't read the arguments; the
// object must still exist and have text.
int getBoundedRanges (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto t = textOf (call, userdata, error);
    return t ? sd_bus_reply_method_return (call, "a(iisv)", 0) : -EINVAL;
}

// Nothing of ours scrolls.
int scrollSubstring (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    // Two methods with different arguments share this, which works because neither's arguments are
    // read. False tells the reader that nothing was scrolled.
    auto t = textOf (call, userdata, error);
    return t ? sd_bus_reply_method_return (call, "b", 0) : -EINVAL;
}
} // namespace

BUS_BEGIN_VTABLE

const sd_bus_vtable* AtspiCalls::textVtable()
{
    // The first signature of an entry is what its callback reads, the second what it replies with;
    // a change to either has to be made in both places.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("CharacterCount", "i", getCharacterCount, 0, 0),
        SD_BUS_PROPERTY ("CaretOffset", "i", getCaretOffset, 0, 0),
        SD_BUS_METHOD ("GetStringAtOffset", "iu", "sii", getStringAtOffset, 0),
        SD_BUS_METHOD ("GetText", "ii", "s", getText, 0),
        SD_BUS_METHOD ("SetCaretOffset", "i", "b", setCaretOffset, 0),
        SD_BUS_METHOD ("GetTextBeforeOffset", "iu", "sii", getTextBeforeOffset, 0),
        SD_BUS_METHOD ("GetTextAtOffset", "iu", "sii", getTextAtOffset, 0),
        SD_BUS_METHOD ("GetTextAfterOffset", "iu", "sii", getTextAfterOffset, 0),
        SD_BUS_METHOD ("GetCharacterAtOffset", "i", "i", getCharacterAtOffset, 0),
        SD_BUS_METHOD ("GetAttributeValue", "is", "s", getAttributeValue, 0),
        SD_BUS_METHOD ("GetAttributes", "i", "a{ss}ii", getAttributes, 0),
        SD_BUS_METHOD ("GetDefaultAttributes", "", "a{ss}", getDefaultAttributes, 0),
        SD_BUS_METHOD ("GetCharacterExtents", "iu", "iiii", getCharacterExtents, 0),
        SD_BUS_METHOD ("GetOffsetAtPoint", "iiu", "i", getOffsetAtPoint, 0),
        SD_BUS_METHOD ("GetNSelections", "", "i", getSelectionCount, 0),
        SD_BUS_METHOD ("GetSelection", "i", "ii", getSelection, 0),
        SD_BUS_METHOD ("AddSelection", "ii", "b", addSelection, 0),
        SD_BUS_METHOD ("RemoveSelection", "i", "b", removeSelection, 0),
        SD_BUS_METHOD ("SetSelection", "iii", "b", setSelection, 0),
        SD_BUS_METHOD ("GetRangeExtents", "iiu", "iiii", getRangeExtents, 0),
        SD_BUS_METHOD ("GetBoundedRanges", "iiiiuuu", "a(iisv)", getBoundedRanges, 0),
        SD_BUS_METHOD ("GetAttributeRun", "ib", "a{ss}ii", getAttributeRun, 0),
        SD_BUS_METHOD ("GetDefaultAttributeSet", "", "a{ss}", getDefaultAttributes, 0),
        SD_BUS_METHOD ("ScrollSubstringTo", "iiu", "b", scrollSubstring, 0),
        SD_BUS_METHOD ("ScrollSubstringToPoint", "iiuii", "b", scrollSubstring, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

BUS_END_VTABLE
