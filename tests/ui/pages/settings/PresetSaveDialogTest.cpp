// The preset save dialogs: name rules, the path built from folder, name and
// the kind's extension, the replace question, a failed save, and what the
// instrument, effect and amplifier dialogs write.

#include "params/LocalParameters.h"
#include "presets/KVPresetManager.h"
#include "presets/KVUserFileXml.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/settings/GlobalPresetSaveDialog.h"

#include <gtest/gtest.h>

namespace
{
/** A dialog whose questions are answered by the test and whose messages are kept. */
template <typename Dialog>
struct Answered
{
    // The arguments go on to the dialog's own constructor, so one wrapper serves dialogs with
    // different parameters. The callbacks capture this; the object must not be moved after
    // construction.
    template <typename... Args>
    explicit Answered (Args&&... args) : dialog (std::forward<Args> (args)...)
    {
        dialog.tell = [this] (const juce::String& text) { told.add (text); };
        dialog.askReplace = [this] (std::function<void (bool)> answer)
        {
            ++questions;
            // Answers at once, with the value replace has at that moment, so a test can refuse
            // first, set it to true and save again.
            answer (replace);
        };
        dialog.reportFailure = [this] { ++failures; };
        // Shown explicitly because visibility is the sign of the outcome: a successful save hides
        // the dialog, while a refused or failed one leaves it open.
        dialog.setVisible (true);
    }

    // Goes the way of the file chooser. The ".txt" is dropped again by takeChosenFile(), and
    // save() adds the extension of the preset kind, so "Clean" ends up as Clean.gamp for an
    // amplifier.
    void saveAs (const juce::File& folder, const juce::String& name)
    {
        dialog.takeChosenFile (folder.getChildFile (name + ".txt").getFullPathName());
        dialog.save();
    }

    Dialog dialog;
    juce::StringArray told;
    int questions = 0, failures = 0;
    bool replace = false;
};

struct Folder
{
    // createTempFile() only picks an unused path and creates nothing, so the directory is made
    // here; the destructor removes it with its contents.
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
    juce::File dir { juce::File::createTempFile ("presets") };
};

// Counts direct children; elements nested deeper are not included.
int countChildren (const juce::XmlElement& e, const juce::String& tag)
{
    int n = 0;
    for (auto* child : e.getChildIterator())
        n += child->hasTagName (tag) ? 1 : 0;
    return n;
}
} // namespace

