/*
 * Keeps the presets of one library as a folder tree and as a flat list made from it, and tracks
 * the current entry by its index in that list. Scanning fills the tree from the disk, and the list
 * must be rebuilt after each change to the tree. As indices shift then, refreshContent and
 * moveFiles find the current preset again by its path. Listeners are told through action messages
 * that start with a digit, mostly followed by a path. Loading hands the file to the preset loader
 * or the parameter list and selects the preset only on success.
 */
#include "presets/KVPresetManager.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The property key that holds the library folder of each kind. A kind without an entry gets no
// folder, and its library stays empty.
const std::unordered_map<int, juce::String> KVPresetManager::presetPathMap_ {
    { instrumentPreset, "GlobalPath" }, { compressorPreset, "CompPath" },  { delayPreset, "EchoPath" },
    { eqPreset, "EQPath" },             { reverbPreset, "ReverbPath" },    { tuningPreset, "TunePath" },
    { chordBankPreset, "ChordPath" },   { strumPatternPreset, "PatternPath" }, { riffPreset, "RiffPath" },
    { ampPreset, "AmpPath" }
};

// Gives the title, the file patterns and the default folder of a kind; all three are empty for a
// kind not listed. The default folder is used only while no folder is stored in the settings.
KVPresetManager::KindInfo KVPresetManager::getKindInfo (PresetType kind)
{
    auto& info = LocalAppInfo::getInstance();
    const auto maker = info.getKVPath();
    switch (kind)
    {
        case instrumentPreset:
            return { "Presets", "*." + juce::String (info.getAppName()).toLowerCase() + "state", info.getPresetsPath() };
        case compressorPreset:   return { "FX-Comp", "*.fxcompstate", maker + "/FX/Compressor" };
        case delayPreset:        return { "FX-Echo", "*.fxechostate", maker + "/FX/Echo" };
        case eqPreset:           return { "FX-EQ", "*.fxeqstate", maker + "/FX/EQ" };
        case reverbPreset:       return { "FX-Reverb", "*.fxreverbstate", maker + "/FX/Reverb" };
        case tuningPreset:
        {
            juce::StringArray patterns;
            // The sample library takes several kinds of file, so its patterns are joined with ";"
            // and split again by splitWildcards.
            for (int i = 0; i < info.getNumSupportedDB(); ++i)
                patterns.add ("*." + juce::String (info.getSupportedDBName (i)));
            return { "Samples", patterns.joinIntoString (";"), info.getTunePath() };
        }
        case chordBankPreset:    return { "Vodivuzi - Chord", "*.chords", info.getChordPath() };
        case strumPatternPreset: return { "Vodivuzi - Pattern", "*.strumseq", info.getPatternPath() };
        case riffPreset:         return { "Riffer", "*.griff", info.getRiffPath() };
        case ampPreset:          return { "Amp", "*.gamp", maker + "/AMP/Guitar" };
        default:                 return {};
    }
}

// Turns "*.a;*.b" into "a" and "b". The first pass ends at the ";" at position 3 and goes on from
// 4; the second finds no ";" and takes the rest. A piece without a dot gives an empty extension.
static std::vector<juce::String> splitWildcards (const juce::String& wildcards)
{
    std::vector<juce::String> extensions;
    int start = 0;
    while (start < wildcards.length())
    {
        int end = wildcards.indexOfChar (start, ';');
        if (end < 0)
            end = wildcards.length();
        const auto piece = wildcards.substring (start, end);
        const int dot = piece.indexOfChar ('.');
        extensions.push_back (dot >= 0 ? piece.substring (dot + 1) : juce::String());
        start = end + 1;
    }
    return extensions;
}

KVPresetManager::KVPresetManager (PresetType kind, KNGParameterList* list)
    : KVPresetManager (list, "User", getKindInfo (kind).title, getKindInfo (kind).wildcards, kind)
{
}

