#pragma once

#include "ui/foundation/KVDualStateButton.h"

#include <memory>

class PresetTreeItem;

/** The row of a folder: an open/close chevron (shown only for a folder with
    sub-folders), the folder icon and the name. A press on the chevron's place
    does not select the folder. */
class TreeItemComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit TreeItemComponent (PresetTreeItem& item);
    ~TreeItemComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    PresetTreeItem& ownerItem;
    juce::Image folderIcon;
    std::unique_ptr<KVDualStateButton> openButton;
};
