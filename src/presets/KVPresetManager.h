#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetType.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class KNGParameterList;

/** The library of one preset kind: its folder tree, a flat list of its files
    in tree order, the current preset, and loading into the instrument.

    Listeners (juce::ActionListener) get these messages, asynchronously on the
    message thread; the code is the text before the first ":":
    - "0": the current preset changed (read it with getCurrentPresetInfo)
    - "1:" + path: a new entry was added to a folder already in the tree
    - "3:" + path: an existing entry was read again from its file
    - "4:" + folder: that folder's contents changed through a move
    - "5:" + folder: a new folder node was added to the tree

    Message thread (and the processor's construction); never the audio thread.
    Holds no lock of its own. */
class KVPresetManager : public juce::ActionBroadcaster
{
public:
    /** Loads a preset file of a kind into the instrument; true on success. */
    using Loader = std::function<bool (const juce::String& path, PresetType kind)>;

    /** Kind to settings key of section "info" (ten pairs; none for the effects rack). */
    static const std::unordered_map<int, juce::String> presetPathMap_;

    struct KindInfo
    {
        juce::String title;
        juce::String wildcards;
        juce::String defaultFolder;
    };
    /** Title, wildcards and default folder of a kind (the tuning kind lists
        every supported database's extension). */
    static KindInfo getKindInfo (PresetType kind);

    /** A library for the kind with its standard title and wildcards. */
    KVPresetManager (PresetType kind, KNGParameterList* list);
    KVPresetManager (KNGParameterList* list, const juce::String& defaultAuthor, const juce::String& title,
                     const juce::String& wildcards, PresetType kind);
    ~KVPresetManager() override = default;

    KVPresetManager (const KVPresetManager&) = delete;
    KVPresetManager& operator= (const KVPresetManager&) = delete;

    /** Replaces the loading of presets of every kind (the parameter list wires
        its effect, amplifier and state loaders here; tests a fake). */
    void setPresetLoader (Loader loader) { presetLoader = std::move (loader); }

    PresetType getType() const { return presetType; }
    /** File extensions of the kind, without the dot, the main one first. */
    const juce::StringArray& getWantedExtensions() const { return extensionArray; }

    // --- scanning ---
    void fillTreeNode (FileTreeNode& node, juce::String folder, bool filesOnly);
    void refreshPresetList();
    void fillPresetList (const FileTreeNode& node);
    void updatePresetInfo (PresetInfo& info, const juce::File& file) const;
    bool isWantedFile (const juce::File& file) const;

    // --- selection and navigation ---
    void usePreset (int index);
    void usePreset (const juce::String& path, bool notify);
    PresetInfo getCurrentPresetInfo() const;
    const juce::String& getCurrentPath() const { return currentPreset.path; }
    int getCurrentIndex() const { return currentIndex; }
    const std::vector<PresetInfo>& getPresetList() const { return presetList; }
    std::pair<int, juce::String> getNextPreset() const;
    std::pair<int, juce::String> getPrevPreset() const;

    // --- folders and file events ---
    void refreshContent();
    std::pair<int, FileTreeNode*> findTreeNode (const juce::String& folder);
    std::vector<PresetInfo> getPresets (const juce::String& folder);
    void fileCreated (const juce::File& file);
    /** Moves files into the folder. A file whose name is already taken in the
        destination is not moved (nothing is overwritten); answers the paths
        that were not moved. */
    juce::StringArray moveFiles (const juce::StringArray& paths, const juce::String& folder);

    // --- loading ---
    bool loadPreset (const juce::String& path);
    bool loadGlobalPreset (const juce::String& path);

    /** Deepest folder level scanned below a library folder. */
    static constexpr int maxFolderDepth = 24;

    // Read directly by the browser pages and the save dialogs.
    juce::String title;
    PresetInfo currentPreset;
    FileTreeNode root;
    std::vector<juce::String> wantedExtensions;
    PresetType presetType;

private:
    void fillTreeNode (FileTreeNode& node, const juce::String& folder, bool filesOnly, std::vector<juce::String>& ancestors, int depth);
    void selectEntry (int index);
    juce::String relativeToRoot (const juce::String& folder) const;

    KNGParameterList* paramList;
    int currentIndex = -1;
    juce::String wildcards;
    std::vector<PresetInfo> presetList;
    juce::StringArray extensionArray;
    Loader presetLoader;
};
