/*
 * Turns a drag from the button into a file drag: the exporter generates a file and startDrag hands
 * its path on.
 */
#include "ui/foundation/KVExportClickButton.h"

#include "generators/KVClock.h"

KVExportClickButton::KVExportClickButton (KVFileExporter* e, const juce::Image& strip, const juce::String& text)
    : KVClickButton (nullptr, strip), exporter (e)
{
    setButtonText (text);
    startDrag = [] (const juce::String& path) {
        // The false lets the drop target copy the file but not move it.
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ path }, false, nullptr, nullptr);
    };
}

void KVExportClickButton::mouseDrag (const juce::MouseEvent& e)
{
    KVClickButton::mouseDrag (e);
    if (dragStarted || exporter == nullptr)
        return;
    // Drag events repeat while the mouse moves, so the flag is set first and one file is generated
    // per press.
    dragStarted = true;
    const auto path = exporter->generateFile();
    if (path.isNotEmpty() && startDrag)
        startDrag (path);
}

void KVExportClickButton::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;   // the release is not a click
    // The base mouseUp is skipped, so the pressed look has to be cleared by hand.
    setState (juce::Button::buttonNormal);
}
