#pragma once

#include "ui/foundation/FXComboBox.h"

#include <vector>

/** A list box that shows a picture of its selected item instead of text (the
    first item's while none is selected): each item has a two-frame picture,
    the lower frame while the list is open. Only the boxes named
    "Key", "PlayMode" and "LMode" open the controller window. */
class KVComboBoxV1 : public FXComboBox
{
public:
    KVComboBoxV1 (juce::ComboBox::Listener* listener, KVParameterList* list, int id);

    void addPictureItem (const juce::String& text, const juce::Image& picture);
    /** The picture index for the selection (0 without one), or -1 when that item has none. */
    int currentPicture() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::vector<juce::Image> itemImages;
};
