#pragma once

#include "ui/foundation/KVWindowWhite.h"
#include "ui/pages/settings/KVSampleEditor.h"

#include <memory>

/** The sample editor's window. Closing asks first while the edits are
    unsaved; when it may close it sends a change message and its owner (the
    main editor) takes it off the desktop and deletes it. */
class KVSampleEditorWindowV1 : public KVWindowWhite, public juce::ChangeBroadcaster
{
public:
    KVSampleEditorWindowV1 (KNGParameterList* list, KVInstrument* instrument,
                            SamplesComponent::SampleSource source = nullptr);
    ~KVSampleEditorWindowV1() override;

    /** Puts the window on the desktop, centred on the main display. */
    void present (bool alwaysOnTop);
    void closeButtonPressed() override;

    KVSampleEditor& getEditor() { return *sampleEditor; }

private:
    KNGParameterList* paramList;
    std::unique_ptr<KVSampleEditor> sampleEditor;
};
