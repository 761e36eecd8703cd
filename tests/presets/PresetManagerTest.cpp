/*
 * Runs KVPresetManager and the records beneath it on real folders filled with small XML files.
 * fillTreeNode scans a folder into the FileTreeNode tree, and refreshPresetList then makes the
 * flat list whose positions serve as preset indexes. Selecting, loading, moving and file events
 * work on that state and announce changes as action messages: "0" for a selection, or a number and
 * a path for changes in the library. Messages arrive through the message loop, so a test has to
 * call take() before it compares them.
 */
#include "PresetTestUtils.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVPresetManager.h"
#include "presets/KVProperty.h"

#include <juce_events/juce_events.h>

using namespace presettest;

namespace
{
// Listens for its whole lifetime, so it must be declared after the manager it watches; it then
// goes first and removes itself from a manager that still exists.
struct MessageLog : juce::ActionListener
{
    explicit MessageLog (KVPresetManager& m) : manager (m) { manager.addActionListener (this); }
    ~MessageLog() override { manager.removeActionListener (this); }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    juce::StringArray take()
    {
        // Runs the message loop for 30 ms so that pending messages are delivered. Emptying the
        // list afterwards makes each take() cover just the steps since the previous one, and an
        // empty result shows that nothing was sent.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        auto result = messages;
        messages.clear();
        return result;
    }

    KVPresetManager& manager;
    juce::StringArray messages;
};

// The attributes are put into the element as they are, so callers pass complete Name="value" text.
void writeRiff (const juce::File& file, const juce::String& attributes = {})
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Riff Author=\"me\" " + attributes + "/>");
}

/** A riff library on a folder of the test, as the browser's folder button sets it. */
std::unique_ptr<KVPresetManager> riffLibrary (const juce::File& folder)
{
    // The constructor chooses a folder by itself; filling the root again replaces that with the
    // test's folder. The list must be refreshed after the scan, as it is built from the tree.
    auto m = std::make_unique<KVPresetManager> (riffPreset, nullptr);
    m->fillTreeNode (m->root, folder.getFullPathName(), false);
    m->refreshPresetList();
    return m;
}

juce::StringArray names (const std::vector<PresetInfo>& list)
{
    juce::StringArray result;
    for (const auto& p : list)
        result.add (p.name);
    return result;
}
} // namespace

TEST (PresetRecords, NameOrdersAndContainment)
{
    PresetInfo a, b;
    // Names compare without regard to case, as if in capitals: "Z" comes before "_", so both
    // "Zebra" and "zebra" precede "_x". "Lead" and "lead" are equal, hence neither is before the
    // other, as a sort requires.
    const struct { const char* first; const char* second; bool before; } orders[] = {
        { "abc", "ABD", true }, { "Zebra", "_x", true }, { "zebra", "_x", true }, { "9", "a", true }, { "Lead", "lead", false }
    };
    for (const auto& o : orders)
    {
        a.name = o.first;
        b.name = o.second;
        EXPECT_EQ (compFiles (a, b), o.before) << o.first << " " << o.second;
    }

    // Containment ignores case and needs a separator after the outer path. So "/a/bc" is not in
    // "/a/b" and a folder is not inside itself, but "/a/b/" with its trailing separator does
    // count. An empty outer path contains nothing.
    const struct { const char* inner; const char* outer; bool inside; } containment[] = {
        { "/A/b/c", "/a/B", true }, { "/a/b", "/a/b", false }, { "/a/bc", "/a/b", false }, { "/a/b/", "/a/b", true }, { "/a", "/a/b", false }, { "/a", "", false }
    };
    for (const auto& c : containment)
        EXPECT_EQ (isDirectoryInDirectory (c.inner, c.outer), c.inside) << c.inner << " in " << c.outer;

    // A new record is marked invalid and has time 0, which is how an unread preset can be told
    // apart.
    EXPECT_FALSE (PresetInfo().valid);
    EXPECT_EQ (PresetInfo().lastModified.toMilliseconds(), 0);
}

