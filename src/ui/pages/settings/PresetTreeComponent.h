#pragma once

#include "ui/pages/settings/PresetTreeComponentBase.h"

#include <functional>
#include <memory>

class KVPresetManager;
class PresetTreeItem;

/** The folder tree of a preset browser page: the library's folder and its
    sub-folders, items made only for open folders. A click makes a folder the
    current one and sends a change message (the page then lists it). Files
    dragged onto a folder, from outside or from the page's table, are handed to
    the owner through onFilesDropped and onPresetsDropped. Message thread. */
class PresetTreeComponent : public PresetTreeComponentBase, public juce::ChangeBroadcaster
{
public:
    explicit PresetTreeComponent (KVPresetManager& manager);
    ~PresetTreeComponent() override;

    /** A drag position and the folder item under it. */
    struct InsertPoint
    {
        juce::Point<int> pos;
        PresetTreeItem* targetItem = nullptr;
    };

    /** The outline over the folder under a drag. */
    class TargetGroupHighlight : public juce::Component
    {
    public:
        TargetGroupHighlight();
        ~TargetGroupHighlight() override;
        void paint (juce::Graphics&) override;

        PresetTreeItem* targetItem = nullptr;
    };

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void itemOpennessChanged (PresetTreeItemBase* item) override;
    void itemClicked (PresetTreeItemBase* item) override;

    void handleDrop (const juce::StringArray& files, const SourceDetails& details);
    void handleDrag (const juce::StringArray& files, const SourceDetails& details);
    void showDragHighlight (const InsertPoint& point);
    /** The item of a folder below the start item by a path relative to it ("A/B"), ignoring case; null when none exists. */
    static PresetTreeItem* findTreeItem (PresetTreeItem* start, const juce::String& relativePath);
    /** Makes the folder current, selects its item when it has one and tells the page. */
    void selectFolder (const juce::String& folder);
    /** Rebuilds the items from the library with only the root open, then selects the current folder. */
    void update (bool keepSelection);

    PresetTreeItem* getRootFolderItem() const;
    TargetGroupHighlight* getDragHighlight() const { return dragHighlight.get(); }
    KVPresetManager& getManager() const { return presetManager; }

    /** Files from outside dropped on a folder (the owner copies the wanted ones). */
    std::function<void (const juce::StringArray& files, const juce::String& folder)> onFilesDropped;
    /** Library files dragged from the page's table onto a folder (the owner moves them). */
    std::function<void (const juce::StringArray& files, const juce::String& folder)> onPresetsDropped;

    std::unique_ptr<TargetGroupHighlight> dragHighlight;
    juce::String currentFolder;

private:
    void setNewRoot();
    /** The item at a tree position, the root when none is there. */
    PresetTreeItem* targetAt (juce::Point<int> pos) const;

    KVPresetManager& presetManager;
    std::unique_ptr<PresetTreeItem> rootItem;
};
