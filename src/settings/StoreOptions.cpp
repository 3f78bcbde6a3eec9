/*
 * Fixes the options that decide the settings file's path and format.
 */
#include "StoreOptions.h"

juce::PropertiesFile::Options makeStoreOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VantrelTamrin";
    options.filenameSuffix = ".settings";
    options.folderName = "Vantrel";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    // A file's "stereomode" answers for "StereoMode" and keeps its spelling when rewritten.
    options.ignoreCaseOfKeyNames = true;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}
