/*
 * Lets the user tie a parameter to a MIDI source, through a table of sources and the buttons
 * Assign, Learn and Clear. A row number means the same source in controllerTexts_ and in the
 * list's midiControllerMap, whose entries are parameter ids. popUpAutomationWindow() opens the
 * window modally, and the constructor selects the row already assigned. A button click changes the
 * map through apply() and then ends the modal state, which closes the window.
 */
#include "ui/foundation/KVAutomationContentV1.h"

#include "params/KVAutomationControl.h"
#include "params/KVParam.h"
#include "params/KVParameterList.h"
#include "plugin/KVLocalisedStrings.h"
#include "ui/foundation/KVAutomationWindowV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

#include <map>

namespace
{
// Builds the row titles, 132 in all. Controller n lands on row n + 4: controller 7 is row 11, "7 -
// Volume", and the unnamed controller 3 is row 7, just "3".
juce::StringArray makeControllerTexts()
{
    // Controllers with a name; the others are titled by their number alone.
    const std::map<int, const char*> named {
        { 0, "Bank Select" }, { 1, "Mod Wheel" }, { 2, "Breath" }, { 4, "Foot Pedal" }, { 5, "Portamento Time" },
        { 6, "Data Entry(unavailable)" }, { 7, "Volume" }, { 8, "Balance" }, { 10, "Pan" }, { 11, "Expression" },
        { 12, "Effect 1 Control" }, { 13, "Effect 2 Control" }, { 16, "General Purpose Slider" },
        { 17, "General Purpose Slider" }, { 18, "General Purpose Slider" }, { 19, "General Purpose Slider" },
        { 33, "Mod Wheel LSB" }, { 34, "Breath LSB" }, { 35, "LSB" }, { 36, "Foot LSB" },
        { 37, "Portamento Time LSB" }, { 38, "Data Entry Slider LSB" }, { 39, "Volume LSB" }, { 40, "Balance LSB" },
        { 42, "Pan LSB" }, { 43, "Expression" }, { 44, "Effect 1 LSB" }, { 45, "Effect 2 LSB" },
        { 48, "General Purpose LSB" }, { 49, "General Purpose LSB" }, { 50, "General Purpose LSB" },
        { 51, "General Purpose LSB" }, { 64, "Hold Pedal" }, { 65, "Portamento" }, { 66, "Sustenudo" },
        { 67, "Soft Pedal" }, { 68, "Legato" }, { 69, "Hold 2 Pedal" }, { 70, "Sound Variation" },
        { 71, "Sound Timbre" }, { 72, "Release Time" }, { 73, "Attack Time" }, { 74, "Sound Brightness" },
        { 75, "Sound Control" }, { 76, "Sound Control" }, { 77, "Sound Control" }, { 78, "Sound Control" },
        { 79, "Sound Control" }, { 80, "General Purpose Button" }, { 81, "General Purpose Button" },
        { 82, "General Purpose Button" }, { 83, "General Purpose Button" }, { 91, "Effect Level" },
        { 92, "Tremelo Level" }, { 93, "Chorus Level" }, { 94, "Celeste Level" }, { 95, "Phaser Level" },
        { 96, "Data Button Increment" }, { 97, "Data Button Decrement" }, { 120, "All Sounds Off" },
        { 121, "All Controllers Off" }, { 122, "Local Keyboard On/Off" }, { 123, "All Notes Off" },
        { 124, "Omni Off" }, { 125, "Omni On" }, { 126, "Monophonic" }, { 127, "Polyphonic" }
    };
    // Titles that do not follow the "n - name" form.
    const std::map<int, const char*> whole { { 98, "98(unavailable)" }, { 99, "98/99 - NRPN(unavailable)" },
                                             { 100, "100(unavailable)" }, { 101, "100/101 - RPN(unavailable)" } };

    // These four sources come before the numbered controllers. Adding or removing one would shift
    // each later title against midiControllerMap.
    juce::StringArray texts { "Note On Velocity", "Note Off Velocity", "Aftertouch", "Bender" };
    for (int n = 0; n < 128; ++n)
    {
        if (const auto w = whole.find (n); w != whole.end())
            texts.add (w->second);
        else if (const auto c = named.find (n); c != named.end())
            texts.add (juce::String (n) + " - " + c->second);
        else
            texts.add (juce::String (n));
    }
    return texts;
}
} // namespace