KVPresetManager::KVPresetManager (KNGParameterList* list, const juce::String& defaultAuthor, const juce::String& libraryTitle,
                                  const juce::String& wildcardText, PresetType kind)
    : title (libraryTitle), presetType (kind), paramList (list), wildcards (wildcardText)
{
    wantedExtensions = splitWildcards (wildcards);
    for (const auto& e : wantedExtensions)
        extensionArray.add (e);

    juce::String folder;
    const auto key = presetPathMap_.find ((int) kind);
    if (key != presetPathMap_.end())
    {
        const juce::String appName (LocalAppInfo::getInstance().getAppName());
        folder = KVProperty::readKey ("info", appName, key->second).toString();
        // The two "NotFound" texts are answers of the property reader, not folders. In these cases
        // the default is used and stored, so the next start reads it like a chosen folder.
        if (folder.isEmpty() || folder.equalsIgnoreCase ("FileNotFound") || folder.equalsIgnoreCase ("KeyNotFound"))
        {
            folder = getKindInfo (kind).defaultFolder;
            KVProperty::setKey ("info", appName, key->second, folder);
        }
    }

    // Without a folder the root path stays empty, and the methods that look up folders or take in
    // new files then refuse their work.
    if (folder.isNotEmpty())
    {
        fillTreeNode (root, folder, false);
        refreshPresetList();
    }

    // Describes a preset before one is selected. The path is only put together from the root and
    // the first wanted extension, as in "/lib/Preset.fxeqstate"; no file is looked for.
    currentPreset.name = "Preset";
    currentPreset.path = root.path + "/Preset." + (wantedExtensions.empty() ? juce::String() : wantedExtensions.front());
    currentPreset.author = defaultAuthor;
    currentPreset.category = CATEGORIES[0];
    currentPreset.type = "Lead";
    currentPreset.dist = "Clean";
}

// --- Scanning ---------------------------------------------------------------------

/** Paths from outside (settings, pages) are used only when absolute. */
static bool isAbsoluteFilePath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path);
}

static bool matchesAnyPattern (const juce::String& fileName, const juce::String& wildcards)
{
    juce::StringArray patterns;
    patterns.addTokens (wildcards, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    // No pattern at all means that any file matches, as in isWantedFile.
    if (patterns.isEmpty())
        return true;
    for (const auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, true))
            return true;
    return false;
}

// Starts a scan at any folder of the tree. For "/a/b/c" the loop records "/a/b" and "/a" and stops
// at the empty text that is left. With filesOnly set, only the node's own presets are read again
// and its child nodes stay.
void KVPresetManager::fillTreeNode (FileTreeNode& node, juce::String folder, bool filesOnly)
{
    std::vector<juce::String> ancestors;
    // Folders above the scanned one count as visited, so a link back up is not
    // followed. A name without a separator left has no folder above it.
    for (auto f = folder; f.containsChar ('/');)
    {
        f = f.upToLastOccurrenceOf ("/", false, false);
        if (f.isNotEmpty())
            ancestors.push_back (resolvedPath (f));
    }
    fillTreeNode (node, folder, filesOnly, ancestors, 0);
}

// Fills one node and calls itself for each folder below. The ancestors work as a stack: a folder
// is added before its subfolders are entered and taken off at the end, so it blocks only its own
// descendants and not its siblings.
void KVPresetManager::fillTreeNode (FileTreeNode& node, const juce::String& folder, bool filesOnly,
                                    std::vector<juce::String>& ancestors, int depth)
{
    node.name = folder.fromLastOccurrenceOf ("/", false, false);
    node.path = folder;
    node.presets.clear();

    // A folder that is gone keeps its node with name and path, but loses its presets and children,
    // even when only files were asked for.
    if (! isAbsoluteFilePath (folder) || ! juce::File (folder).isDirectory())
    {
        node.children.clear();
        return;
    }
    const juce::File directory (folder);

    for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (! matchesAnyPattern (file.getFileName(), wildcards))
            continue;
        PresetInfo info;
        info.path = file.getFullPathName();
        info.name = file.getFileNameWithoutExtension();
        // This opens each matching file, so one with the right extension but no readable XML in it
        // is left out of the list.
        updatePresetInfo (info, file);
        if (info.valid)
            node.presets.push_back (std::move (info));
    }
    std::stable_sort (node.presets.begin(), node.presets.end(), compFiles);

    // Moving files changes no folders, so moveFiles stops here and spares the scan of the whole
    // branch.
    if (filesOnly)
        return;

    node.children.clear();
    ancestors.push_back (resolvedPath (folder));
    // At the greatest depth a folder still lists its own files but gets no children, which bounds
    // the recursion.
    if (depth < maxFolderDepth)
    {
        // The subfolders are collected first, so no directory iterator stays open during the
        // recursion.
        juce::Array<juce::File> folders;
        for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findDirectories))
            folders.add (entry.getFile());

        for (const auto& sub : folders)
        {
            // A folder met again below itself (a symbolic link loop) is not entered.
            const auto real = resolvedPath (sub.getFullPathName());
            if (std::find (ancestors.begin(), ancestors.end(), real) != ancestors.end())
                continue;
            node.children.emplace_back();
            node.children.back().parent = &node;
            fillTreeNode (node.children.back(), sub.getFullPathName(), false, ancestors, depth + 1);
        }
        // Sorting has to wait for the recursion, which gives each child its name and path.
        std::stable_sort (node.children.begin(), node.children.end(), compDirectories);
    }
    ancestors.pop_back();
}

