/*
 * Runs two processors at once so that a change of library folder is refused, then checks that the
 * refusal opens an alert box, leaves the stored folder as it was, and that the box closes on a
 * click.
 */
#include "presets/KVProperty.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
// Gives the first alert box among the desktop's top-level components, or null when none is open.
KVAlertWindow* findAlertBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<KVAlertWindow*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}
} // namespace

TEST (ProcessorNotices, ARefusedLibraryFolderIsExplainedInTheKitsAlertBoxAndChangesNothing)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ProcessorFixture fixture;
    ProcessorFixture second;   // the folder may only change with one instance running
    const auto before = KVProperty::readKey ("inst", "KGRT", "InstDir").toString();

    fixture.processor->setInstDir ("/tmp/somewhere-else");
    kittest::runMessages (100);

    auto* box = findAlertBox();
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->cancelButton().isVisible()) << "a notice, not a question";
    EXPECT_EQ (KVProperty::readKey ("inst", "KGRT", "InstDir").toString(), before);

    // triggerClick only posts the click, so messages must run before the box can be gone.
    box->closeButton().triggerClick();
    kittest::runMessages (100);
    EXPECT_EQ (findAlertBox(), nullptr);
}
