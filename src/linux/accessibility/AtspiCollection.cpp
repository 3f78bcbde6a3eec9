// org.a11y.atspi.Collection: the objects below one that match a reader's
// rule (states, attributes, roles and interfaces, each matched all, any or
// none), in the tree's order or its reverse, as readers find the next
// button or list in one call rather than walking the tree.

#include "AtspiCalls.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
using namespace AtspiCalls;
using Id = AccessibleTree::Id;

/** How a part of a rule matches: AT-SPI's CollectionMatchType. */
enum class Match
{
    // The numbers are the ones a rule carries on the bus, so matchOf can cast a checked value
    // straight to this type.
    invalid = 0,
    all = 1,
    any = 2,
    none = 3,
    empty = 4
};

/** AT-SPI's CollectionSortOrder: the reverse ones are 4 to 6. */
bool isReverse (uint32_t sortOrder) { return sortOrder >= 4 && sortOrder <= 6; }

/** AT-SPI's CollectionTreeTraversalType. */
enum class Scope
{
    children = 0,
    siblings = 1,
    inOrder = 2
};

// The parts of a rule are joined with "and", then the result is flipped where invert is set. Left
// at its defaults it matches any object, since a part that wants nothing holds under Match::all.
struct Rule
{
    // One bit for each wanted state, at the position of the state's number.
    Atspi::StateSet states = 0;
    Match stateMatch = Match::all;
    std::vector<std::pair<juce::String, juce::String>> attributes;
    Match attributeMatch = Match::all;
    std::set<uint32_t> roles;
    Match roleMatch = Match::all;
    juce::StringArray interfaces;
    Match interfaceMatch = Match::all;
    bool invert = false;
};

/** A set as AT-SPI sends one: an array of 32-bit words, bit n of word w for n + 32 w. */
int readBits (sd_bus_message* m, std::vector<uint32_t>& bits)
{
    // The array is read in place: data points into the message, which keeps ownership, so nothing
    // is freed here. The size comes back in bytes, hence the division in the loop below.
    const void* data = nullptr;
    size_t size = 0;
    auto result = sd_bus_message_read_array (m, 'i', &data, &size);

    if (result < 0)
        return result;

    auto* words = static_cast<const uint32_t*> (data);

    // Bit 3 of word 2 gives 2 * 32 + 3 = 67. The numbers are appended to what bits already holds,
    // so a caller reusing the vector has to clear it first.
    for (size_t w = 0; w < size / sizeof (uint32_t); ++w)
        for (uint32_t b = 0; b < 32; ++b)
            if ((words[w] & (1u << b)) != 0)
                bits.push_back ((uint32_t) w * 32 + b);

    return 0;
}

// The range is checked before the cast, so the switch in matches meets named values alone. A 5 or
// a -1 gives nothing, and readRule then refuses the whole rule.
std::optional<Match> matchOf (int32_t value)
{
    if (value < (int32_t) Match::invalid || value > (int32_t) Match::empty)
        return {};

    return (Match) value;
}