// Reads the details shown for a preset without loading it. The valid mark is set only after the
// root element was read, so callers can leave out a new file that is missing, too large or not
// XML. The extension decides which further attributes are read.
void KVPresetManager::updatePresetInfo (PresetInfo& info, const juce::File& file) const
{
    info.lastModified = file.getFullPathName().isNotEmpty() && file.exists() ? file.getLastModificationTime() : juce::Time (0);

    // The size is checked before parsing, so a huge file with a wanted extension does not hold up
    // the scan.
    if (! file.existsAsFile() || file.getSize() > KVUserFileXml::maxFileSize)
        return;
    juce::XmlDocument document (file);
    // Only the outer element is parsed, which is enough because all details are attributes of it.
    // This keeps the scan of a large library cheap.
    auto element = document.getDocumentElement (true);
    if (element == nullptr)
        return;

    // Drops the leading dot: ".griff" becomes "griff".
    const auto extension = file.getFileExtension().substring (1);
    auto isOneOf = [&extension] (std::initializer_list<const char*> names) {
        for (auto* n : names)
            if (extension.equalsIgnoreCase (n))
                return true;
        return false;
    };

    info.author = element->getStringAttribute ("Author");
    info.category = element->getStringAttribute ("Category");
    info.rating = (float) KVUserFileXml::readInt (*element, "Rating", 0);
    info.valid = true;

    // The app name is not lowercased here as it is in getKindInfo, so the comparison below has to
    // ignore case.
    const auto instrumentExtension = juce::String (LocalAppInfo::getInstance().getAppName()) + "state";
    if (isOneOf ({ "briff", "bjriff", "griff", "uriff" }))
    {
        info.key = element->getStringAttribute ("Key");
        info.type = element->getStringAttribute ("Type");
        info.tempo = KVUserFileXml::readInt (*element, "Tempo", 60);
        info.quantize = element->getStringAttribute ("Quantize");
        info.timeSignature = element->getStringAttribute ("Time-Signature");
        info.chord = element->getStringAttribute ("Chord");
        info.measures = KVUserFileXml::readInt (*element, "Measures", 1);
    }
    else if (isOneOf ({ "chords", "uchords", "bjchords", "mchords", "pchords" }))
    {
        info.key = element->getStringAttribute ("Key");
    }
    else if (isOneOf ({ "strumseq" }))
    {
        // Strum patterns call their tempo "BPM", riffs call it "Tempo"; both fill the same field.
        info.tempo = KVUserFileXml::readInt (*element, "BPM", 60);
        info.quantize = element->getStringAttribute ("Quantize");
        info.timeSignature = element->getStringAttribute ("Time-Signature");
    }
    else if (extension.equalsIgnoreCase (instrumentExtension))
    {
        info.lib = element->getStringAttribute ("Lib");
        info.dist = element->getStringAttribute ("Dist");
        info.type = element->getStringAttribute ("Type");
    }

    // A negative rating in the file, such as -3, counts as 0.
    info.rating = juce::jmax (info.rating, 0.0f);
}