// Built once during static initialisation; cellText() then only looks titles up by row.
const juce::StringArray KVAutomationContentV1::controllerTexts_ = makeControllerTexts();

KVAutomationContentV1::KVAutomationContentV1 (KVAutomationControl& c) : control (c)
{
    icon = KVPictures::get ("learnIcon");
    table = std::make_unique<KVTableListBoxV1> (this);
    table->setName ("CPC list");
    addAndMakeVisible (*table);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    // The ids 1 and 2 are the ones cellText() and resized() go by. 40 is the minimum width and -1
    // sets no maximum.
    table->getHeader().addColumn ("MIDI CC", 1, 219, 40, -1, flags);
    table->getHeader().addColumn ("Controller", 2, 219, 40, -1, flags);

    // Creates a button that reports to this object and adds it as a child; the caller keeps the
    // ownership. The tip is a key that is translated here, once.
    auto makeButton = [this] (const char* picture, const char* tip) {
        auto b = std::make_unique<FXClickButton> (this, KVPictures::get (picture), KVPictures::get ("hoverFrame26"));
        b->setTooltip (juce::translate (tip));
        addAndMakeVisible (*b);
        return b;
    };
    assignButton = makeButton ("learnAssignButton", "CPCAssign");
    learnButton = makeButton ("learnLearnButton", "CPCLearn");
    clearButton = makeButton ("learnClearButton", "CPCClear");
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    selectAssignedRow();
    // Has to follow the creation of the table and buttons, because it triggers resized(), which
    // uses all four without a null check.
    setSize (460, 600);
}

KVAutomationContentV1::~KVAutomationContentV1()
{
    // The table is a member and outlives this destructor's body, so it is detached first and
    // cannot call back into a half-destroyed model.
    table->setModel (nullptr);
    setLookAndFeel (nullptr);
}

void KVAutomationContentV1::popUpAutomationWindow (KVAutomationControl& control)
{
    // Without a list or a parameter there is nothing to assign, so no window opens.
    if (control.list == nullptr || control.param == nullptr)
        return;
    auto* window = new KVAutomationWindowV1 (control);
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();
    // With no primary display the first one listed is used; with none at all the window is left
    // uncentred.
    if (display == nullptr && ! desktop.getDisplays().displays.isEmpty())
        display = &desktop.getDisplays().displays.getReference (0);
    if (display != nullptr)
        window->setCentrePosition (display->userArea.getCentre());
    window->setAlwaysOnTop (true);
    window->addToDesktop (window->getDesktopWindowStyleFlags());
    window->setVisible (true);
    // The last argument hands the window to JUCE, which deletes it when the modal state ends; that
    // is why no pointer is kept.
    window->enterModalState (true, nullptr, true);
}

void KVAutomationContentV1::selectAssignedRow()
{
    if (control.list == nullptr)
        return;
    const auto& map = control.list->midiControllerMap;
    // The search does not stop at a match. Each selectRow call deselects the others, so with
    // several sources for one parameter the last row stays selected.
    for (int row = 0; row < numRows; ++row)
        if (map[(size_t) row] == control.paramId)
        {
            table->selectRow (row, false, true);
            // Also brings the row above into view, so row 11 shows together with row 10; jmax
            // covers row 0.
            table->scrollToEnsureRowIsOnscreen (juce::jmax (0, row - 1));
        }
}

