#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Where and how the settings store keeps its files.

    On Linux the framework puts the user's file at ~/Vantrel/VantrelTamrin.settings;
    on macOS under ~/Library/Application Support/Vantrel.
*/
juce::PropertiesFile::Options makeStoreOptions();
