#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Opens the store's files, as its first getUserSettings() would.

    A user settings file on which the framework's XML parser goes wrong (broken
    UTF-8, which it reads past the end of; a processing instruction after the
    declaration, on which it can loop for ever) never reaches that parser: the
    store opens as if there were no file, so the defaults apply and an orderly
    quit replaces the file, as with any other unreadable one. Until then the file
    stays as it was.

    Returns false when a user settings file exists that could not be read.
*/
bool openUserSettings (juce::ApplicationProperties& store);