TEST (PresetRecords, FindNodeAndClear)
{
    FileTreeNode root;
    for (const char* n : { "Blues", "Rock", "jazz" })
    {
        FileTreeNode child;
        child.name = n;
        child.presets.emplace_back();
        root.children.push_back (child);
    }
    // Sorting without regard to case gives Blues, jazz, Rock, so jazz has index 1 below.
    std::stable_sort (root.children.begin(), root.children.end(), compDirectories);
    // Taken only after the sort, which moves the nodes about and would leave the reference on
    // another folder. Adding to rock's own children does not disturb it.
    auto& rock = *root.findNode ("rock").second;
    for (const char* n : { "Heavy", "Alt" })
    {
        FileTreeNode child;
        child.name = n;
        child.presets.emplace_back();
        rock.children.push_back (child);
    }
    std::stable_sort (rock.children.begin(), rock.children.end(), compDirectories);

    auto found = root.findNode ("Rock/Heavy");
    ASSERT_NE (found.second, nullptr);
    EXPECT_EQ (found.second->name, "Heavy");
    // The index is the position in the direct parent: Heavy follows Alt inside Rock and therefore
    // has 1, wherever Rock itself stands.
    EXPECT_EQ (found.first, 1);
    EXPECT_EQ (root.findNode ("JAZZ").first, 1);
    // One missing step makes the whole path fail, and so do an empty path and a leading separator.
    // The pointer is null in each case.
    EXPECT_EQ (root.findNode ("Rock/Missing").second, nullptr);
    EXPECT_EQ (root.findNode ("").second, nullptr);
    EXPECT_EQ (root.findNode ("/Rock").second, nullptr);

    // Clearing empties the presets at every depth but keeps the folder nodes, so the paths can
    // still be found.
    root.clear();
    EXPECT_EQ (root.children.size(), 3u);
    EXPECT_TRUE (root.findNode ("Rock/Heavy").second->presets.empty());
    EXPECT_TRUE (root.findNode ("Blues").second->presets.empty());
}

TEST (PresetManager, WildcardsGiveExtensions)
{
    // A trailing semicolon adds nothing, but an empty part between two semicolons gives an empty
    // extension, as does a part without a dot.
    const struct { const char* wildcards; std::vector<juce::String> extensions; } cases[] = {
        { "*.a;*.b", { "a", "b" } }, { "*.a;", { "a" } }, { "*.a;;*.b", { "a", "", "b" } }, { "x", { "" } }, { "*.griff", { "griff" } }
    };
    for (const auto& c : cases)
    {
        KVPresetManager m (nullptr, "me", "T", c.wildcards, riffPreset);
        EXPECT_EQ (m.wantedExtensions, c.extensions) << c.wildcards;
    }

    KVPresetManager m (nullptr, "me", "T", "*.griff", riffPreset);
    // Case does not matter, and the last extension decides: "Song.griff.bak" is a bak file.
    EXPECT_TRUE (m.isWantedFile (juce::File ("/x/Song.Griff")));
    EXPECT_FALSE (m.isWantedFile (juce::File ("/x/Song.griff.bak")));
}

TEST (PresetManager, FolderFromTheSettingsOrTheKindsDefault)
{
    // Removes what earlier tests left, so the first manager meets no settings file and must fall
    // back on the default folder of its kind.
    TestFolders::resetMakerFolder();
    auto& info = LocalAppInfo::getInstance();
    {
        KVPresetManager m (compressorPreset, nullptr);
        EXPECT_EQ (m.root.path, info.getKVPath() + "/FX/Compressor");
        EXPECT_FALSE (KVProperty::getSettingsFile ("info", info.getAppName()).exists()) << "no settings file is created";
        // Until something is chosen the current preset is a placeholder with a name, path and
        // category, although its index of -1 says that nothing in the list is selected.
        EXPECT_EQ (m.currentPreset.name, "Preset");
        EXPECT_EQ (m.currentPreset.path, m.root.path + "/Preset.fxcompstate");
        EXPECT_EQ (m.currentPreset.category, "Rock");
        EXPECT_EQ (m.getCurrentIndex(), -1);
        EXPECT_EQ (m.title, "FX-Comp");
    }

    // The settings file has to exist first, because setKey does not create one.
    KVFirstStart::install();
    // Stores the "not found" text itself as the value, in different capitals. It must be treated
    // like a missing key, so that the default folder is used and written back in its place.
    KVProperty::setKey ("info", info.getAppName(), "CompPath", "keyNOTfound");
    {
        KVPresetManager m (compressorPreset, nullptr);
        EXPECT_EQ (m.root.path, info.getKVPath() + "/FX/Compressor");
        EXPECT_EQ (KVProperty::readKey ("info", info.getAppName(), "CompPath").toString(), m.root.path) << "written back";
    }
    // A folder that exists and is named in the settings wins over the default.
    const auto custom = freshFolder ("custom-comp");
    KVProperty::setKey ("info", info.getAppName(), "CompPath", custom.getFullPathName());
    KVPresetManager m (compressorPreset, nullptr);
    EXPECT_EQ (m.root.path, custom.getFullPathName());
    // Ten kinds have a settings key for their folder; the rack kind has none.
    EXPECT_EQ (KVPresetManager::presetPathMap_.size(), 10u);
    EXPECT_EQ (KVPresetManager::presetPathMap_.count (fxRackPreset), 0u);
}

