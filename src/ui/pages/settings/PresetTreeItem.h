#pragma once

#include "presets/PresetInfo.h"
#include "ui/pages/settings/PresetTreeItemBase.h"

class PresetTreeComponentBase;
class TreeItemComponent;

/** A folder item of a preset library's tree. It keeps a copy of the library's
    node of its folder; its sub-folder items exist only while it is open.
    Files dropped on it go to its folder through the tree. */
class PresetTreeItem : public PresetTreeItemBase
{
public:
    PresetTreeItem (PresetTreeComponentBase& tree, const FileTreeNode& node);
    ~PresetTreeItem() override;

    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override { return 26; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override { return {}; }
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    /** Opens a closed item and closes an open one (the chevron and a double-click). */
    void toggleOpenness();
    /** The background colour of the row for its state. */
    static juce::Colour rowColour (bool hovered, bool selected);

    PresetTreeComponentBase& ownerTree;
    juce::Component::SafePointer<TreeItemComponent> itemComponent;
    FileTreeNode folderNode;
};