void KVPresetManager::refreshPresetList()
{
    // Each rebuild can move entries, so an index kept from before may point to another preset
    // afterwards.
    presetList.clear();
    fillPresetList (root);
}

// Adds a folder's own presets first and then those of each child in turn. This order is what
// getNextPreset and getPrevPreset step through.
void KVPresetManager::fillPresetList (const FileTreeNode& node)
{
    presetList.insert (presetList.end(), node.presets.begin(), node.presets.end());
    for (const auto& child : node.children)
        fillPresetList (child);
}

bool KVPresetManager::isWantedFile (const juce::File& file) const
{
    // With no wanted extensions any file is accepted; otherwise letter case does not matter.
    if (wantedExtensions.empty())
        return true;
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false);
    for (const auto& wanted : wantedExtensions)
        if (extension.equalsIgnoreCase (wanted))
            return true;
    return false;
}

// --- Selection and navigation -------------------------------------------------------

void KVPresetManager::selectEntry (int index)
{
    // The index must lie within the list, as it is not checked here; both usePreset versions make
    // sure of it.
    currentIndex = index;
    const auto& entry = presetList[(size_t) index];
    currentPreset.author = entry.author;
    currentPreset.path = entry.path;
    currentPreset.name = entry.name;
    currentPreset.category = entry.category;
    // Other kinds keep the type and dist texts set in the constructor, as their files are not read
    // for them.
    if (presetType == instrumentPreset)
    {
        currentPreset.dist = entry.dist;
        currentPreset.type = entry.type;
    }
}

void KVPresetManager::usePreset (int index)
{
    // Choosing the current index again does nothing and sends no message.
    if (index < 0 || index == currentIndex)
        return;
    // The index is stored even when it lies past the end of the list. In that case no preset
    // details change, no message is sent, and getCurrentPresetInfo answers an empty entry.
    currentIndex = index;
    if (index >= (int) presetList.size())
        return;
    selectEntry (index);
    sendActionMessage ("0");
}

void KVPresetManager::usePreset (const juce::String& path, bool notify)
{
    // A plain search: the flat list is in tree order, which a bisection by
    // path would mis-order where sibling folders share a prefix. An exact
    // match wins over one that differs only in letter case.
    int found = -1;
    for (size_t i = 0; i < presetList.size() && found < 0; ++i)
        if (presetList[i].path == path)
            found = (int) i;
    for (size_t i = 0; i < presetList.size() && found < 0; ++i)
        if (presetList[i].path.equalsIgnoreCase (path))
            found = (int) i;

    // An unknown path leaves the present selection alone, so callers that want it cleared set
    // currentIndex to -1 first.
    if (found < 0)
        return;
    // Unlike the version taking an index, this one goes ahead when the preset is already current,
    // so loading it again still reaches the listeners.
    selectEntry (found);
    if (notify)
        sendActionMessage ("0");
}

PresetInfo KVPresetManager::getCurrentPresetInfo() const
{
    // The index can be -1 or past the end, so both sides are checked before the list is read.
    if (currentIndex >= 0 && currentIndex < (int) presetList.size())
        return presetList[(size_t) currentIndex];
    return {};
}

// Only answers the next entry and does not select it. With five presets 2 gives 3, the last index
// 4 wraps to 0, and -1 (nothing selected) gives 0. An empty list gives -1 and an empty path.
std::pair<int, juce::String> KVPresetManager::getNextPreset() const
{
    const int size = (int) presetList.size();
    if (size == 0)
        return { -1, {} };
    int index = currentIndex + 1;
    if (index >= size || currentIndex < -1)
        index = 0;
    return { index, presetList[(size_t) index].path };
}

// The counterpart of getNextPreset, also without selecting. With five presets 3 gives 2, while 0
// and -1 both wrap to 4.
std::pair<int, juce::String> KVPresetManager::getPrevPreset() const
{
    const int size = (int) presetList.size();
    if (size == 0)
        return { -1, {} };
    int index;
    if (currentIndex > size)
        index = 0;
    else if (currentIndex > 0)
        index = currentIndex - 1;
    else
        index = size - 1;
    if (index >= size)
        index = size - 1;
    return { index, presetList[(size_t) index].path };
}

