#pragma once

#include <juce_core/juce_core.h>

class KVPresetManager;

/** What a user may do to the files of one preset library from its browser:
    take in files from outside (copies of the wanted kinds, never the
    originals), rename, move between the library's folders and delete. Every
    destination lies in the library's folder; names the user types are checked
    like the save dialogs check them, so a path never leaves the library.
    After a change the library is rescanned and tells its pages.
    Message thread. */
class KVPresetFiles
{
public:
    static constexpr const char* emptyNameText = "Name cannot be empty.";
    static constexpr const char* forbiddenNameText = "Name cannot contain /\\:*.?\"<>|";
    static constexpr const char* nameTakenText = "A preset of that name already exists in this folder.";
    static constexpr const char* outsideText = "The preset is not part of this library.";
    static constexpr const char* failedText = "The file could not be changed. Please check that it still exists and may be written.";

    explicit KVPresetFiles (KVPresetManager& manager);

    /** The text that refuses a preset name, or an empty text for a name that may be used. */
    static juce::String checkName (const juce::String& name);

    /** True for the library's folder and the folders below it (a folder
        reached through ".." or a link out of the library is not). */
    bool isInLibrary (const juce::String& folder) const;
    /** True for a file of the library's kinds that lies in the library. */
    bool isLibraryFile (const juce::String& path) const;

    /** Dropped files sorted out: wanted files that can be copied at once,
        wanted files whose name is taken in the folder (ask before replacing),
        and files that are not taken (other kinds, folders, missing files). */
    struct CopyPlan
    {
        juce::StringArray copies, clashes, skipped;
    };
    CopyPlan planCopy (const juce::StringArray& paths, const juce::String& folder) const;

    /** Copies the wanted files into a library folder. A same-named file there
        is replaced only when replace is true. The originals stay where they
        are. Answers the paths that were not copied. */
    juce::StringArray copyIn (const juce::StringArray& paths, const juce::String& folder, bool replace);

    /** Renames a preset file in its folder (the extension stays); answers an
        error text, empty on success. */
    juce::String rename (const juce::String& path, const juce::String& newName);

    /** Deletes a preset file of the library; answers an error text, empty on success. */
    juce::String remove (const juce::String& path);

    /** Moves preset files of the library into another of its folders; a
        same-named file there is never replaced. Answers the paths not moved. */
    juce::StringArray move (const juce::StringArray& paths, const juce::String& folder);

private:
    /** Rescans after a change and keeps the current preset, following it to newPath when it was oldPath. */
    void rescan (const juce::String& oldPath, const juce::String& newPath);

    KVPresetManager& manager;
};
