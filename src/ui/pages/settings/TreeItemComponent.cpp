/*
 * Draws a folder's row in a tree and divides its mouse input: presses right of the chevron go on
 * to the tree's content component, which does the selecting, while the chevron and double clicks
 * go to the owning PresetTreeItem. The row holds a plain reference to that item, which must
 * outlive it. The name is read at each paint, but the open state and the presence of sub-folders
 * only at construction.
 */
#include "ui/pages/settings/TreeItemComponent.h"

#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/PresetTreeItem.h"

#include <cmath>
#include <iostream>

TreeItemComponent::TreeItemComponent (PresetTreeItem& item) : ownerItem (item)
{
    openButton = std::make_unique<KVDualStateButton> (this, KVPictures::get ("treeChevronClosed"),
                                                      KVPictures::get ("treeChevronOpen"));
    openButton->setToggleState (item.isOpen(), juce::dontSendNotification);
    folderIcon = KVPictures::get ("treeFolderIcon");
    addAndMakeVisible (*openButton);
    // Hiding the chevron still leaves its 26 pixels reserved, because paint and mouseDown go by
    // the button's width. Icons and names therefore line up.
    openButton->setVisible (item.hasSubFolders);
}

TreeItemComponent::~TreeItemComponent() = default;

void TreeItemComponent::mouseEnter (const juce::MouseEvent&)
{
    const auto pos = ownerItem.getItemPosition (false);
    std::cerr << "mouse enter:" << pos.getX() << "," << pos.getY() << std::endl;
    ownerItem.repaintItem();
}

void TreeItemComponent::mouseExit (const juce::MouseEvent&)
{
    const auto pos = ownerItem.getItemPosition (false);
    std::cerr << "mouse exit:" << pos.getX() << "," << pos.getY() << std::endl;
    ownerItem.repaintItem();
}

/** The tree's content area, which selects items and starts their clicks. */
static juce::Component* treeContent (juce::Component& row)
{
    // Climbs two levels, through the row's holder to the content. Either may be null while the row
    // is not attached, and callers then drop the event.
    auto* holder = row.getParentComponent();
    return holder != nullptr ? holder->getParentComponent() : nullptr;
}

void TreeItemComponent::mouseDown (const juce::MouseEvent& e)
{
    // The chevron's place does not select, also where the chevron is hidden.
    if (e.x < openButton->getWidth())
        return;
    // The event's position is relative to this row, so it is converted first; otherwise the
    // content would look for the item at the wrong height.
    if (auto* content = treeContent (*this))
        content->mouseDown (e.getEventRelativeTo (content));
}

void TreeItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* content = treeContent (*this))
        content->mouseDrag (e.getEventRelativeTo (content));
}

void TreeItemComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* content = treeContent (*this))
        content->mouseUp (e.getEventRelativeTo (content));
}

void TreeItemComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    ownerItem.itemDoubleClicked (e);
    repaint();
}

void TreeItemComponent::paint (juce::Graphics& g)
{
    const int buttonWidth = openButton->getWidth();
    g.drawImageAt (folderIcon, buttonWidth, 0);
    const auto font = KVLookAndFeelWhite::textENFontInfo_.getFont();
    g.setFont (font);
    g.setColour (KVLookAndFeelWhite::textColour_);
    // Rounded up so that a part of a pixel does not cut the last letter: 61.2 becomes 62.
    const int nameWidth = (int) std::ceil (font.getStringWidthFloat (ownerItem.folderName));
    g.drawText (ownerItem.folderName, buttonWidth + folderIcon.getWidth(), 0, nameWidth, getHeight(),
                juce::Justification::centred, false);
}

void TreeItemComponent::resized()
{
    openButton->setBounds (0, 0, 26, 26);
}

void TreeItemComponent::buttonClicked (juce::Button*)
{
    ownerItem.toggleOpenness();
    repaint();
}
