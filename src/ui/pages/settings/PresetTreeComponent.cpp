/*
 * Keeps a folder tree whose items exist only below open folders, and links the library, the page
 * and drags. Opening an item calls itemOpennessChanged(), which makes its sub-items from the
 * library's nodes; closing deletes them. currentFolder is a path and not an item, so it survives
 * setNewRoot(), which replaces all items. Drags from outside and from within the program arrive
 * through separate callbacks but share handleDrag() and handleDrop(), where an empty file list
 * marks the inner kind and the item under the mouse decides.
 */
#include "ui/pages/settings/PresetTreeComponent.h"

#include "presets/KVPresetManager.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/pages/settings/PresetTreeItem.h"

// Lies above the rows but lets the mouse through, so it cannot get between the drag and the tree.
PresetTreeComponent::TargetGroupHighlight::TargetGroupHighlight()
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

PresetTreeComponent::TargetGroupHighlight::~TargetGroupHighlight() = default;

void PresetTreeComponent::TargetGroupHighlight::paint (juce::Graphics& g)
{
    // Inherited from the parent, so the tree's own indicator colour applies.
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
    // The 2-pixel line is centred on its path, so an inset of 1 keeps it whole inside the bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
}

PresetTreeComponent::PresetTreeComponent (KVPresetManager& manager) : presetManager (manager)
{
    currentFolder = manager.root.path;
    getViewport()->setScrollBarsShown (true, false, true, false);
    getViewport()->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setColour (juce::TreeView::backgroundColourId, juce::Colours::white);
    setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (0xff00b0ec));
    setMultiSelectEnabled (false);
    setRootItemVisible (true);
    setIndentSize (9);
    // Each row draws its own chevron.
    setOpenCloseButtonsVisible (false);
    setNewRoot();
    rootItem->setSelected (true, true);
}

// juce::TreeView does not own its root item, so the root is detached before it is deleted. The
// items go while the tree they refer to is still whole.
PresetTreeComponent::~PresetTreeComponent()
{
    setRootItem (nullptr);
    rootItem.reset();
    dragHighlight.reset();
    getViewport()->setLookAndFeel (nullptr);
}

// Deletes all items, so item pointers taken earlier are dead afterwards. Opening the root makes
// its first level of sub-items through itemOpennessChanged().
void PresetTreeComponent::setNewRoot()
{
    setRootItem (nullptr);
    rootItem = std::make_unique<PresetTreeItem> (*this, presetManager.root);
    setRootItem (rootItem.get());
    rootItem->setOpen (true);
}

PresetTreeItem* PresetTreeComponent::getRootFolderItem() const
{
    return rootItem.get();
}

// --- Folder items -----------------------------------------------------------------------

void PresetTreeComponent::itemClicked (PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    // Set before the message, since the listener is called later and may read it then.
    currentFolder = item->folderPath;
    sendChangeMessage();
}

void PresetTreeComponent::itemOpennessChanged (PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    if (item->isOpen())
    {
        // Cleared first so that no folder appears twice. The node is looked up by path at each
        // opening; a folder the library no longer has gets no sub-items.
        item->clearSubItems();
        if (auto* node = presetManager.findTreeNode (item->folderPath).second)
            for (const auto& child : node->children)
                item->addSubItem (new PresetTreeItem (*this, child));
        return;
    }
    // A selection inside the closing folder moves to it; the page keeps its list.
    if (auto* selected = dynamic_cast<PresetTreeItemBase*> (getSelectedItem (0)))
        if (isDirectoryInDirectory (selected->folderPath, item->folderPath))
            item->setSelected (true, false);
    // Must follow the selection check, as the selected item may be among those deleted here. The
    // deletion also removes the old selection, which setSelected (true, false) left in place.
    item->clearSubItems();
}

// Takes one folder name per call: "A/B" finds "A" here, then looks for "B" below it. It sees
// existing items only, so a folder inside a closed one gives null.
PresetTreeItem* PresetTreeComponent::findTreeItem (PresetTreeItem* start, const juce::String& relativePath)
{
    if (start == nullptr)
        return nullptr;
    const int slash = relativePath.indexOfChar ('/');
    if (slash <= 0)
    {
        for (int i = 0; i < start->getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<PresetTreeItem*> (start->getSubItem (i)))
                if (sub->folderName.equalsIgnoreCase (relativePath))
                    return sub;
        return nullptr;
    }
    const auto head = relativePath.substring (0, slash);
    const auto rest = relativePath.substring (slash + 1);
    for (int i = 0; i < start->getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<PresetTreeItem*> (start->getSubItem (i)))
            if (sub->folderName.equalsIgnoreCase (head))
                if (auto* found = findTreeItem (sub, rest))
                    return found;
    return nullptr;
}