// --- Folders and file events -------------------------------------------------------------

void KVPresetManager::refreshContent()
{
    // The path must be taken before the scan, because the index means nothing once the list has
    // been rebuilt.
    const auto remembered = getCurrentPresetInfo().path;
    fillTreeNode (root, root.path, false);
    refreshPresetList();

    // A current file that is gone selects nothing rather than a neighbour.
    currentIndex = -1;
    // No message is sent, as the same preset stays current and only its index may have changed.
    if (remembered.isNotEmpty())
        usePreset (remembered, false);
}

juce::String KVPresetManager::relativeToRoot (const juce::String& folder) const
{
    // The separator is skipped too: with root "/lib" the folder "/lib/A/B" gives "A/B", and a root
    // written "/lib/" gives the same. The folder must lie below the root.
    const int skip = root.path.endsWithChar ('/') ? root.path.length() : root.path.length() + 1;
    return folder.substring (skip);
}

// Finds the node of a folder given by its full path. The pointer is null for a folder outside the
// library or one the tree does not hold yet, so callers must test it. The root itself is answered
// here, as it has no relative path to search for.
std::pair<int, FileTreeNode*> KVPresetManager::findTreeNode (const juce::String& folder)
{
    if (root.path.isEmpty())
        return { -1, nullptr };
    if (folder.equalsIgnoreCase (root.path))
        return { 0, &root };
    if (! isDirectoryInDirectory (folder, root.path))
        return { -1, nullptr };
    return root.findNode (relativeToRoot (folder));
}

std::vector<PresetInfo> KVPresetManager::getPresets (const juce::String& folder)
{
    auto found = findTreeNode (folder);
    if (found.second == nullptr)
        return {};
    return found.second->presets;
}

// Brings one saved or copied file into the tree without a full rescan. A file already listed is
// updated ("3:"), a new file in a known folder is added ("1:"), and a file in a folder the tree
// does not know adds that folder ("5:").
void KVPresetManager::fileCreated (const juce::File& file)
{
    if (! isWantedFile (file) || root.path.isEmpty())
        return;

    const auto fullPath = file.getFullPathName();
    const auto folder = fullPath.upToLastOccurrenceOf ("/", false, false);
    // Files saved outside the library folder are not part of the library.
    if (! folder.equalsIgnoreCase (root.path) && ! isDirectoryInDirectory (folder, root.path))
        return;

    if (auto* node = findTreeNode (folder).second)
    {
        for (auto& entry : node->presets)
        {
            if (juce::File (entry.path) == file)
            {
                updatePresetInfo (entry, file);
                // The flat list holds copies of the entries, so the change in the node shows there
                // only after a rebuild.
                refreshPresetList();
                sendActionMessage ("3:" + fullPath);
                return;
            }
        }

        PresetInfo info;
        info.path = fullPath;
        info.name = file.getFileNameWithoutExtension();
        updatePresetInfo (info, file);
        // A file whose details cannot be read is neither listed nor reported, just as in a scan.
        if (! info.valid)
            return;
        node->presets.push_back (std::move (info));
        std::stable_sort (node->presets.begin(), node->presets.end(), compFiles);
        refreshPresetList();
        sendActionMessage ("1:" + fullPath);
        return;
    }

    // A new folder: find the deepest existing node on the way, add the first missing one.
    auto rest = relativeToRoot (folder);
    FileTreeNode* node = &root;
    juce::String component;
    // With only "A" known, the path "A/B/C" goes like this: "A" is found and "B/C" is left, then
    // "B" is not found and the loop ends there. After the last part the rest is empty, which ends
    // the loop as well.
    for (;;)
    {
        component = rest.upToFirstOccurrenceOf ("/", false, false);
        auto* child = component.isEmpty() ? nullptr : node->findNode (component).second;
        if (child == nullptr)
            break;
        node = child;
        rest = rest.fromFirstOccurrenceOf ("/", false, false);
    }
    // Each folder on the way was found, so there is none to add.
    if (component.isEmpty())
        return;

    const auto newPath = node->path + "/" + component;
    node->children.emplace_back();
    node->children.back().parent = node;
    // The full scan of the first missing folder also takes in the folders below it and the new
    // file, so one message is enough.
    fillTreeNode (node->children.back(), newPath, false);
    std::stable_sort (node->children.begin(), node->children.end(), compDirectories);
    refreshPresetList();
    sendActionMessage ("5:" + newPath);
}