juce::String KVAutomationContentV1::cellText (int row, int columnId) const
{
    // A table can ask for rows past its end, which must not index the titles or the map.
    if (row < 0 || row >= numRows)
        return {};
    if (columnId == 1)
        return controllerTexts_[row];
    if (columnId != 2 || control.list == nullptr)
        return {};
    const int id = control.list->midiControllerMap[(size_t) row];
    const auto* param = control.list->getParam (id);
    // A row whose id yields no parameter has an empty cell.
    return param != nullptr ? param->shortName : juce::String();
}

// The unnamed last argument, the row's selected state, is ignored, so the text looks the same
// either way.
void KVAutomationContentV1::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = cellText (row, columnId);
    if (text.isEmpty())
        return;
    g.setFont (KVLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    // The text starts 20 pixels in, and the width is reduced by the same amount to end at the
    // column's edge.
    g.drawText (text, 20, 0, juce::jmax (0, width - 20), height, juce::Justification::centredLeft, false);
}

void KVAutomationContentV1::paint (juce::Graphics& g)
{
    // The base paints first, so the icon and title lie on top of what it draws.
    WhiteComponent::paint (g);
    if (icon.isValid())
        g.drawImageAt (icon, 18, 22);
    const auto& font = KVLocalisedStrings::langType_ > 0 ? KVLookAndFeelWhite::titleCNFontInfo_
                                                         : KVLookAndFeelWhite::titleENFontInfo_;
    g.setFont (font.getFont());
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.drawText (juce::translate ("CPC"), juce::Rectangle<int> (55, 27, 200, 12), juce::Justification::topLeft, true);
}

void KVAutomationContentV1::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 460 x 600 the table is 438 x 480 and ends at y = 540, which leaves the strip below for
    // the buttons.
    table->setBounds (11, 60, juce::jmax (0, w - 22), juce::jmax (0, h - 120));
    assignButton->setBounds (w - 122, h - 44, 26, 26);
    learnButton->setBounds (w - 89, h - 46, 26, 26);
    clearButton->setBounds (w - 56, h - 46, 26, 26);
    // Both columns get half the table: (460 - 21) / 2 = 219, together its 438 pixels. The lower
    // limit of 40 matches the columns' own minimum.
    table->getHeader().setColumnWidth (1, juce::jmax (40, (w - 21) / 2));
    table->getHeader().setColumnWidth (2, juce::jmax (40, (w - 21) / 2));
}

// Clear has no branch of its own, because removing the old assignment is all it does. Example: a
// parameter on row 11 is assigned to row 5, so row 11 becomes -1 and row 5 gets the id. Assign
// with no row selected therefore acts like Clear.
void KVAutomationContentV1::apply (juce::Button* button)
{
    auto* list = control.list;
    if (list == nullptr)
        return;
    const int id = control.paramId;
    // The parameter's first assignment goes first; assign then puts it on the chosen source.
    for (int row = 0; row < numRows; ++row)
        if (list->midiControllerMap[(size_t) row] == id)
        {
            list->setControllerRow (row, -1);
            // Only the first match is removed; further sources of the same parameter stay
            // assigned.
            break;
        }
    if (button == assignButton.get())
    {
        const int row = table->getLastRowSelected();
        // The row must be in range and still selected, which also rules out the -1 given for no
        // selection.
        if (row >= 0 && row < numRows && table->isRowSelected (row))
            list->setControllerRow (row, id);
    }
    else if (button == learnButton.get())
        list->requestControllerLearn (id);
}

void KVAutomationContentV1::buttonClicked (juce::Button* button)
{
    // The window is found by walking up the parents; outside such a window a click changes
    // nothing, not even the map.
    auto* window = findParentComponentOfClass<KVAutomationWindowV1>();
    if (window == nullptr)
        return;
    // Must come before the modal state ends, since that leads to the deletion of the window.
    apply (button);
    // The window was entered modally to be deleted when the modal state ends.
    if (window->isCurrentlyModal (false))
        window->exitModalState (0);
}