// A message goes out only when a new item gets selected. If the folder is already selected or has
// no item, currentFolder is still set but the page hears nothing.
void PresetTreeComponent::selectFolder (const juce::String& folder)
{
    currentFolder = folder;
    if (auto* selected = dynamic_cast<PresetTreeItemBase*> (getSelectedItem (0)))
        if (selected->folderPath.equalsIgnoreCase (folder))
            return;
    if (rootItem == nullptr)
        return;

    PresetTreeItem* item = nullptr;
    // The 1 skips the slash after the root's path: with the root "/Lib", "/Lib/A/B" becomes "A/B".
    if (folder.equalsIgnoreCase (rootItem->folderPath))
        item = rootItem.get();
    else if (isDirectoryInDirectory (folder, rootItem->folderPath))
        item = findTreeItem (rootItem.get(), folder.substring (rootItem->folderPath.length() + 1));
    if (item == nullptr)
        return;
    item->setSelected (true, true);
    sendChangeMessage();
}

void PresetTreeComponent::update (bool keepSelection)
{
    const auto currentPresetFolder = presetManager.getCurrentPath().upToLastOccurrenceOf ("/", false, false);
    if (keepSelection)
    {
        // Read before setNewRoot() deletes the selected item. With nothing selected, the current
        // preset's folder takes its place.
        auto* selected = dynamic_cast<PresetTreeItemBase*> (getSelectedItem (0));
        currentFolder = selected != nullptr ? selected->folderPath : currentPresetFolder;
    }
    else
        currentFolder = currentPresetFolder.isNotEmpty() ? currentPresetFolder : presetManager.root.path;
    setNewRoot();
    selectFolder (currentFolder);
}

// --- Dragging onto folders --------------------------------------------------------------------

void PresetTreeComponent::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void PresetTreeComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    // The position is wrapped so that both kinds of drag share one path; the file list tells them
    // apart.
    handleDrag (files, SourceDetails ({}, this, { x, y }));
}

void PresetTreeComponent::fileDragExit (const juce::StringArray&)
{
    dragHighlight.reset();
}

void PresetTreeComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    handleDrop (files, SourceDetails ({}, this, { x, y }));
}

void PresetTreeComponent::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void PresetTreeComponent::itemDragMove (const SourceDetails& details)
{
    handleDrag ({}, details);
}

void PresetTreeComponent::itemDragExit (const SourceDetails&)
{
    dragHighlight.reset();
}

void PresetTreeComponent::itemDropped (const SourceDetails& details)
{
    handleDrop ({}, details);
}

// Only the height counts, so a point beside a row's text still hits that row.
PresetTreeItem* PresetTreeComponent::targetAt (juce::Point<int> pos) const
{
    if (auto* item = dynamic_cast<PresetTreeItem*> (getItemAt (pos.y)))
        return item;
    return rootItem.get();
}

void PresetTreeComponent::handleDrag (const juce::StringArray& files, const SourceDetails& details)
{
    auto* viewport = getViewport();
    const auto before = viewport->getViewPosition();
    // Scrolls when the mouse is within 20 pixels of an edge, by at most 10 pixels a step.
    viewport->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10);
    const bool scrolled = viewport->getViewPosition() != before;

    auto* target = targetAt (details.localPosition);
    if (target == nullptr)
    {
        dragHighlight.reset();
        return;
    }
    // The same target needs no new outline unless scrolling moved its row.
    if (! scrolled && dragHighlight != nullptr && dragHighlight->targetItem == target)
        return;
    const bool wanted = files.isEmpty() ? target->isInterestedInDragSource (details) : target->isInterestedInFileDrag (files);
    if (wanted)
        showDragHighlight ({ details.localPosition, target });
    else
        dragHighlight.reset();
}

void PresetTreeComponent::showDragHighlight (const InsertPoint& point)
{
    // Repeats drag events about every 100 ms while the mouse is held still, so scrolling at an
    // edge goes on.
    beginDragAutoRepeat (100);
    if (dragHighlight == nullptr)
    {
        dragHighlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible (*dragHighlight);
    }
    dragHighlight->targetItem = point.targetItem;
    const auto row = point.targetItem->getItemPosition (true);   // as scrolled, in the tree's own space
    // Reaches from the row's indent to the right edge of the view: at x 18 in a view 200 wide, the
    // outline is 182 wide.
    dragHighlight->setBounds (row.getX(), row.getY(), getViewport()->getViewWidth() - row.getX(),
                              point.targetItem->getItemHeight());
}

// Interest is asked again because the tree itself accepts all drags; an unwanted drop ends here
// without effect. The items ignore the insert index 0.
void PresetTreeComponent::handleDrop (const juce::StringArray& files, const SourceDetails& details)
{
    dragHighlight.reset();
    auto* target = targetAt (details.localPosition);
    if (target == nullptr)
        return;
    if (! files.isEmpty())
    {
        if (target->isInterestedInFileDrag (files))
            target->filesDropped (files, 0);
    }
    else if (target->isInterestedInDragSource (details))
        target->itemDropped (details, 0);
}