// Moves files into a folder one by one, so a failure affects only its own path. Afterwards only
// the folders involved are read again, then the list is rebuilt, the selection restored and the
// listeners told.
juce::StringArray KVPresetManager::moveFiles (const juce::StringArray& paths, const juce::String& folder)
{
    juce::StringArray notMoved;
    // The current preset is followed by its path: the list's order changes with the move.
    auto current = getCurrentPresetInfo().path;
    for (const auto& path : paths)
    {
        if (! isAbsoluteFilePath (path) || ! isAbsoluteFilePath (folder))
        {
            notMoved.add (path);
            continue;
        }
        const juce::File source (path);
        const juce::File destination (folder);
        const auto target = destination.getChildFile (source.getFileName());
        // Never replace a file that is already there (the user's other preset, or the file itself).
        if (! source.existsAsFile() || ! destination.isDirectory() || target.exists() || ! source.moveFileTo (target))
            notMoved.add (path);
        else if (path == current)
            current = target.getFullPathName();
    }

    // Destination and sources are read again with filesOnly, so their child nodes stay as they
    // are.
    if (auto* node = findTreeNode (folder).second)
        fillTreeNode (*node, folder, true);

    // Several files from one folder lead to a single scan and a single message for it. Folders of
    // files that were not moved are included too.
    juce::StringArray sources;
    for (const auto& path : paths)
        sources.addIfNotAlreadyThere (path.upToLastOccurrenceOf ("/", false, false), false);
    std::sort (sources.begin(), sources.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& source : sources)
        if (auto* node = findTreeNode (source).second)
            fillTreeNode (*node, source, true);

    refreshPresetList();
    // Cleared first, so that a current preset no longer in the list leaves nothing selected
    // instead of whatever now stands at the old index.
    currentIndex = -1;
    if (current.isNotEmpty())
        usePreset (current, false);
    // The messages come last, when tree, list and selection agree again, with the destination
    // before the sources.
    sendActionMessage ("4:" + folder);
    for (const auto& source : sources)
        sendActionMessage ("4:" + source);
    return notMoved;
}

// --- Loading ---------------------------------------------------------------------------------

bool KVPresetManager::loadPreset (const juce::String& path)
{
    // Loads first and selects afterwards, so a failed load leaves the current preset as it was.
    // Tuning, chord, pattern and riff presets are not loaded here and answer false.
    bool loaded = false;
    switch (presetType)
    {
        case instrumentPreset:
            loaded = loadGlobalPreset (path);
            break;
        case compressorPreset:
        case delayPreset:
        case eqPreset:
        case reverbPreset:
        case ampPreset:
            // The tests run from left to right, so the loader is called only if one is set and the
            // path names an existing file.
            loaded = presetLoader != nullptr && isAbsoluteFilePath (path) && juce::File (path).existsAsFile()
                  && presetLoader (path, presetType);
            break;
        default:
            return false;
    }

    if (! loaded)
        return false;
    // A file outside the library can be loaded as well; it is not found in the list, so the
    // selection stays while the answer is still true.
    usePreset (path, true);
    return true;
}

bool KVPresetManager::loadGlobalPreset (const juce::String& path)
{
    if (! isAbsoluteFilePath (path) || ! juce::File (path).existsAsFile())
        return false;
    const juce::File file (path);
    // A loader, when set, does the whole job and its answer is final. The parameter list is needed
    // only without one, so it is tested further down.
    if (presetLoader != nullptr)
        return presetLoader (path, instrumentPreset);

    auto document = KVUserFileXml::readFromFile (file);
    if (document == nullptr || paramList == nullptr)
        return false;
    // The state loader's answer counts: a document it refuses is not reported as loaded.
    return paramList->loadState (document.get());
}
