#pragma once

#include "ui/foundation/KVClickButton.h"

#include <functional>

class KVFileExporter;

/** Drag it to the host's track: the first drag of a press writes the MIDI
    file and drags that file out of the plug-in. It never clicks. */
class KVExportClickButton : public KVClickButton, public juce::DragAndDropContainer
{
public:
    KVExportClickButton (KVFileExporter* exporter, const juce::Image& strip, const juce::String& text);

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Starts the drag of a written file; the default hands it to the desktop. */
    std::function<void (const juce::String& path)> startDrag;

private:
    KVFileExporter* exporter;
    bool dragStarted = false;
};