TEST (PresetSaveDialog, NamesAreRefusedOnlyWhenEmptyOrHoldingAForbiddenCharacter)
{
    // An empty refusal means the name is accepted. Names are not trimmed, so three spaces pass
    // while an empty name does not. The dot is forbidden too, so a typed name cannot bring its own
    // extension.
    const struct { const char* name; const char* refusal; } cases[] = {
        { "", PresetSaveDialog::emptyNameText },        { "My.Preset", PresetSaveDialog::forbiddenNameText },
        { "a/b", PresetSaveDialog::forbiddenNameText }, { "a\\b", PresetSaveDialog::forbiddenNameText },
        { "a:b", PresetSaveDialog::forbiddenNameText }, { "a*b", PresetSaveDialog::forbiddenNameText },
        { "a?b", PresetSaveDialog::forbiddenNameText }, { "a\"b", PresetSaveDialog::forbiddenNameText },
        { "a<b", PresetSaveDialog::forbiddenNameText }, { "a>b", PresetSaveDialog::forbiddenNameText },
        { "a|b", PresetSaveDialog::forbiddenNameText }, { "   ", "" },
        { "Clean Lead", "" },                            { "Crunch-2 (live)", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetSaveDialog::checkName (c.name), juce::String (c.refusal)) << "name \"" << c.name << "\"";
    EXPECT_EQ (juce::String (PresetSaveDialog::forbiddenNameText), "Name cannot contain /\\:*.?\"<>|");
}

TEST (PresetSaveDialog, PathsJoinFolderNameAndTheKindsExtensionAndBrowsingKeepsOnlyFolderAndStem)
{
    // The kind's extension comes as a file pattern; its star is dropped, and "*.gamp" adds ".gamp"
    // to the name as typed, spaces included.
    EXPECT_EQ (PresetSaveDialog::buildPath ("/f", "Clean", "*.gamp"), "/f/Clean.gamp");
    EXPECT_EQ (PresetSaveDialog::buildPath ("/f", "   ", "*.kgrtstate"), "/f/   .kgrtstate");

    // Only the last extension is cut, whatever it is. "Two.dots.gamp" leaves "Two.dots", a name
    // that checkName() then refuses because of its dot.
    const struct { const char* chosen; const char* folder; const char* name; } cases[] = {
        { "/A/B/My Lead.txt", "/A/B", "My Lead" },
        { "/A/B/Two.dots.gamp", "/A/B", "Two.dots" },
        { "/A/B/NoExtension", "/A/B", "NoExtension" },
    };
    for (const auto& c : cases)
    {
        const auto [folder, name] = PresetSaveDialog::splitChosenFile (c.chosen);
        EXPECT_EQ (folder, c.folder) << c.chosen;
        EXPECT_EQ (name, c.name) << c.chosen;
    }
}

TEST (PresetSaveDialog, ARefusedNameIsToldAndNothingIsWritten)
{
    ProcessorFixture fixture;
    Folder folder;
    Answered<FXPresetSaveDialog> d (nullptr, &fixture.processor->getParameterList(), compressorPreset);
    // Sets the folder, and the name as well, so the forbidden name has to be entered after this
    // call or it would be overwritten.
    d.dialog.takeChosenFile (folder.dir.getChildFile ("x.txt").getFullPathName());
    d.dialog.getNameField().setText ("My.Preset", juce::dontSendNotification);
    d.dialog.save();
    ASSERT_EQ (d.told.size(), 1);
    EXPECT_EQ (d.told[0], PresetSaveDialog::forbiddenNameText);
    EXPECT_FALSE (folder.dir.getChildFile ("My.Preset.fxcompstate").exists());
    EXPECT_TRUE (d.dialog.isVisible());
}

TEST (PresetSaveDialog, AnExistingFileIsReplacedOnlyAfterAYes)
{
    ProcessorFixture fixture;
    Folder folder;
    const auto target = folder.dir.getChildFile ("Clean.gamp");
    // Plain text that is no preset: if it is still there, nothing was written, and once it parses
    // as XML it was replaced.
    ASSERT_TRUE (target.replaceWithText ("keep me"));

    Answered<FXPresetSaveDialog> d (nullptr, &fixture.processor->getParameterList(), ampPreset);
    d.saveAs (folder.dir, "Clean");
    EXPECT_EQ (d.questions, 1);
    EXPECT_EQ (target.loadFileAsString(), "keep me");
    EXPECT_TRUE (d.dialog.isVisible()) << "a refused replace keeps the dialog open";
    EXPECT_EQ (d.dialog.getNameField().getText(), "Clean");

    // Saves again without choosing the file a second time, which works because a refused replace
    // keeps folder and name. The question is asked anew; the earlier answer is not remembered.
    d.replace = true;
    d.dialog.save();
    EXPECT_EQ (d.questions, 2);
    auto root = KVUserFileXml::readFromFile (target);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("amp"));
    EXPECT_EQ (d.dialog.getSavedPath(), target.getFullPathName());
    EXPECT_FALSE (d.dialog.isVisible());
}

TEST (PresetSaveDialog, ClosingTheReplaceQuestionAnswersCancel)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the question box needs a display";
    ProcessorFixture fixture;
    Folder folder;
    const auto target = folder.dir.getChildFile ("Clean.fxcompstate");
    ASSERT_TRUE (target.replaceWithText ("keep me"));

    // Used without Answered, so the dialog's own question box opens rather than the test's reply.
    FXPresetSaveDialog dialog (nullptr, &fixture.processor->getParameterList(), compressorPreset);
    dialog.takeChosenFile (target.getFullPathName());
    dialog.save();   // the dialog's own question box
    kittest::runMessages (50);
    KVAlertWindow* box = nullptr;
    // The box is a window of its own, so it is searched for among the desktop's top-level
    // components, after the messages that open it have run.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && box == nullptr; ++i)
        box = dynamic_cast<KVAlertWindow*> (juce::Desktop::getInstance().getComponent (i));
    ASSERT_NE (box, nullptr);
    // triggerClick() delivers the click later through the message queue, so the messages must run
    // before the file is checked. Closing the box counts as a no.
    box->closeButton().triggerClick();
    kittest::runMessages (100);
    EXPECT_EQ (target.loadFileAsString(), "keep me");
}

