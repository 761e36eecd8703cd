/*
 * Stands for one folder row: it fills the row's background and passes clicks, opening and drops to
 * the tree. Dropped paths go with this item's folderPath to the tree's onFilesDropped or
 * onPresetsDropped; no file is copied or moved here. The row component belongs to juce::TreeView
 * and may be absent, so code that uses it checks for null.
 */
#include "ui/pages/settings/PresetTreeItem.h"

#include "presets/KVPresetManager.h"
#include "ui/pages/settings/PresetTreeComponent.h"
#include "ui/pages/settings/TreeItemComponent.h"

PresetTreeItem::PresetTreeItem (PresetTreeComponentBase& tree, const FileTreeNode& node)
    : PresetTreeItemBase (node.path, ! node.children.empty()), ownerTree (tree), folderNode (node)
{
    // Only this item's own folder is kept: sub-items copy their nodes when they are made.
    for (auto& child : folderNode.children)
    {
        child.children.clear();
        child.presets.clear();
    }
    setDrawsInLeftMargin (true);
}

PresetTreeItem::~PresetTreeItem()
{
    // Deletes the sub-items while this item's members still exist; the base class would do it only
    // after they are gone.
    clearSubItems();
}

void PresetTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // The tree makes or deletes the sub-items first. The button is then set silently, so it does
    // not report the change as a click of its own.
    ownerTree.itemOpennessChanged (this);
    if (itemComponent != nullptr && itemComponent->openButton != nullptr)
        itemComponent->openButton->setToggleState (isNowOpen, juce::dontSendNotification);
}

std::unique_ptr<juce::Component> PresetTreeItem::createItemComponent()
{
    auto row = std::make_unique<TreeItemComponent> (*this);
    // Only a pointer to the latest row; the tree takes ownership of the returned component.
    itemComponent = row.get();
    return row;
}

juce::Colour PresetTreeItem::rowColour (bool hovered, bool selected)
{
    if (hovered)
        return juce::Colour (selected ? 0xff66d0f4 : 0xffd0f0fa);
    return juce::Colour (selected ? 0xffa2e2f6 : 0xffffffff);
}

void PresetTreeItem::paintItem (juce::Graphics& g, int, int)
{
    if (itemComponent == nullptr)
        return;
    // The true counts child components too, so the row stays lit while the mouse is over its
    // chevron.
    g.fillAll (rowColour (itemComponent->isMouseOver (true), isSelected()));
}

void PresetTreeItem::itemClicked (const juce::MouseEvent&)
{
    ownerTree.itemClicked (this);
}

void PresetTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    toggleOpenness();
}

void PresetTreeItem::toggleOpenness()
{
    setOpen (! isOpen());
}

// Null for another kind of tree; the callers then refuse the drag or ignore the drop.
static PresetTreeComponent* presetTreeOf (PresetTreeComponentBase& tree)
{
    return dynamic_cast<PresetTreeComponent*> (&tree);
}

// One wanted file is enough to accept the whole drag, so the receiver still has to pick out the
// wanted ones. Folders do not count, as existsAsFile() is false for them.
bool PresetTreeItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* tree = presetTreeOf (ownerTree);
    if (tree == nullptr)
        return false;
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (juce::File::isAbsolutePath (path) && file.existsAsFile() && tree->getManager().isWantedFile (file))
            return true;
    }
    return false;
}

void PresetTreeItem::filesDropped (const juce::StringArray& files, int)
{
    // Files from outside are copied by the page (wanted kinds only, asking
    // before a same-named file is replaced); the originals stay where they are.
    if (auto* tree = presetTreeOf (ownerTree); tree != nullptr && tree->onFilesDropped)
        tree->onFilesDropped (files, folderPath);
}

// A description that is not an array gives an empty list, which isInterestedInFileDrag() refuses.
static juce::StringArray pathsOf (const juce::var& description)
{
    juce::StringArray paths;
    if (const auto* array = description.getArray())
        for (const auto& element : *array)
            paths.add (element.toString());
    return paths;
}

bool PresetTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    // A drag that starts in the tree itself is accepted without looking at its paths;
    // itemDropped() still checks them.
    if (details.sourceComponent == &ownerTree)
        return true;
    return isInterestedInFileDrag (pathsOf (details.description));
}

void PresetTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    const auto paths = pathsOf (details.description);
    // Only the first path is tested: if it exists, all paths are passed on together.
    if (paths.isEmpty() || ! juce::File (paths[0]).existsAsFile())
        return;
    // Rows of the page's table: presets of this library, moved between its folders.
    if (auto* tree = presetTreeOf (ownerTree); tree != nullptr && tree->onPresetsDropped)
        tree->onPresetsDropped (paths, folderPath);
}