TEST (PresetManager, ScanListsWantedFilesInTreeOrder)
{
    const auto folder = freshFolder ("scan");
    // Mixes upper and lower case in names and extensions, an unwanted kind, an unreadable file
    // with a wanted extension, nested folders and a folder whose name begins with a dot.
    writeRiff (folder.getChildFile ("b.griff"));
    writeRiff (folder.getChildFile ("A.griff"), "Tempo=\"95\" Measures=\"abc\" Rating=\"-3\"");
    writeRiff (folder.getChildFile ("x.GRIFF"), "Rating=\"4\"");
    folder.getChildFile ("c.txt").replaceWithText ("<Riff/>");
    folder.getChildFile ("._x.griff").replaceWithText ("\x01\x02 not xml");
    writeRiff (folder.getChildFile ("Rock/Heavy/h.griff"));
    writeRiff (folder.getChildFile ("Rock/r.griff"));
    writeRiff (folder.getChildFile (".hidden/z.griff"));

    auto m = riffLibrary (folder);
    // A folder's own files come first in name order, then its sub-folders one after the other.
    // That gives A, b, x from the root, z from .hidden, then r from Rock before h from Rock/Heavy.
    // The text file and the unreadable "._x.griff" are left out.
    EXPECT_EQ (names (m->getPresetList()).joinIntoString (","), "A,b,x,z,r,h");
    EXPECT_EQ (m->root.children.size(), 2u);
    EXPECT_EQ (m->root.children[0].name, ".hidden");

    const auto a = m->getPresetList()[0];
    EXPECT_EQ (a.tempo, 95);
    EXPECT_EQ (a.measures, 0) << "a present but non-numeric Measures reads 0";
    // A negative rating is raised to 0.
    EXPECT_EQ (a.rating, 0.0f);
    EXPECT_EQ (a.author, "me");
    EXPECT_TRUE (a.valid);
    EXPECT_GT (a.lastModified.toMilliseconds(), 0);
    const auto b = m->getPresetList()[1];
    // b has no Tempo or Measures attribute, so the defaults 60 and 1 apply. A missing Measures
    // thus differs from a malformed one, which gives 0 above.
    EXPECT_EQ (b.tempo, 60);
    EXPECT_EQ (b.measures, 1);
    EXPECT_EQ (m->getPresetList()[2].rating, 4.0f);

    // With a trailing separator the name after the last separator is empty, but the paths of the
    // files must not get a doubled separator.
    KVPresetManager slash (riffPreset, nullptr);
    slash.fillTreeNode (slash.root, folder.getFullPathName() + "/", false);
    slash.refreshPresetList();
    EXPECT_EQ (slash.root.name, "") << "a folder given with a trailing separator";
    EXPECT_EQ (slash.getPresetList()[0].path, folder.getChildFile ("A.griff").getFullPathName());
    // Index 4 is r in Rock, which checks that a selection by path still finds its way into a
    // sub-folder from such a root.
    slash.usePreset (slash.getPresetList()[4].path, false);
    EXPECT_EQ (slash.currentPreset.name, "r");

    // A relative folder (as a relative home folder in the environment gives)
    // is no folder to scan: the scan ends at once with nothing.
    for (const auto* relative : { "presets", "my/presets/", "./presets" })
    {
        KVPresetManager other (riffPreset, nullptr);
        other.fillTreeNode (other.root, relative, false);
        other.refreshPresetList();
        EXPECT_TRUE (other.getPresetList().empty()) << relative;
        EXPECT_TRUE (other.root.children.empty()) << relative;
    }

    // Rescanning only the root's files keeps the sub-folders untouched.
    m->fillTreeNode (m->root, folder.getFullPathName(), true);
    m->refreshPresetList();
    // Three files of the root and three from the sub-folders: the latter would be lost if the
    // rescan had dropped the children.
    EXPECT_EQ (m->getPresetList().size(), 6u);
}

