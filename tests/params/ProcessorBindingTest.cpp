// The processor's two ways of setting a parameter flag the bound widgets.

#include "plugin/PluginProcessor.h"
#include "ParamTestSupport.h"

#include <gtest/gtest.h>

TEST (ProcessorBinding, EditorAndEngineChangesReachTheListAndTheWidgets)
{
    auto processor = std::make_unique<Kgrt3AudioProcessor>();
    auto& list = processor->getParameterList();
    EXPECT_EQ (processor->getParameters().size(), 218);

    CountingWidget knob (&list, 2), label (&list, 2);
    processor->setParameterFromGUI (2, 1.4f, &knob);
    EXPECT_FLOAT_EQ (list.getParameter (2), 1.4f);
    EXPECT_FALSE (knob.updateNeeded);
    EXPECT_TRUE (label.updateNeeded);
    EXPECT_NEAR (processor->getParameters()[2]->getValue(), 0.7f, 1e-6f);   // index 2 is id 2

    // From the engine: stored, pushed to the host; widgets are flagged only
    // while an editor is open.
    label.updateNeeded = false;
    processor->setParameterFromAudio (2, 0.2f);
    EXPECT_FLOAT_EQ (list.getParameter (2), 0.2f);
    EXPECT_FALSE (label.updateNeeded);

    // Ids outside the table are refused.
    processor->setParameterFromGUI (468, 1.0f, nullptr);
    processor->setParameterFromAudio (-1, 1.0f);
    processor->waitForLoadingThread();
}