TEST (PresetSaveDialog, AFailedSaveIsReportedAndKeepsTheFields)
{
    ProcessorFixture fixture;
    Folder folder;
    Answered<GlobalPresetSaveDialog> d (nullptr, &fixture.processor->getParameterList(), &fixture.processor->getInstrument());
    d.dialog.getAuthorField().setText ("Me", juce::dontSendNotification);
    // The folder "missing" does not exist and the save does not create it, so the write fails.
    // That goes to reportFailure, and what was typed stays for another try.
    d.saveAs (folder.dir.getChildFile ("missing"), "Lead");
    EXPECT_EQ (d.failures, 1);
    EXPECT_TRUE (d.dialog.isVisible());
    EXPECT_EQ (d.dialog.getNameField().getText(), "Lead");
    EXPECT_EQ (d.dialog.getAuthorField().getText(), "Me");
}

TEST (PresetSaveDialog, TheInstrumentPresetCarriesItsTagsInOrderWithRatingZero)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& instrument = fixture.processor->getInstrument();
    // Saves into the instrument library itself instead of a temporary folder. The small struct
    // just keeps the folder.dir spelling of the other tests.
    struct { juce::File dir; } folder { juce::File (list.getPresetManager (instrumentPreset)->root.path) };   // the library
    const auto oldDb = instrument.dbName;
    // The Lib tag is taken from the instrument's database name, here "KGRTFg" for "Finger". The
    // old name is put back right after the save, before an ASSERT can leave the test early.
    instrument.dbName = "KGRTFg";
    Answered<GlobalPresetSaveDialog> d (nullptr, &list, &instrument);
    d.dialog.getAuthorField().setText ("Ann", juce::dontSendNotification);
    // Id 0 means that nothing is chosen, and the instrument preset then gets an empty Category. In
    // this dialog "Metal" has id 4, not 5 as in the browser, whose box starts with an entry for no
    // filter.
    d.dialog.getCategoryBox().setSelectedId (0, juce::dontSendNotification);
    d.dialog.getDistBox().setSelectedId (4, juce::dontSendNotification);
    d.dialog.getTypeBox().setSelectedId (1, juce::dontSendNotification);
    d.saveAs (folder.dir, "Clean Lead");
    instrument.dbName = oldDb;

    const auto file = folder.dir.getChildFile ("Clean Lead.kgrtstate");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    auto root = KVUserFileXml::readFromFile (file);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("KTG_STATE"));
    const juce::StringArray order { "Name", "Ver", "Author", "Category", "Dist", "Type", "Lib", "Rating" };
    // Stops here if there are too few attributes for the loop. More may follow after Rating; just
    // the first eight have a fixed order.
    ASSERT_GE (root->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (root->getAttributeName (i), order[i]);
    EXPECT_EQ (root->getStringAttribute ("Category"), "");
    EXPECT_EQ (root->getStringAttribute ("Dist"), "Metal");
    EXPECT_EQ (root->getStringAttribute ("Type"), "Lead");
    EXPECT_EQ (root->getStringAttribute ("Lib"), "Finger");
    EXPECT_EQ (root->getStringAttribute ("Rating"), "0");
    EXPECT_EQ (list.getPresetManager (instrumentPreset)->getCurrentPath(), file.getFullPathName())
        << "the saved preset becomes the current one";
}