TEST (PresetManager, DescriptionsByKind)
{
    const auto folder = freshFolder ("kinds");
    folder.getChildFile ("p.strumseq").replaceWithText ("<Pattern BPM=\"95\" Key=\"A\" Quantize=\"1/8\"/>");
    folder.getChildFile ("s.KGRTSTATE").replaceWithText ("<KTG_STATE Lib=\"L\" Dist=\"Crunch\" Type=\"Rhythm\"/>");
    // The wildcard "*" and the riff kind show that the description follows the file and not the
    // kind of the manager.
    KVPresetManager m (nullptr, "", "T", "*", riffPreset);

    PresetInfo pattern;
    m.updatePresetInfo (pattern, folder.getChildFile ("p.strumseq"));
    EXPECT_EQ (pattern.tempo, 95);
    // The file does have a Key attribute, but for a pattern it is not taken over; tempo and
    // quantize are.
    EXPECT_EQ (pattern.key, "");
    EXPECT_EQ (pattern.quantize, "1/8");

    // The extension in capitals is recognised too, and the state's own attributes are filled in.
    PresetInfo state;
    m.updatePresetInfo (state, folder.getChildFile ("s.KGRTSTATE"));
    EXPECT_EQ (state.lib, "L");
    EXPECT_EQ (state.dist, "Crunch");
    EXPECT_EQ (state.type, "Rhythm");

    PresetInfo missing;
    m.updatePresetInfo (missing, folder.getChildFile ("none.griff"));
    // A file that does not exist leaves the record as a new one: invalid and with time 0.
    EXPECT_FALSE (missing.valid);
    EXPECT_EQ (missing.lastModified.toMilliseconds(), 0);
}

TEST (PresetManager, SymbolicLinkLoopIsNotFollowed)
{
    const auto folder = freshFolder ("loop");
    writeRiff (folder.getChildFile ("Sub/s.griff"));
    // One link leads back to the top folder and one to the folder it lies in. Following either
    // would scan the same files again and again, so s has to be listed exactly once.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Sub/back"), true));
    ASSERT_TRUE (folder.getChildFile ("Sub").createSymbolicLink (folder.getChildFile ("Sub/self"), true));

    auto m = riffLibrary (folder);
    EXPECT_EQ (names (m->getPresetList()).joinIntoString (","), "s");
}

TEST (PresetManager, SelectionAndNavigation)
{
    const auto folder = freshFolder ("select");
    for (const char* n : { "a", "b", "c" })
        writeRiff (folder.getChildFile (juce::String (n) + ".griff"));
    auto m = riffLibrary (folder);
    MessageLog log (*m);

    // With nothing selected, next starts at the first preset and previous at the last, index 2 of
    // three.
    EXPECT_EQ (m->getNextPreset().first, 0);
    EXPECT_EQ (m->getPrevPreset().first, 2);
    EXPECT_FALSE (m->getCurrentPresetInfo().valid);

    // Neither index refers to a preset, so no message is sent. The index 3 is nevertheless stored
    // as the current one, which the navigation must be able to cope with.
    m->usePreset (-1);
    m->usePreset (3);
    EXPECT_EQ (m->getCurrentIndex(), 3);
    m->usePreset (3);
    EXPECT_TRUE (log.take().isEmpty());

    m->usePreset (2);
    EXPECT_EQ (log.take(), juce::StringArray ("0"));
    EXPECT_EQ (m->currentPreset.name, "c");
    // Choosing the index that is already current stays silent.
    m->usePreset (2);
    EXPECT_TRUE (log.take().isEmpty());
    // Going on from the last preset wraps round to the first.
    EXPECT_EQ (m->getNextPreset(), std::make_pair (0, folder.getChildFile ("a.griff").getFullPathName()));

    // The path is compared without regard to case, and false as the second argument keeps the
    // change silent.
    m->usePreset (folder.getChildFile ("A.GRIFF").getFullPathName(), false);
    EXPECT_EQ (m->getCurrentIndex(), 0);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_EQ (m->getPrevPreset().first, 2);
    // By path the message is sent on request even though index 0 is already current, unlike the
    // choice by index above.
    m->usePreset (folder.getChildFile ("a.griff").getFullPathName(), true);
    EXPECT_EQ (log.take(), juce::StringArray ("0"));
    // An unknown path changes nothing: the previous selection stays and no message goes out.
    m->usePreset ("/elsewhere/a.griff", true);
    EXPECT_EQ (m->getCurrentIndex(), 0);
    EXPECT_TRUE (log.take().isEmpty());

    KVPresetManager empty (nullptr, "", "T", "*.none", riffPreset);
    // An empty list has nowhere to go, so both directions give -1 and an empty path.
    EXPECT_EQ (empty.getNextPreset(), std::make_pair (-1, juce::String()));
    EXPECT_EQ (empty.getPrevPreset(), std::make_pair (-1, juce::String()));
}

