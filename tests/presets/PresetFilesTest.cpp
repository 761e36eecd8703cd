// The browser's file operations on a library: files taken in from outside are
// copied (wanted kinds only, originals kept, a same-named file replaced only
// when asked), renames and moves keep inside the library and never overwrite,
// deletes remove only the library's own files; the library follows each change.

#include "PresetTestUtils.h"
#include "presets/KVPresetFiles.h"
#include "presets/KVPresetManager.h"

#include <juce_events/juce_events.h>

using namespace presettest;

namespace
{
// Builds the expected list from several texts, which can mix literals and computed paths.
juce::StringArray strings (std::initializer_list<juce::String> texts)
{
    juce::StringArray result;
    for (const auto& t : texts)
        result.add (t);
    return result;
}

// The author is the only content, so a test can tell from a file's text whether it was kept or
// replaced by one of the same name.
void writeComp (const juce::File& file, const juce::String& author = "me")
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<comp Author=\"" + author + "\"/>");
}

/** A compressor library on a fresh folder with Rock/A and Rock/B and Jazz/C. */
struct Library
{
    // The files must exist before fillTreeNode scans the folder, and refreshPresetList then builds
    // the list from that tree. The log is attached last, so it starts with the messages of the
    // test's own actions.
    Library()
    {
        root = freshFolder ("presetFiles");
        lib = root.getChildFile ("Lib");
        outside = root.getChildFile ("Outside");
        outside.createDirectory();
        writeComp (lib.getChildFile ("Rock/A.fxcompstate"));
        writeComp (lib.getChildFile ("Rock/B.fxcompstate"));
        writeComp (lib.getChildFile ("Jazz/C.fxcompstate"));
        manager = std::make_unique<KVPresetManager> (compressorPreset, nullptr);
        manager->fillTreeNode (manager->root, lib.getFullPathName(), false);
        manager->refreshPresetList();
        manager->addActionListener (&log);
        files = std::make_unique<KVPresetFiles> (*manager);
    }
    // Runs before any member is destroyed, so the manager and the log are both still alive when
    // they are separated.
    ~Library() { manager->removeActionListener (&log); }

    juce::String path (const juce::String& relative) const { return lib.getChildFile (relative).getFullPathName(); }
    // Asks the manager and not the disk, so a comparison shows whether the library has followed a
    // file change, and in which order it lists the presets.
    juce::StringArray listed (const juce::String& folder) const
    {
        juce::StringArray result;
        for (const auto& p : manager->getPresets (path (folder)))
            result.add (p.name);
        return result;
    }

    struct Log : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray take()
        {
            // Action messages are delivered through the message loop and not during the call that
            // sends them. Running the loop for 30 ms lets them arrive before the list is handed
            // over and emptied for the next step.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            auto result = messages;
            messages.clear();
            return result;
        }
        juce::StringArray messages;
    } log;

    juce::File root, lib, outside;
    // The manager is declared before the file operations built on it, so it is destroyed after
    // them.
    std::unique_ptr<KVPresetManager> manager;
    std::unique_ptr<KVPresetFiles> files;
};
} // namespace

TEST (PresetFiles, NamesTypedByTheUserCannotLeaveTheFolder)
{
    // An empty text as refusal means the name is accepted, which includes a name of blanks only. A
    // dot is refused anywhere, not just in "..", so "My.Preset" fails as well.
    const struct { const char* name; const char* refusal; } cases[] = {
        { "Clean", "" },
        { "   ", "" },
        { "", KVPresetFiles::emptyNameText },
        { "..", KVPresetFiles::forbiddenNameText },
        { "../Other", KVPresetFiles::forbiddenNameText },
        { "a/b", KVPresetFiles::forbiddenNameText },
        { "a\\b", KVPresetFiles::forbiddenNameText },
        { "My.Preset", KVPresetFiles::forbiddenNameText },
        { "what?", KVPresetFiles::forbiddenNameText },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVPresetFiles::checkName (c.name), juce::String (c.refusal)) << c.name;
}

