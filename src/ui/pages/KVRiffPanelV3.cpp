/*
 * Builds the riff editing page around a scrolling note grid, with edit and tool buttons, a
 * quantize box and buttons that jump along the measures. The edit and tool buttons forward to the
 * grid, which reports back through changeListenerCallback. riffChanged takes over the riffer's
 * edited riff, brings its values into range and refreshes the grid and the measure buttons. A new
 * quantize goes from quantizeChosen, by way of a question to the user, to changeQuantize. The
 * edited riff may be null throughout.
 */
#include "ui/pages/KVRiffPanelV3.h"

#include "generators/KVRiffer.h"
#include "shared/KVSharedTables.h"

namespace
{
constexpr int pageWidth = 1250, pageHeight = 290;
constexpr int measureRowX = 87, measureRowWidth = 1090;
const char* const toolNames[] = { "Select", "Move", "Draw", "Erase", "Split", "Glue" };
// Parallel to toolNames: button i shows name i and picks tool i, so both lists need the same order
// and six entries.
const int toolOfButton[] = { KVRiffMapV2::selectTool, KVRiffMapV2::moveTool, KVRiffMapV2::drawTool,
                             KVRiffMapV2::eraseTool, KVRiffMapV2::splitTool, KVRiffMapV2::glueTool };
} // namespace

KVRiffPanelV3::KVRiffPanelV3 (KVRiffer& r, KVPluginExtAPI*, KNGParameterList*, KVPluginController* c,
                              Kgrt3AudioProcessorEditor*)
    : riffer (r), controller (c)
{
    setSize (pageWidth, pageHeight);
    viewport.setBounds (87, 49, KVRiffMapV2::visibleWidth, 165);
    viewport.setScrollBarsShown (false, true);
    grid = std::make_unique<KVRiffMapV2> (riffer, controller, &viewport, riffer.vodivuzi != nullptr);
    grid->addChangeListener (this);
    // False leaves the grid's lifetime to this page; with true the viewport would delete it as
    // well.
    viewport.setViewedComponent (grid.get(), false);
    addAndMakeVisible (viewport);

    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (nameLabel);

    editButton.onClick = [this]
    {
        // The call returns at once and the answer comes later, when the page may be gone, hence
        // the SafePointer. A result of 0 means that nothing was chosen.
        grid->editMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton),
                                      [safe = juce::Component::SafePointer<KVRiffPanelV3> (this)] (int r)
                                      {
                                          if (safe != nullptr && r > 0)
                                              safe->grid->editOperation (r);
                                      });
    };
    undoButton.onClick = [this] { grid->editOperation (KVRiffMapV2::undoOp); };
    redoButton.onClick = [this] { grid->editOperation (KVRiffMapV2::redoOp); };
    legatoButton.onClick = [this] { grid->editOperation (KVRiffMapV2::extendOp); };
    restrictButton.onClick = [this] { grid->editOperation (KVRiffMapV2::restrictOp); };
    for (auto* b : { &editButton, &undoButton, &redoButton, &legatoButton, &restrictButton })
    {
        b->setButtonText (TRANS (b->getButtonText()));
        addAndMakeVisible (b);
    }
    legatoButton.setTooltip (TRANS ("Extend the selected notes to the next note"));
    restrictButton.setTooltip (TRANS ("End the selected notes before the next onset"));

    for (int i = 0; i < 6; ++i)
    {
        auto* b = toolButtons.add (new juce::TextButton (TRANS (toolNames[i])));
        // The lit button follows the grid's tool in updateToolButtons rather than the click.
        b->setClickingTogglesState (false);
        b->onClick = [this, i] { grid->setChosenTool (toolOfButton[i]); updateToolButtons(); };
        addAndMakeVisible (b);
    }

    for (int i = 0; i < numQuantizes; ++i)
        quantizeBox.addItem (QUANTIZES[i], i + 1);
    quantizeBox.onChange = [this] { quantizeChosen(); };
    addAndMakeVisible (quantizeBox);

    for (int i = 0; i < maxMeasureButtons; ++i)
    {
        auto* b = measureButtons.add (new juce::TextButton (juce::String (4 * i + 1)));
        b->setRadioGroupId (1);
        b->setClickingTogglesState (true);
        b->setSize (30, 15);
        b->onClick = [this, i]
        {
            const int measures = riffer.editedRiff != nullptr ? riffer.editedRiff->measures : 1;
            // The toggle test skips the click a radio button can receive when another one switches
            // it off. With i = 2, labelled 9, a 16-measure riff scrolls to 8 / 16 of the grid's
            // width; the 4.0 keeps that division from truncating.
            if (measures >= 2 && measureButtons[i]->getToggleState())
                viewport.setViewPosition (juce::roundToInt (4.0 * i / measures * grid->getWidth()), 0);
        };
        addChildComponent (b);
    }

    setWantsKeyboardFocus (true);
    riffChanged();
    // setSize above laid the page out before the tool buttons existed, so it is done again.
    resized();
}

