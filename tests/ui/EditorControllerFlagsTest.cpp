// What the controller's refresh does to the open editor for the flags that
// concern the riff page and the floating windows, and the update check the
// editor starts when it opens.

#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/LocalPluginController.h"
#include "presets/KVProperty.h"
#include "presets/KVUpdateCheck.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/riff/KVRiffCommandBar.h"
#include "ui/pages/riff/KVRiffDicePanelV3.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** An open editor on the riff page, noted by the controller. */
struct OpenEditor
{
    OpenEditor()
    {
        editor.reset (fixture.processor->createEditorIfNeeded());
        view = dynamic_cast<Kgrt3AudioProcessorEditor*> (editor.get());
        if (view != nullptr)
            view->showPage ("riff");
        controller().timerCallback();
    }
    ~OpenEditor() { editor.reset(); }

    KGLocalPluginController& controller() { return fixture.processor->getPluginController(); }
    KVRiffPanelV3& riffPage() { return dynamic_cast<KVRiffPanelV3&> (*view->findPage ("riff")); }
    KNGParameterList& list() { return fixture.processor->getParameterList(); }

    ProcessorFixture fixture;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Kgrt3AudioProcessorEditor* view = nullptr;
};
} // namespace

TEST (EditorControllerFlags, TheHostsTempoReachesTheRiffPagesTempoLabel)
{
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    auto& label = *e.riffPage().getCommands().hostTempoLabel;
    const auto before = label.getText();
    for (double bpm : { 97.6, 143.0 })
    {
        e.fixture.processor->updateBpm (bpm, 4);   // as a block with the host's new tempo does
        e.controller().timerCallback();
        EXPECT_EQ (label.getText(), juce::String ((int) bpm)) << "was " << before;
    }
}

TEST (EditorControllerFlags, TheRiffPagesChoicesFollowTheRiffer)
{
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    auto& page = e.riffPage();
    auto& riffer = *e.list().riffer;
    const struct { int quantize, timeSignature; } cases[] = { { 1, 3 }, { 4, 0 } };
    for (const auto& c : cases)
    {
        riffer.quantize = c.quantize;
        riffer.timeSignature = c.timeSignature;
        e.controller().raiseGuiFlag (kgFlagRiffBoxes);
        e.controller().timerCallback();
        EXPECT_EQ (page.getQuantizeBox().getSelectedId(), c.quantize + 1);
        EXPECT_EQ (page.getTimeSignatureBox().getSelectedId(), c.timeSignature + 1);
    }
}

TEST (EditorControllerFlags, TheAlwaysOnTopSettingReachesEveryFloatingWindow)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "no display";
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    e.view->setVisible (true);
    e.view->addToDesktop (0);
    e.list().dialogsOnTop = true;
    e.riffPage().openDicePanel();
    e.view->openSettings (true);
    auto* dice = e.riffPage().getDicePanel();
    auto* settings = e.view->getSettingsWindow();
    ASSERT_NE (dice, nullptr);
    ASSERT_NE (settings, nullptr);
    ASSERT_TRUE (dice->isAlwaysOnTop());

    for (bool onTop : { false, true })
    {
        e.list().dialogsOnTop = onTop;   // as the Display page's switch does, before raising the flag
        e.controller().raiseGuiFlag (kgFlagAlwaysOnTop);
        e.controller().timerCallback();
        EXPECT_EQ (dice->isAlwaysOnTop(), onTop);
        if (settings->isOnDesktop())
            EXPECT_EQ (settings->isAlwaysOnTop(), onTop);
    }
    e.view->closeSettings (false);
    kittest::runMessages (20);
}

TEST (EditorControllerFlags, OpeningTheEditorAsksTheUpdateServerOnce)
{
    // A first instance of the process installs its settings (the server
    // included) before the key below is set, as a user's settings stand.
    {
        ProcessorFixture first;
    }
    const auto app = LocalAppInfo::getInstance().getAppName();
    KVProperty::setKey ("info", app, "UpdateServer", "updates.korvane.example");
    KVUpdateCheck::resetForTesting();
    std::atomic<int> asked { 0 };
    KVUpdateCheck::setFetchFunction ([&asked] (const juce::URL&, juce::String& reply) {
        ++asked;
        reply = "3.5.0";
        return true;
    });
    {
        OpenEditor e;
        ASSERT_NE (e.view, nullptr);
        ASSERT_TRUE (KVUpdateCheck::waitUntilFinished (2000));
        EXPECT_EQ (asked.load(), 1);
    }
    {
        OpenEditor again;   // once per process
        ASSERT_TRUE (KVUpdateCheck::waitUntilFinished (2000));
        EXPECT_EQ (asked.load(), 1);
    }
    KVUpdateCheck::setFetchFunction (nullptr);
    KVUpdateCheck::resetForTesting();
    KVProperty::setKey ("info", app, "UpdateServer", "");
}