TEST (PresetManager, SelectionByPathWhereSiblingFoldersShareAPrefix)
{
    const auto folder = freshFolder ("prefix");
    writeRiff (folder.getChildFile ("Rock/Sub/deep.griff"));
    writeRiff (folder.getChildFile ("Rock 2/near.griff"));
    auto m = riffLibrary (folder);
    const auto deep = folder.getChildFile ("Rock/Sub/deep.griff").getFullPathName();
    // The path of "Rock 2" begins with that of "Rock", so the search has to compare whole folder
    // names to end up in the right branch.
    m->usePreset (deep, false);
    EXPECT_EQ (m->currentPreset.path, deep);
}

TEST (PresetManager, FileEvents)
{
    const auto folder = freshFolder ("events");
    writeRiff (folder.getChildFile ("X.griff"));
    auto m = riffLibrary (folder);
    MessageLog log (*m);

    const auto x = folder.getChildFile ("X.griff");
    writeRiff (x, "Author=\"again\"");
    // X is already in the list, so a created event for it counts as a change, "3:", and does not
    // add it twice.
    m->fileCreated (x);
    EXPECT_EQ (log.take(), juce::StringArray ("3:" + x.getFullPathName()));

    const auto y = folder.getChildFile ("y.griff");
    writeRiff (y);
    // A file not known so far is added to its folder and announced with "1:".
    m->fileCreated (y);
    EXPECT_EQ (log.take(), juce::StringArray ("1:" + y.getFullPathName()));
    EXPECT_EQ (m->getPresetList().size(), 2u);

    const auto broken = folder.getChildFile ("broken.griff");
    broken.replaceWithText ("no xml");
    // A file that cannot be read as XML is neither listed nor announced.
    m->fileCreated (broken);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_EQ (m->getPresetList().size(), 2u);

    const auto inNew = folder.getChildFile ("New/Deeper/n.griff");
    writeRiff (inNew);
    // Two folder levels are new at once. The single message "5:" names the topmost new folder, not
    // the file, since everything below it is new as well; the file can still be found in its own
    // folder.
    m->fileCreated (inNew);
    EXPECT_EQ (log.take(), juce::StringArray ("5:" + folder.getChildFile ("New").getFullPathName()));
    EXPECT_EQ (m->getPresets (folder.getChildFile ("New/Deeper").getFullPathName()).size(), 1u);

    const auto outside = freshFolder ("events-outside").getChildFile ("o.griff");
    writeRiff (outside);
    // Neither a wanted file outside the root nor an unwanted kind inside it may change the
    // library.
    m->fileCreated (outside);
    m->fileCreated (folder.getChildFile ("other.chords"));
    EXPECT_TRUE (log.take().isEmpty());
    // An unknown path gives a null node, while the root's own path is found with index 0.
    EXPECT_EQ (m->findTreeNode ("/elsewhere").second, nullptr);
    EXPECT_EQ (m->findTreeNode (folder.getFullPathName()).first, 0);

    KVPresetManager noFolder (nullptr, "", "T", "*.griff", riffPreset);
    // With no folder set there is nothing a file could belong to. y exists and is of the wanted
    // kind, so the empty root alone is the reason to ignore it.
    noFolder.fillTreeNode (noFolder.root, "", false);
    MessageLog noLog (noFolder);
    noFolder.fileCreated (y);
    EXPECT_TRUE (noLog.take().isEmpty());
    EXPECT_TRUE (noFolder.root.children.empty());
}