TEST (PresetFiles, OnlyTheLibraryAndItsFoldersCount)
{
    Library l;
    // A folder whose name begins with the library's name is not inside it.
    l.root.getChildFile ("LibOther").createDirectory();
    // The link lies inside the library but leads out of it, so comparing path texts alone would
    // accept it.
    const auto link = l.lib.getChildFile ("Escape");
    ASSERT_TRUE (l.outside.createSymbolicLink (link, true));
    // A folder that does not exist yet, Rock/New, counts as inside. Paths with ".." are judged by
    // where they end: Lib/Rock/../.. is the parent of Lib. A relative path is never inside, even
    // if it names a library folder.
    const struct { juce::String folder; bool inside; } cases[] = {
        { l.lib.getFullPathName(), true },
        { l.path ("Rock"), true },
        { l.path ("Rock/New"), true },
        { l.root.getChildFile ("LibOther").getFullPathName(), false },
        { l.lib.getFullPathName() + "/../Outside", false },
        { l.lib.getFullPathName() + "/Rock/../..", false },
        { link.getFullPathName(), false },
        { "Rock", false },
        { l.outside.getFullPathName(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (l.files->isInLibrary (c.folder), c.inside) << c.folder;
}

TEST (PresetFiles, DroppedFilesAreSortedIntoCopiesQuestionsAndLeftOuts)
{
    Library l;
    // New has no counterpart in Rock and becomes a copy; A is already there and becomes a question
    // for the user.
    writeComp (l.outside.getChildFile ("New.fxcompstate"));
    writeComp (l.outside.getChildFile ("A.fxcompstate"), "stranger");
    l.outside.getChildFile ("notes.txt").replaceWithText ("x");
    // A folder with the wanted extension, which must not pass as a preset file.
    l.outside.getChildFile ("Folder.fxcompstate").createDirectory();
    const auto o = [&] (const char* n) { return l.outside.getChildFile (n).getFullPathName(); };

    // The last entry already lies in the destination. It is skipped and not reported as a clash,
    // since the question would be whether to replace a file with itself.
    const auto plan = l.files->planCopy ({ o ("New.fxcompstate"), o ("A.fxcompstate"), o ("notes.txt"),
                                           o ("Folder.fxcompstate"), o ("missing.fxcompstate"), l.path ("Rock/B.fxcompstate") },
                                         l.path ("Rock"));
    EXPECT_EQ (plan.copies, juce::StringArray (o ("New.fxcompstate")));
    EXPECT_EQ (plan.clashes, juce::StringArray (o ("A.fxcompstate")));
    EXPECT_EQ (plan.skipped, strings ({ o ("notes.txt"), o ("Folder.fxcompstate"), o ("missing.fxcompstate"),
                                                  l.path ("Rock/B.fxcompstate") }));

    // A folder outside the library takes nothing.
    EXPECT_EQ (l.files->planCopy ({ o ("New.fxcompstate") }, l.outside.getFullPathName()).skipped.size(), 1);
}

TEST (PresetFiles, CopyingInKeepsTheOriginalsAndReplacesOnlyWhenAsked)
{
    Library l;
    writeComp (l.outside.getChildFile ("New.fxcompstate"));
    writeComp (l.outside.getChildFile ("A.fxcompstate"), "stranger");
    l.outside.getChildFile ("notes.txt").replaceWithText ("x");
    const auto o = [&] (const char* n) { return l.outside.getChildFile (n).getFullPathName(); };
    // Keeps the text of the library's own A, to show below that a refused copy left it as it was.
    const auto before = juce::File (l.path ("Rock/A.fxcompstate")).loadFileAsString();

    // With false as the last argument a clash is left uncopied. The result lists the unwanted
    // kinds first and the clashes after them, so notes.txt precedes A although it was passed
    // later.
    const auto notCopied = l.files->copyIn ({ o ("New.fxcompstate"), o ("A.fxcompstate"), o ("notes.txt") }, l.path ("Rock"), false);
    EXPECT_EQ (notCopied, strings ({ o ("notes.txt"), o ("A.fxcompstate") }));
    EXPECT_EQ (l.listed ("Rock"), strings ({ "A", "B", "New" }));
    EXPECT_EQ (juce::File (l.path ("Rock/A.fxcompstate")).loadFileAsString(), before);
    EXPECT_FALSE (juce::File (l.path ("Rock/notes.txt")).exists());
    for (const char* n : { "New.fxcompstate", "A.fxcompstate", "notes.txt" })
        EXPECT_TRUE (l.outside.getChildFile (n).existsAsFile()) << n;
    // The only message is "1:" for the added file; the refused A and the ignored text file cause
    // none.
    EXPECT_EQ (l.log.take(), juce::StringArray ("1:" + l.path ("Rock/New.fxcompstate")));

    // With true the same clash is replaced and nothing is left over. The file was already listed,
    // so the message is "3:" for a changed preset instead of "1:".
    EXPECT_TRUE (l.files->copyIn ({ o ("A.fxcompstate") }, l.path ("Rock"), true).isEmpty());
    EXPECT_TRUE (juce::File (l.path ("Rock/A.fxcompstate")).loadFileAsString().contains ("stranger"));
    EXPECT_TRUE (l.outside.getChildFile ("A.fxcompstate").existsAsFile());
    EXPECT_EQ (l.log.take(), juce::StringArray ("3:" + l.path ("Rock/A.fxcompstate")));
}

TEST (PresetFiles, RenameKeepsTheKindAndNeverOverwrites)
{
    Library l;
    // Makes A the current preset without a message, so that the rename has a selection to carry
    // along.
    l.manager->usePreset (l.path ("Rock/A.fxcompstate"), false);

    // An empty result means success. The new name is given without an extension and the file keeps
    // its own; the list is in order again afterwards, with B before Crunch.
    EXPECT_EQ (l.files->rename (l.path ("Rock/A.fxcompstate"), "Crunch"), "");
    EXPECT_EQ (l.listed ("Rock"), strings ({ "B", "Crunch" }));
    EXPECT_EQ (l.manager->getCurrentPath(), l.path ("Rock/Crunch.fxcompstate"));
    EXPECT_EQ (l.manager->getCurrentPresetInfo().name, "Crunch");
    // The library sees a rename as one file gone, "2:", and one added, "1:". Each message is
    // looked for on its own, so neither order nor further messages matter here.
    const auto messages = l.log.take();
    EXPECT_TRUE (messages.contains ("2:" + l.path ("Rock/A.fxcompstate")));
    EXPECT_TRUE (messages.contains ("1:" + l.path ("Rock/Crunch.fxcompstate")));

    // Each refusal has its own text. "nameTakenText" depends on the rename above having put Crunch
    // into the same folder.
    const struct { juce::String path; const char* name; juce::String error; } refused[] = {
        { l.path ("Rock/B.fxcompstate"), "Crunch", KVPresetFiles::nameTakenText },
        { l.path ("Rock/B.fxcompstate"), "../../Outside/B", KVPresetFiles::forbiddenNameText },
        { l.path ("Rock/B.fxcompstate"), "", KVPresetFiles::emptyNameText },
        { l.outside.getChildFile ("X.fxcompstate").getFullPathName(), "Y", KVPresetFiles::outsideText },
        { l.path ("Rock/Missing.fxcompstate"), "Y", KVPresetFiles::failedText },
    };
    for (const auto& c : refused)
        EXPECT_EQ (l.files->rename (c.path, c.name), c.error) << c.name;
    // After five refusals B is still on disk and the list is unchanged.
    EXPECT_TRUE (juce::File (l.path ("Rock/B.fxcompstate")).existsAsFile());
    EXPECT_EQ (l.listed ("Rock"), strings ({ "B", "Crunch" }));
}

TEST (PresetFiles, DeleteRemovesOnlyLibraryFiles)
{
    Library l;
    writeComp (l.outside.getChildFile ("Keep.fxcompstate"));
    l.lib.getChildFile ("Rock/readme.txt").replaceWithText ("x");

    EXPECT_EQ (l.files->remove (l.outside.getChildFile ("Keep.fxcompstate").getFullPathName()), KVPresetFiles::outsideText);
    // The file lies inside the library folder but is not of the wanted kind, so it gets the same
    // refusal as a file from elsewhere.
    EXPECT_EQ (l.files->remove (l.path ("Rock/readme.txt")), KVPresetFiles::outsideText);
    EXPECT_TRUE (l.outside.getChildFile ("Keep.fxcompstate").existsAsFile());
    EXPECT_TRUE (l.lib.getChildFile ("Rock/readme.txt").existsAsFile());

    // On success the file is gone from the disk and from the list, and a single "2:" message names
    // its old path.
    EXPECT_EQ (l.files->remove (l.path ("Rock/B.fxcompstate")), "");
    EXPECT_FALSE (juce::File (l.path ("Rock/B.fxcompstate")).exists());
    EXPECT_EQ (l.listed ("Rock"), juce::StringArray ("A"));
    EXPECT_EQ (l.log.take(), juce::StringArray ("2:" + l.path ("Rock/B.fxcompstate")));
}

TEST (PresetFiles, MovesStayInTheLibraryKeepSameNamedFilesAndFollowTheCurrentPreset)
{
    Library l;
    // A second A, written after the library was scanned, so refreshContent is needed before the
    // manager knows of it.
    writeComp (l.lib.getChildFile ("Jazz/A.fxcompstate"), "jazz");
    l.manager->refreshContent();
    l.manager->usePreset (l.path ("Rock/B.fxcompstate"), false);

    // The result lists the files that stayed behind. A clashes with the one in Jazz and remains in
    // Rock, while B is still moved: one refusal does not stop the rest.
    const auto refused = l.files->move ({ l.path ("Rock/A.fxcompstate"), l.path ("Rock/B.fxcompstate") }, l.path ("Jazz"));
    EXPECT_EQ (refused, juce::StringArray (l.path ("Rock/A.fxcompstate")));
    EXPECT_EQ (l.listed ("Jazz"), strings ({ "A", "B", "C" }));
    EXPECT_EQ (l.listed ("Rock"), juce::StringArray ("A"));
    // The author "jazz" proves that the destination's file is the original one.
    EXPECT_TRUE (juce::File (l.path ("Jazz/A.fxcompstate")).loadFileAsString().contains ("jazz"));
    // The current preset is the moved file, not whatever took its place in the list.
    EXPECT_EQ (l.manager->getCurrentPresetInfo().path, l.path ("Jazz/B.fxcompstate"));

    // A destination outside the library refuses the file and leaves it where it was.
    EXPECT_EQ (l.files->move ({ l.path ("Jazz/C.fxcompstate") }, l.outside.getFullPathName()).size(), 1);
    EXPECT_TRUE (juce::File (l.path ("Jazz/C.fxcompstate")).existsAsFile());
}