TEST (PresetSaveDialog, LibraryLabelsAndPreselectionFollowTheirOwnCaseRules)
{
    EXPECT_EQ (GlobalPresetSaveDialog::libraryLabel ("KGRTFg"), "Finger");
    EXPECT_EQ (GlobalPresetSaveDialog::libraryLabel ("KGRTPk"), "Pick");
    EXPECT_EQ (GlobalPresetSaveDialog::libraryLabel ("KGRTzz"), "");

    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto* manager = list.getPresetManager (instrumentPreset);
    // The current preset is changed before the dialog is built, because the constructor is what
    // preselects the boxes. "metal" then selects nothing, while "rock" selects "Rock".
    manager->currentPreset.dist = "metal";
    manager->currentPreset.type = "Rhythm";
    manager->currentPreset.category = "rock";
    GlobalPresetSaveDialog dialog (nullptr, &list, &fixture.processor->getInstrument());
    EXPECT_EQ (dialog.getDistBox().getSelectedId(), 0) << "Dist is matched with its letter case";
    EXPECT_EQ (dialog.getTypeBox().getText(), "Rhythm");
    EXPECT_EQ (dialog.getCategoryBox().getText(), "Rock") << "the category ignores letter case";
}

TEST (PresetSaveDialog, EffectAndAmplifierFilesHoldTheirKindsParameters)
{
    ProcessorFixture fixture;
    Folder folder;
    auto& list = fixture.processor->getParameterList();
    // The counts fix how many Parameter elements each kind writes; adding or removing a parameter
    // of a kind means changing its row. The reverb is the one kind with a third_IR element.
    const struct { PresetType kind; const char* extension; const char* root; int parameters; bool thirdIR; } cases[] = {
        { compressorPreset, "fxcompstate", "Compressor", 12, false },
        { delayPreset, "fxechostate", "Delay", 64, false },
        { eqPreset, "fxeqstate", "EQ", 58, false },
        { reverbPreset, "fxreverbstate", "Reverb", 10, true },
        { ampPreset, "gamp", "amp", 130, false },
    };
    for (const auto& c : cases)
    {
        Answered<FXPresetSaveDialog> d (nullptr, &list, c.kind);
        d.dialog.getCategoryBox().setSelectedId (0, juce::dontSendNotification);
        // The same name is used for each kind in one folder; the different extensions keep the
        // files apart, so no replace question comes up.
        d.saveAs (folder.dir, "P");
        auto root = KVUserFileXml::readFromFile (folder.dir.getChildFile (juce::String ("P.") + c.extension));
        ASSERT_NE (root, nullptr) << c.root;
        EXPECT_TRUE (root->hasTagName (c.root));
        EXPECT_EQ (countChildren (*root, "Parameter"), c.parameters) << c.root;
        EXPECT_EQ (countChildren (*root, "third_IR"), c.thirdIR ? 1 : 0) << c.root;
        // Unlike the instrument dialog, which writes an empty category, the effect dialog falls
        // back to "Rock" when none is chosen.
        EXPECT_EQ (root->getStringAttribute ("Category"), "Rock") << "no category chosen";
        EXPECT_EQ (root->getStringAttribute ("Rating"), "0");
        EXPECT_EQ (root->getAttributeName (0), c.kind == ampPreset ? "Ver" : "Author");
    }
}

TEST (PresetSaveDialog, ASavedEffectPresetLoadsBackToTheSameValues)
{
    ProcessorFixture fixture;
    Folder folder;
    auto& list = fixture.processor->getParameterList();
    list.setParameter (62, 12.5f);
    // The value is read back rather than taken as 12.5, so the test holds even if the list adjusts
    // what it is given.
    const float saved = list.getParameter (62);
    Answered<FXPresetSaveDialog> d (nullptr, &list, compressorPreset);
    d.saveAs (folder.dir, "Squash");
    const auto path = folder.dir.getChildFile ("Squash.fxcompstate").getFullPathName();

    list.setParameter (62, 70.0f);
    // Makes sure the value really changed; otherwise the last check would pass even if
    // loadPreset() restored nothing.
    ASSERT_NE (list.getParameter (62), saved);
    ASSERT_TRUE (list.getPresetManager (compressorPreset)->loadPreset (path));
    EXPECT_FLOAT_EQ (list.getParameter (62), saved);
}
