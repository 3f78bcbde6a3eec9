#pragma once

#include "amplifier/AmplifierParameters.h"

#include <juce_data_structures/juce_data_structures.h>

/** The routing as the user's settings file keeps it, for the window and the
    console tool alike: the store, opened by whoever owns this, read once,
    written back when the owner is done.
*/
class StoredRouting
{
public:
    StoredRouting();

    /** Opens the file; false when it exists and cannot be read. */
    bool open();

    /** Why the file cannot be read, in words ("it is not XML"); empty when it can. */
    juce::String findWhyUnreadable() const;

    /** The stored routing; a missing value gives its default. */
    Routing read();

    /** Stores the routing and saves the file, only where a value changed
        (saveUserSettings: a copy of an unreadable file, the reason of a failure).
    */
    juce::Result write (const Routing&);

    juce::File getFile() const;

private:
    juce::ApplicationProperties store;

    JUCE_DECLARE_NON_COPYABLE (StoredRouting)
};
