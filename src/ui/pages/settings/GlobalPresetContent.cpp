/*
 * Gives the shared preset browser its instrument form, with eight columns and three filter boxes
 * besides the category box. The constructor builds the table and the boxes and then filters the
 * current folder; a later choice in one of the boxes runs doFiltering. A preset has to pass all
 * four boxes to be listed. The column ids 1 to 8 follow the order of the list given to buildTable,
 * and the cell texts, the sorting and the rating column depend on that order.
 */
#include "ui/pages/settings/GlobalPresetContent.h"

#include "plugin/LocalAppInfo.h"
#include "presets/KVPresetManager.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/GlobalPresetSaveDialog.h"


GlobalPresetContent::GlobalPresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind,
                                          KVPresetManager& manager)
    : PresetContent (parent, list, kind, manager)
{
    // The eight proportions add up to 1.0, so a wider column has to be paid for by another.
    buildTable ("presetIconInstrument",
                { { "Name", 130, 130, 0.18f }, { "LMTime", 120, 120, 0.15f }, { "Type", 80, 80, 0.15f },
                  { "Dist", 100, 85, 0.11f }, { "Lib", 80, 80, 0.11f }, { "Cat", 100, 40, 0.10f },
                  { "Author", 120, 40, 0.10f }, { "Rat", 85, 85, 0.10f } });

    auto makeFilter = [this] {
        auto box = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo100"));
        // Id 1 is "All" in each filter, so the real entries start at id 2; JUCE keeps id 0 for
        // "nothing selected".
        box->addItem (TRANS ("All"), 1);
        return box;
    };
    typeFilter = makeFilter();
    for (int i = 0; i < GlobalPresetSaveDialog::typeStrings_.size(); ++i)
        typeFilter->addItem (GlobalPresetSaveDialog::typeStrings_[i], i + 2);
    distFilter = makeFilter();
    for (int i = 0; i < GlobalPresetSaveDialog::distStrings_.size(); ++i)
        distFilter->addItem (GlobalPresetSaveDialog::distStrings_[i], i + 2);
    libFilter = makeFilter();
    auto& app = LocalAppInfo::getInstance();
    // Databases without a label are left out but still use up their id: if the second of three is
    // unknown, the ids are 1, 2 and 4.
    for (int i = 0; i < app.getNumSupportedDB(); ++i)
        if (const auto label = GlobalPresetSaveDialog::libraryLabel (juce::String (app.getSupportedDBName (i))); label.isNotEmpty())
            libFilter->addItem (label, i + 2);
    for (auto* box : { typeFilter.get(), distFilter.get(), libFilter.get() })
    {
        box->setSelectedId (1, juce::dontSendNotification);
        box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());   // dark text on the white box
        addAndMakeVisible (*box);
    }

    setSize (1320, 420);
    // Comes last because filterList reads all four boxes.
    filterList (presetManager.getPresets (folderTree.currentFolder));
}

GlobalPresetContent::~GlobalPresetContent()
{
    // The boxes are destroyed after this body, so they release the shared look-and-feel first.
    for (auto* box : { typeFilter.get(), distFilter.get(), libFilter.get() })
        box->setLookAndFeel (nullptr);
}

void GlobalPresetContent::resized()
{
    layOutTreeAndTable();
    const auto font = dialogFont();
    const int wc = textWidth (font, TRANS ("Cat")), wt = textWidth (font, TRANS ("Type"));
    const int wl = textWidth (font, TRANS ("Lib")), wd = textWidth (font, TRANS ("Dist"));
    const int y = getHeight() - 47;
    // Centres the row of captions, boxes and search field. With a width of 1320 and four captions
    // 30 wide, x0 is 30 + (1320 - 120 - 776) / 2 + 20 = 262, and the search field ends at 1098. A
    // changed gap or box width has to go into the 776 as well.
    const int x0 = wc + (getWidth() - wc - wt - wl - wd - 776) / 2 + 20;
    // Each step is the next caption's width plus 130, of which 100 is the box and 30 the space
    // around the caption.
    const int x1 = x0 + wt + 130, x2 = x1 + wl + 130, x3 = x2 + wd + 130;
    categoryBox->setBounds (x0, y, 100, 26);
    typeFilter->setBounds (x1, y, 100, 26);
    libFilter->setBounds (x2, y, 100, 26);
    distFilter->setBounds (x3, y, 100, 26);
    searchButton->setBounds (x3 + 120, y, 26, 26);
    searchField->setBounds (x3 + 156, y, 200, 26);
    layOutTopRow();
    applyColumnProportions();
}

void GlobalPresetContent::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintTitle (g);
    paintCaption (g, "Cat", *categoryBox);
    paintCaption (g, "Type", *typeFilter);
    paintCaption (g, "Lib", *libFilter);
    paintCaption (g, "Dist", *distFilter);
}

void GlobalPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == typeFilter.get() || box == distFilter.get() || box == libFilter.get())
        doFiltering();
}

void GlobalPresetContent::loadPreset (const PresetInfo& info)
{
    presetManager.loadPreset (info.path);
}

juce::String GlobalPresetContent::getColumnString (int row, int columnId)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 1: return info.name;
        case 2: return timeText (info);
        case 3: return info.type;
        case 4: return info.dist;
        case 5: return info.lib;
        case 6: return info.category;
        case 7: return info.author;
        // Column 8, the rating, has no text and ends here.
        default: return {};
    }
}

void GlobalPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    filterBy (
        presets,
        [this] (const PresetInfo& info) {
            return filterPasses (info.category, *categoryBox) && filterPasses (info.type, *typeFilter)
                && filterPasses (info.lib, *libFilter) && filterPasses (info.dist, *distFilter);
        },
        [] (const PresetInfo& info) -> juce::StringArray {
            // These are the texts offered to the search. The category is not among them; it is
            // reached through its own box.
            return { info.author, info.name, info.type, info.dist, info.lib, timeText (info) };
        });
}

bool GlobalPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    const bool f = sortForwards;
    switch (sortColumnId)
    {
        case 1: return textOrder (a.name, b.name, f);
        // Strict in both directions, so equal times give false, as a standard sort requires of its
        // comparison. The rating follows the same rule.
        case 2: return f ? a.lastModified < b.lastModified : a.lastModified > b.lastModified;
        case 3: return textOrder (a.type, b.type, f);
        case 4: return textOrder (a.dist, b.dist, f);
        case 5: return textOrder (a.lib, b.lib, f);
        case 6: return textOrder (a.category, b.category, f);
        case 7: return textOrder (a.author, b.author, f);
        case 8: return f ? a.rating < b.rating : a.rating > b.rating;
        // Without a known sort column no preset goes before another.
        default: return false;
    }
}
