#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One folder of a preset folder tree: its name and full path, and whether it
    had sub-folders when the item was made (that shows its open button). */
class PresetTreeItemBase : public juce::TreeViewItem
{
public:
    PresetTreeItemBase (const juce::String& path, bool subFolders);
    ~PresetTreeItemBase() override;

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }

    juce::String folderName;
    juce::String folderPath;
    bool hasSubFolders;
};