TEST (PresetManager, MovesNeverOverwrite)
{
    const auto folder = freshFolder ("move");
    const auto a = folder.getChildFile ("A/a.griff");
    const auto clash = folder.getChildFile ("A/same.griff");
    writeRiff (a);
    // The two files of the same name have different authors, so the text shows later which of them
    // survived.
    writeRiff (clash, "Author=\"source\"");
    writeRiff (folder.getChildFile ("B/same.griff"), "Author=\"destination\"");
    auto m = riffLibrary (folder);
    MessageLog log (*m);

    const auto b = folder.getChildFile ("B").getFullPathName();
    // a is moved although its neighbour clashes; the clash is returned and stays in its folder.
    // Each of the two folders gets one "4:" message, the destination before the source.
    const auto notMoved = m->moveFiles ({ a.getFullPathName(), clash.getFullPathName() }, b);
    EXPECT_EQ (notMoved, juce::StringArray (clash.getFullPathName()));
    EXPECT_EQ (log.take(), juce::StringArray ("4:" + b, "4:" + folder.getChildFile ("A").getFullPathName()));
    EXPECT_EQ (names (m->getPresets (b)).joinIntoString (","), "a,same");
    EXPECT_EQ (names (m->getPresets (folder.getChildFile ("A").getFullPathName())).joinIntoString (","), "same");
    EXPECT_TRUE (folder.getChildFile ("B/same.griff").loadFileAsString().contains ("destination"));
    EXPECT_TRUE (clash.existsAsFile());
}

TEST (PresetManager, Loading)
{
    const auto folder = freshFolder ("load");
    writeRiff (folder.getChildFile ("r.griff"));
    auto riffs = riffLibrary (folder);
    EXPECT_FALSE (riffs->loadPreset (folder.getChildFile ("r.griff").getFullPathName())) << "riffs are loaded by the riff page";

    folder.getChildFile ("c.fxcompstate").replaceWithText ("<Compressor/>");
    KVPresetManager comp (compressorPreset, nullptr);
    comp.fillTreeNode (comp.root, folder.getFullPathName(), false);
    comp.refreshPresetList();
    MessageLog log (comp);
    // A file that exists and is listed is still not loaded as long as no loader has been set.
    EXPECT_FALSE (comp.loadPreset (folder.getChildFile ("c.fxcompstate").getFullPathName())) << "no loader wired";

    juce::StringArray loaded;
    // The loader gets the path and the kind and decides by its return value whether the preset
    // counts as loaded. Refusing by file name lets one loader serve both outcomes.
    comp.setPresetLoader ([&] (const juce::String& path, PresetType kind) {
        loaded.add (path + "|" + juce::String ((int) kind));
        return ! path.contains ("refused");
    });
    const auto path = folder.getChildFile ("c.fxcompstate").getFullPathName();
    EXPECT_TRUE (comp.loadPreset (path));
    // The loader was called once, with the kind number 1. Only then is the preset selected and "0"
    // sent.
    EXPECT_EQ (loaded, juce::StringArray (path + "|1"));
    EXPECT_EQ (comp.getCurrentIndex(), 0);
    EXPECT_EQ (log.take(), juce::StringArray ("0"));

    folder.getChildFile ("refused.fxcompstate").replaceWithText ("<Compressor/>");
    // The file was written after the scan, so the list must be renewed for the refusal to come
    // from the loader and not from an unknown path.
    comp.refreshContent();
    EXPECT_FALSE (comp.loadPreset (folder.getChildFile ("refused.fxcompstate").getFullPathName()));
    // After a refusal the previously loaded preset remains the current one.
    EXPECT_EQ (comp.currentPreset.path, path);
    EXPECT_FALSE (comp.loadPreset (folder.getChildFile ("missing.fxcompstate").getFullPathName()));

    KVPresetManager instrument (instrumentPreset, nullptr);
    folder.getChildFile ("broken.kgrtstate").replaceWithText ("<KTG_STATE");
    EXPECT_FALSE (instrument.loadPreset (folder.getChildFile ("broken.kgrtstate").getFullPathName()));
}

TEST (PresetManager, RefreshAfterTheCurrentFileWasDeleted)
{
    const auto folder = freshFolder ("refresh");
    for (const char* n : { "a", "b", "c" })
        writeRiff (folder.getChildFile (juce::String (n) + ".griff"));
    auto m = riffLibrary (folder);
    MessageLog log (*m);
    m->usePreset (folder.getChildFile ("c.griff").getFullPathName(), false);
    // "0" sorts before the letters, so c moves from index 2 to 3. A refresh that kept the number
    // instead of the path would now point to b.
    writeRiff (folder.getChildFile ("0.griff"));
    m->refreshContent();
    EXPECT_EQ (m->getCurrentIndex(), 3) << "the current file is found again after an insertion";

    folder.getChildFile ("c.griff").deleteFile();
    m->refreshContent();
    EXPECT_EQ (m->getCurrentIndex(), -1) << "a deleted current file selects nothing, not a neighbour";
    // Neither refresh sends a selection message, even though the second one loses the selection.
    EXPECT_TRUE (log.take().isEmpty());
}
