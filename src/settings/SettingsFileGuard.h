#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Opens the store's files, as its first getUserSettings() would.

    A user settings file on which the framework's XML parser goes wrong (broken
    UTF-8, which it reads past the end of; a processing instruction after the
    declaration, on which it can loop for ever, also one escaped in a value,
    which the framework parses again when it saves) never reaches that parser: the
    store opens as if there were no file, so the defaults apply and an orderly
    quit replaces the file, as with any other unreadable one. Until then the file
    stays as it was.

    Returns false when a user settings file exists that could not be read.
*/
bool openUserSettings (juce::ApplicationProperties& store);

/** True when the store, given these options, would read the file as it stands:
    the bytes are safe for the framework's parser and the framework loads them.
    Reads the file; never writes it.
*/
bool canBeReadByTheStore (const juce::File& file, const juce::PropertiesFile::Options& options);

/** Why the store, given these options, cannot read the file, in words its
    owner can act on: "it is a folder, not a file", "Permission denied", "it is
    empty", "it is not XML" and the like. Empty when it can, and when there is
    no file. Reads the file; never writes it.
*/
juce::String findWhyTheStoreCannotRead (const juce::File& file, const juce::PropertiesFile::Options& options);