/** The rule, "(aiia{ss}iaiiasib)"; nothing where it is not one. */
std::optional<Rule> readRule (sd_bus_message* m)
{
    Rule rule;
    int32_t stateMatch = 0, attributeMatch = 0, roleMatch = 0, interfaceMatch = 0;
    // sd-bus writes a boolean "b" through a pointer to int, so a bool here would be overrun.
    int invert = 0;
    std::vector<uint32_t> bits;

    // The reads below follow the signature from left to right, because the message is a stream:
    // skipping or swapping one would make the next read fail or take the wrong value. Entering
    // gives 0 when there is nothing left to enter, which is refused like an error.
    if (sd_bus_message_enter_container (m, 'r', "aiia{ss}iaiiasib") <= 0 || readBits (m, bits) < 0 || sd_bus_message_read (m, "i", &stateMatch) < 0)
        return {};

    // A state numbered 64 or more has no place in the set, and shifting a 64-bit value that far is
    // undefined, so such bits are dropped.
    for (auto b : bits)
        if (b < 64)
            rule.states |= Atspi::StateSet (1) << b;

    if (sd_bus_message_enter_container (m, 'a', "{ss}") < 0)
        return {};

    // The read gives 0 at the end of the array, which ends the loop. Key and value point into the
    // message, and the strings made from them are copies that outlive it.
    for (const char *key = nullptr, *value = nullptr; sd_bus_message_read (m, "{ss}", &key, &value) > 0;)
        rule.attributes.emplace_back (juce::String::fromUTF8 (key), juce::String::fromUTF8 (value));

    // Without this the state numbers read above would be taken for roles as well.
    bits.clear();

    if (sd_bus_message_exit_container (m) < 0 || sd_bus_message_read (m, "i", &attributeMatch) < 0 || readBits (m, bits) < 0 || sd_bus_message_read (m, "i", &roleMatch) < 0)
        return {};

    rule.roles.insert (bits.begin(), bits.end());
    // Unlike the arrays of words, this list is allocated for the caller: both the strings and the
    // array holding them have to be freed, as the loop and the line after it do.
    char** interfaces = nullptr;

    if (sd_bus_message_read_strv (m, &interfaces) < 0)
        return {};

    for (auto** i = interfaces; i != nullptr && *i != nullptr; ++i)
    {
        rule.interfaces.add (juce::String::fromUTF8 (*i));
        free (*i);
    }

    free (interfaces);

    if (sd_bus_message_read (m, "ib", &interfaceMatch, &invert) < 0 || sd_bus_message_exit_container (m) < 0)
        return {};

    // The four kinds are checked together once the whole structure has been read and left, so one
    // unknown number refuses the rule rather than falling back to a default.
    auto s = matchOf (stateMatch), a = matchOf (attributeMatch), r = matchOf (roleMatch), i = matchOf (interfaceMatch);

    if (! s || ! a || ! r || ! i)
        return {};

    rule.stateMatch = *s;
    rule.attributeMatch = *a;
    rule.roleMatch = *r;
    rule.interfaceMatch = *i;
    rule.invert = invert != 0;
    return rule;
}

/** How many of the wanted it has, against how many are wanted, matched as asked. An empty part matches anything. */
bool matches (Match match, int had, int wanted, bool emptyOnItsSide)
{
    // A part that wants nothing holds whatever the object has, except under Match::empty, which
    // asks that the object have nothing there either.
    if (wanted == 0)
        return match != Match::empty || emptyOnItsSide;

    // With 2 wanted and 1 had, any holds while all and none fail. A part that does list something
    // fails under empty and invalid.
    switch (match)
    {
        case Match::all:
            return had == wanted;
        case Match::any:
            return had > 0;
        case Match::none:
            return had == 0;
        case Match::empty:
        case Match::invalid:
            break;
    }

    return false;
}

/** An interface as a rule names it: "Action", "action" or "org.a11y.atspi.Action". */
bool answers (const juce::StringArray& interfaces, const juce::String& named)
{
    // The name is compared whole, then with the part after the last dot, both without regard to
    // case. A mere fragment such as "Act" does not match "Action".
    for (auto& interface : interfaces)
        if (interface.equalsIgnoreCase (named) || interface.fromLastOccurrenceOf (".", false, false).equalsIgnoreCase (named))
            return true;

    return false;
}