KVRiffPanelV3::~KVRiffPanelV3()
{
    grid->removeChangeListener (this);
}

// One button per started group of four measures, and none up to four: 10 measures give n = 3 and a
// pitch of 1090 / 3 = 363, so 87, 450 and 813. The maximum of 64 gives 16 buttons;
// maxMeasureButtons must not be less, because resized indexes that many.
std::vector<int> KVRiffPanelV3::measureButtonXs (int measures)
{
    // A riff file may claim any measure count; the grid holds at most 64.
    measures = juce::jlimit (1, 64, measures);
    if (measures <= 4)
        return {};
    const int n = (measures + 3) / 4;
    std::vector<int> xs;
    for (int i = 0; i < n; ++i)
        xs.push_back (measureRowX + i * (measureRowWidth / n));
    return xs;
}

// A lower quantize index is a finer grid, and each index step is a factor of two. From 3 to 1, f
// is 4 and a note on slots 2 to 3 moves to 8 to 15; the way back restores it. Going coarser can
// lose detail: slot 5 alone becomes slot 1 with the minimum length of 1, and neighbouring short
// notes can land on the same slot. Ends are inclusive, hence the + 1 and - 1.
void KVRiffPanelV3::rescaleNotes (KVRiff& riff, int stringCount, int from, int to)
{
    if (from == to)
        return;
    const int f = 1 << std::abs (from - to);
    auto rescale = [&] (std::list<KVRiffNote>& lane)
    {
        for (auto& n : lane)
        {
            int length = n.end - n.begin + 1;
            if (to < from)
            {
                n.begin *= f;
                length *= f;
            }
            else
            {
                n.begin /= f;
                length = juce::jmax (1, length / f);
            }
            n.end = n.begin + length - 1;
        }
    };
    for (int lane = 0; lane < juce::jmin (stringCount, KVRiffer::maxStrings); ++lane)
        rescale (*riff.laneList (lane));
    rescale (*riff.laneList (KVRiffer::fxLane));
    rescale (*riff.laneList (KVRiffer::strumLane));
}

void KVRiffPanelV3::changeQuantize (int q, bool preserve)
{
    q = juce::jlimit (0, numQuantizes - 1, q);
    if (riffer.editedRiff == nullptr)
        return;
    riffer.editedRiff->quantize = q;
    // Kept because rescaleNotes needs both values. When the durations are not preserved, the notes
    // keep their slots and so change in duration.
    const int old = riffer.quantize;
    if (q != old && preserve)
    {
        rescaleNotes (*riffer.editedRiff, riffer.stringCount, old, q);
        riffer.quantize = q;
        riffer.riffModified();
    }
    riffer.quantize = q;
    // As in riffChanged, the quantize is stored before the time signature is set and the grid
    // reset.
    riffer.setTimeSignature (riffer.timeSignature);
    grid->resetForRiff();
}

