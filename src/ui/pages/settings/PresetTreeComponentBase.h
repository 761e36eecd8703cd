#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetTreeItemBase;

/** A folder tree whose items report clicks and opening or closing to the tree. */
class PresetTreeComponentBase : public juce::TreeView
{
public:
    PresetTreeComponentBase();
    ~PresetTreeComponentBase() override;

    virtual void itemOpennessChanged (PresetTreeItemBase* item) = 0;
    virtual void itemClicked (PresetTreeItemBase* item) = 0;
};