// Each part is reduced to two counts, how many are wanted and how many the object has, which the
// other matches then judges by the part's own kind.
bool matches (const AccessibleTree& tree, Id id, const Rule& rule)
{
    auto states = tree.getStates (id);
    int stateCount = 0, statesHad = 0;

    // Only wanted states are counted, so further states of the object do no harm: wanting 2 that
    // it has among its 10 gives 2 of 2.
    for (uint32_t s = 0; s < 64; ++s)
        if ((rule.states & (Atspi::StateSet (1) << s)) != 0)
        {
            ++stateCount;
            statesHad += (states & (Atspi::StateSet (1) << s)) != 0 ? 1 : 0;
        }

    auto attributes = tree.getAttributes (id);
    int attributesHad = 0;

    // The key has to be present and its value equal. The test for the key keeps an absent
    // attribute from counting where the wanted value is empty.
    for (auto& [key, value] : rule.attributes)
        attributesHad += attributes.containsKey (key) && attributes[key] == value ? 1 : 0;

    // One object has one role: all of several can never match.
    auto role = (uint32_t) tree.getRole (id);
    auto rolesHad = rule.roles.count (role) > 0 ? 1 : 0;
    // For two roles of which the object has one, any compares 1 with 1 and holds, while all
    // compares 1 with 2 and fails. With no roles listed both forms give 0, and the part is then
    // treated as unset.
    auto rolesWanted = rule.roleMatch == Match::all ? (int) rule.roles.size() : juce::jmin (1, (int) rule.roles.size());

    auto interfaces = tree.getInterfaces (id);
    int interfacesHad = 0;

    for (auto& named : rule.interfaces)
        interfacesHad += answers (interfaces, named) ? 1 : 0;

    // Roles and interfaces pass false for being empty on the object's side, so Match::empty does
    // not hold for them even with nothing listed.
    auto all = matches (rule.stateMatch, statesHad, stateCount, states == 0) && matches (rule.attributeMatch, attributesHad, (int) rule.attributes.size(), attributes.size() == 0) && matches (rule.roleMatch, rolesHad, rolesWanted, false) && matches (rule.interfaceMatch, interfacesHad, rule.interfaces.size(), false);

    // Inversion applies to the joined result, not to the parts: an object failing just one of the
    // four is returned by an inverted rule.
    return all != rule.invert;
}

/** Below the object in the tree's order: each before its children, in their order; only its children without traverse. */
void collect (const AccessibleTree& tree, Id id, bool traverse, std::vector<Id>& found)
{
    // The object itself is not added, only what is below it. Results go to the end of found, so
    // the sibling search can call this repeatedly on one list.
    for (auto child : tree.getChildren (id))
    {
        if (traverse)
            forEachInSubtree (tree, child, [&found] (Id each)
                              { found.push_back (each); });
        else
            found.push_back (child);
    }
}

// The candidates must arrive in the tree's order, since the count is cut by position. A count of 0
// or less sets no limit. With matches A, B, C, D, a count of 2 and a reverse order, the answer is
// B, A.
int replyWithMatches (sd_bus_message* call, const Target& target, std::vector<Id> candidates, const Rule& rule, uint32_t sortOrder, int32_t count)
{
    std::vector<Id> found;

    for (auto id : candidates)
        if (matches (target.tree, id, rule))
            found.push_back (id);

    // As GTK's bridge counts: the first so many in the tree's order, then reversed where asked.
    if (count > 0 && found.size() > (size_t) count)
        found.resize ((size_t) count);

    if (isReverse (sortOrder))
        std::reverse (found.begin(), found.end());

    return reply (call, [&] (sd_bus_message* m)
                  { appendReferences (m, target.server, found); });
}

int noRule (sd_bus_error* error)
{
    return invalidArgs (error, "The rule is (aiia{ss}iaiiasib), its kinds of match 0 to 4");
}

// The rule comes first in the message and the sort order, count and traversal after it, so
// readRule has to run before the read of "uib".
int getMatches (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    auto rule = readRule (call);
    uint32_t sortOrder = 0;
    int32_t count = 0;
    int traverse = 0;

    if (! rule || sd_bus_message_read (call, "uib", &sortOrder, &count, &traverse) < 0)
        return noRule (error);

    std::vector<Id> candidates;
    collect (target->tree, target->id, traverse != 0, candidates);
    return replyWithMatches (call, *target, candidates, *rule, sortOrder, count);
}

/** The object a call names within this one's subtree, or none. */
Id objectWithin (const Target& target, const char* path, const std::vector<Id>& subtree)
{
    // Searching the subtree also refuses paths to objects that exist elsewhere in the tree, and
    // the path of the target itself.
    auto id = target.server.idOfPath (path);
    return std::find (subtree.begin(), subtree.end(), id) != subtree.end() ? id : AccessibleTree::none;
}

