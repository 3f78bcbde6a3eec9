#include "SettingsSave.h"

#include "settings/FileReplacement.h"
#include "settings/SettingsFileGuard.h"

namespace
{
/** What stands in the way of writing the file, in words; empty when nothing is found. */
juce::String findWhatStopsWriting (const juce::File& file, const juce::String& whatWouldBeWritten)
{
    // A plain file where a folder of the path should be: nothing can be created below it.
    for (auto folder = file.getParentDirectory(); folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
    {
        if (folder.isDirectory())
            break;

        if (folder.exists())
            return folder.getFullPathName() + " is a file, not a folder";
    }

    if (file.isDirectory())
        return file.getFullPathName() + " is a folder, not a file";

    auto folder = file.getParentDirectory();

    if (auto created = folder.createDirectory(); created.failed())
        return "the folder " + folder.getFullPathName() + " cannot be created: " + created.getErrorMessage();

    // A file written where the framework writes its own before moving it into
    // place meets what the framework met: no permission, a read-only file
    // system, a full disk. It is deleted again.
    juce::TemporaryFile probe (file);
    juce::FileOutputStream out (probe.getFile());

    if (out.openedOk())
    {
        out << whatWouldBeWritten;
        out.flush();
    }

    if (out.getStatus().failed())
        return "cannot write in the folder " + folder.getFullPathName() + ": " + out.getStatus().getErrorMessage();

    return {};
}

/** True when the file holds bytes that the store could not read, and so ignored. */
bool holdsWhatTheStoreCouldNotRead (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    // An empty file holds nothing to keep.
    return file.existsAsFile() && file.getSize() > 0 && ! canBeReadByTheStore (file, options);
}

/** Copies the file beside itself, under a name that says why. */
juce::Result keepCopy (const juce::File& file, juce::File& copy)
{
    copy = file.getParentDirectory().getNonexistentChildFile (file.getFileName() + ".unreadable", {}, false);

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return juce::Result::fail ("it cannot be read, so no copy of it could be kept: " + in.getStatus().getErrorMessage());

    juce::Result written = juce::Result::ok();

    {
        juce::FileOutputStream out (copy);

        if (out.openedOk())
        {
            out.writeFromInputStream (in, -1);
            out.flush();

            if (out.getStatus().wasOk() && (in.getStatus().failed() || out.getPosition() != in.getTotalLength()))
                written = juce::Result::fail ("the copy came out short");
        }

        if (out.getStatus().failed())
            written = out.getStatus();
    }

    if (written.wasOk())
        return written;

    copy.deleteFile();
    copy = juce::File();
    return juce::Result::fail ("no copy of the unreadable file could be kept: " + written.getErrorMessage());
}

/** The store's values written as the framework writes them, to the given file. */
bool writeAsTheStoreDoes (juce::PropertiesFile& settings, const juce::PropertiesFile::Options& options, const juce::File& newFile)
{
    // Saved at once, and never by a timer of its own.
    auto once = options;
    once.millisecondsBeforeSaving = -1;

    juce::PropertiesFile newSettings (newFile, once);
    newSettings.addAllPropertiesFrom (settings);
    auto written = newSettings.save();

    // A failed save is not tried again when it is deleted.
    newSettings.setNeedsToBeSaved (false);
    return written;
}
} // namespace

juce::Result saveUserSettings (juce::ApplicationProperties& store)
{
    auto* settings = store.getUserSettings();

    if (! settings->needsToBeSaved())
        return juce::Result::ok();

    auto file = settings->getFile();
    auto target = findFileToReplace (file);
    juce::File copy;
    auto result = target.refusal;

    if (result.wasOk() && holdsWhatTheStoreCouldNotRead (file, store.getStorageParameters()))
        result = keepCopy (file, copy);

    if (result.wasOk())
        result = replaceFile (target.file, [&] (const juce::File& newFile)
                              { return writeAsTheStoreDoes (*settings, store.getStorageParameters(), newFile); });

    if (result.failed() && target.refusal.wasOk())
    {
        // Where the file could not be written, the folder usually holds the reason.
        if (auto reason = findWhatStopsWriting (target.file, settings->createXml ("PROPERTIES")->toString()); reason.isNotEmpty())
            result = juce::Result::fail (reason);

        copy.deleteFile();
    }

    // Saved or not, nothing is left for the store to write when it is deleted.
    settings->setNeedsToBeSaved (false);
    return result;
}