void KVRiffPanelV3::quantizeChosen()
{
    const int q = quantizeBox.getSelectedId() - 1;
    // No selection is id 0, which gives -1 and is ignored. Choosing the current value needs no
    // question, since no note would move.
    if (q < 0 || q == riffer.quantize)
    {
        if (q >= 0)
            changeQuantize (q, false);
        return;
    }
    // Closing the question box keeps the notes' grid positions, as "No" does.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "", TRANS ("Do you want to preserve the note durations?"),
                                        TRANS ("Yes"), TRANS ("No"), this,
                                        juce::ModalCallbackFunction::create (
                                            [safe = juce::Component::SafePointer<KVRiffPanelV3> (this), q] (int result)
                                            {
                                                // Until this answer arrives the riffer keeps its old
                                                // quantize, and the page may have been deleted
                                                // meanwhile.
                                                if (safe != nullptr)
                                                    safe->changeQuantize (q, result == 1);
                                            }));
}

void KVRiffPanelV3::riffChanged()
{
    if (riffer.editedRiff != nullptr)
    {
        // The clamped measure count is written back to the riff, while the clamped quantize goes
        // only to the riffer.
        riffer.editedRiff->measures = juce::jlimit (1, 64, (int) riffer.editedRiff->measures);
        riffer.quantize = juce::jlimit (0, numQuantizes - 1, (int) riffer.editedRiff->quantize);
        riffer.setTimeSignature (riffer.editedRiff->timeSignature);
        nameLabel.setText (riffer.editedRiff->name, juce::dontSendNotification);
    }
    quantizeBox.setSelectedId (riffer.quantize + 1, juce::dontSendNotification);
    grid->resetForRiff();
    onNumMeasuresChanged();
    repaint();
}

void KVRiffPanelV3::onNumMeasuresChanged()
{
    const auto xs = measureButtonXs (riffer.editedRiff != nullptr ? riffer.editedRiff->measures : 1);
    // Positions depend on the button count alone, so going from 9 to 12 measures, 3 buttons both
    // times, changes nothing and keeps the lit button.
    if ((int) xs.size() == measurePageCount && measurePageCount != 0)
        return;
    measurePageCount = (int) xs.size();
    for (int i = 0; i < maxMeasureButtons; ++i)
    {
        auto* b = measureButtons[i];
        b->setToggleState (false, juce::dontSendNotification);
        b->setVisible (i < measurePageCount);
        if (i < measurePageCount)
            b->setTopLeftPosition (xs[(size_t) i], getHeight() - 70);
    }
}

void KVRiffPanelV3::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateToolButtons();
    nameLabel.setVisible (grid->getSelection().empty());
}

void KVRiffPanelV3::updateToolButtons()
{
    // No notification, so that lighting a button does not run its onClick.
    for (int i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setToggleState (grid->getChosenTool() == toolOfButton[i], juce::dontSendNotification);
}

void KVRiffPanelV3::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1C1C1C));
    g.setColour (juce::Colour (0xFF2A2A2A));
    g.fillRect (viewport.getBounds());
}

void KVRiffPanelV3::resized()
{
    const int h = getHeight();
    nameLabel.setBounds (87, 15, 400, 24);
    const int barY = h - 35;
    editButton.setBounds (144, barY, 48, 26);
    int x = 263;
    for (auto* b : toolButtons)
    {
        b->setBounds (x, barY, 52, 26);
        x += 55;
    }
    undoButton.setBounds (x + 10, barY, 50, 26);
    redoButton.setBounds (x + 63, barY, 50, 26);
    legatoButton.setBounds (x + 126, barY, 60, 26);
    restrictButton.setBounds (x + 189, barY, 64, 26);
    quantizeBox.setBounds (1047, barY, 70, 26);
    // The x positions come from onNumMeasuresChanged; a resize changes only the y.
    for (int i = 0; i < measurePageCount; ++i)
        measureButtons[i]->setTopLeftPosition (measureButtons[i]->getX(), h - 70);
}

// The key is handed to the grid only when the grid lacks the focus, or it would be offered the
// same key twice.
bool KVRiffPanelV3::keyPressed (const juce::KeyPress& key)
{
    // Keys pressed on the grid reach it first and then come here.
    if (! grid->hasKeyboardFocus (false))
        grid->keyPressed (key);
    // Claiming every key keeps it from travelling on to the parent components.
    return true;
}

void KVRiffPanelV3::visibilityChanged()
{
    // Reloading on each showing picks up a riff exchanged while the page was hidden.
    if (isVisible())
        riffChanged();
}