/** GetMatchesFrom (after the object) and GetMatchesTo (before it). */
int getMatchesNear (sd_bus_message* call, void* userdata, sd_bus_error* error, bool after)
{
    auto target = targetOf (call, userdata, error);
    const char* path = nullptr;

    if (! target || sd_bus_message_read (call, "o", &path) < 0)
        return -EINVAL;

    auto rule = readRule (call);
    uint32_t sortOrder = 0, scope = 0;
    int32_t count = 0;
    int limitScope = 0, traverse = 0;

    if (! rule || sd_bus_message_read (call, "uu", &sortOrder, &scope) < 0)
        return noRule (error);

    // GetMatchesTo has one more boolean ahead of the count. It has to be consumed there, or count
    // and traverse would be read from the wrong place.
    if ((! after && sd_bus_message_read (call, "b", &limitScope) < 0) || sd_bus_message_read (call, "ib", &count, &traverse) < 0)
        return noRule (error);

    // Checked before the casts below, whose last branch would otherwise take any larger number for
    // the in-order traversal.
    if (scope > (uint32_t) Scope::inOrder)
        return invalidArgs (error, "The traversal is 0 (children), 1 (siblings) or 2 (in order), not " + juce::String (scope));

    auto& tree = target->tree;
    std::vector<Id> subtree;
    collect (tree, target->id, true, subtree);

    auto from = objectWithin (*target, path, subtree);

    if (from == AccessibleTree::none)
        return invalidArgs (error, juce::String (path) + " is not below this object");

    std::vector<Id> candidates;

    if ((Scope) scope == Scope::children)
    {
        // Below the named object there is no before and after, so both methods search the same
        // candidates here.
        collect (tree, from, traverse != 0, candidates);
    }
    else if ((Scope) scope == Scope::siblings)
    {
        // With siblings A, B, C, D and B named, GetMatchesFrom takes C and D and GetMatchesTo
        // takes A. Traversal puts what is below a sibling directly after it, which keeps the
        // tree's order.
        auto siblings = tree.getChildren (tree.getParent (from));
        auto at = std::find (siblings.begin(), siblings.end(), from);

        for (auto i = siblings.begin(); i != siblings.end(); ++i)
            if ((after && i > at) || (! after && i < at))
            {
                candidates.push_back (*i);

                if (traverse != 0)
                    collect (tree, *i, true, candidates);
            }
    }
    else
    {
        // The object was found in this same list by objectWithin, so at is not the end and
        // std::next may step past it. For P, A, B, C with B named, after gives C and before gives
        // P, A.
        auto at = std::find (subtree.begin(), subtree.end(), from);
        candidates.assign (after ? std::next (at) : subtree.begin(), after ? subtree.end() : at);
    }

    return replyWithMatches (call, *target, candidates, *rule, sortOrder, count);
}

int getMatchesFrom (sd_bus_message* call, void* userdata, sd_bus_error* error) { return getMatchesNear (call, userdata, error, true); }
int getMatchesTo (sd_bus_message* call, void* userdata, sd_bus_error* error) { return getMatchesNear (call, userdata, error, false); }

// Nothing of ours manages descendants of its own.
int getActiveDescendant (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    return replyWithReference (call, *target, AccessibleTree::none);
}
} // namespace

BUS_BEGIN_VTABLE

const sd_bus_vtable* AtspiCalls::collectionVtable()
{
    // The table is static because sd-bus keeps a pointer to it rather than a copy. Each input
    // signature has to agree with the order in which its handler reads.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD ("GetMatches", "(aiia{ss}iaiiasib)uib", "a(so)", getMatches, 0),
        SD_BUS_METHOD ("GetMatchesFrom", "o(aiia{ss}iaiiasib)uuib", "a(so)", getMatchesFrom, 0),
        SD_BUS_METHOD ("GetMatchesTo", "o(aiia{ss}iaiiasib)uubib", "a(so)", getMatchesTo, 0),
        SD_BUS_METHOD ("GetActiveDescendant", "", "(so)", getActiveDescendant, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

BUS_END_VTABLE
