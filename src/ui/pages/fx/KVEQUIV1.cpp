/*
 * Edits the bands of an equaliser and shows its spectra and output level. The control panel holds
 * the selection; showSelectedBand binds a row of widgets to that band and showBandState fills in
 * what depends on its type and solo. Edits made here go through the plugin API or the bound
 * widgets and end in widgetChanged, which renews the parameter snapshot in lastBandParameters.
 * refreshDisplay compares the parameters with that snapshot to find changes made elsewhere, then
 * feeds the meter and spectrum while analysis is on.
 */
#include "ui/pages/fx/KVEQUIV1.h"

#include "fx/EQParamsRange.h"
#include "fx/KVEQV1.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVPictures.h"

namespace
{
// eqOrderId is the first of a run with one id per band: band b has its slope at 107 + b.
enum Ids { eqOnId = 73, makeupId = 74, eqOrderId = 107 };
juce::Image picture (const char* name) { return KVPictures::get (name); }
// Lies inside the control panel's bounds, 9 pixels in from the left, top and right and 8 from the
// bottom (129 = 120 + 9, 1131 = 1140 - 9). If one of the two moves, the other has to follow for
// curves and spectra to line up.
const juce::Rectangle<int> spectrumArea { 129, 48, 1002, 188 };
} // namespace

const juce::Rectangle<int> KVEQUIV1::outMeterBound_ { 1211, 43, 35, 201 };

KVEQUIV1::KVEQUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVEQV1* e)
    : KVFXUnitPage (api, list, std::move (pageBackground), eqUnit, eqOnId),
      eq (e),
      controlPanel (api, list, e),
      outMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      makeupSlider (this, picture ("faderThumb"), list, makeupId, 0.1),
      makeupField (this, picture ("fxFieldSmall"), list, makeupId, 0.1)
{
    // Sized once here; refreshDisplay hands the same two buffers to getHistoryData each time.
    preData.resize (KVEQHistory::numPoints);
    postData.resize (KVEQHistory::numPoints);
    place (spectrum, spectrumArea);
    place (controlPanel, { 120, 39, 1020, 205 });
    controlPanel.addChangeListener (this);
    place (outMeter, outMeterBound_);
    place (makeupSlider, { 1222, 43, 13, 201 });
    place (makeupField, { 1211, 258, 35, 26 });
    outMeter.setTooltip (TRANS ("OutMeter"));
    makeupSlider.setTooltip (TRANS ("ManuGain"));
    makeupField.setTooltip (TRANS ("ManuGain"));
    outMeter.setLevel (FXMeter::minDb);
    // The first snapshot, so that the first refreshDisplay does not take the starting values for a
    // change.
    lastBandParameters = bandParameters();
    // Must precede showSelectedBand, which uses the label, the solo and type buttons, the slope
    // box and the type selector without null checks.
    addBandControls();
    showSelectedBand();
}

KVEQUIV1::~KVEQUIV1()
{
    stopTimer();
    // The unit outlives this page's interest in it, so the request for analysis is withdrawn here.
    if (eq != nullptr)
        eq->analysisOn = false;
    controlPanel.removeChangeListener (this);
}

// A flat copy of the parameters from the first type id to the last enabled id, compared as a whole
// by refreshDisplay. A parameter outside that run does not show up as a change. Without a
// parameter list the result is empty, and two empty copies compare equal.
std::vector<float> KVEQUIV1::bandParameters() const
{
    std::vector<float> values;
    if (paramList != nullptr)
        for (int id = EQControlPanel::typeId; id < EQControlPanel::enabledId + EQControlPanel::bands; ++id)
            values.push_back (paramList->getParameter (id));
    return values;
}

// Rebuilds the bound widgets only when another band is selected, but renews the band's state on
// each call. The label, solo button, type button, slope box and type selector outlive the change
// and are just enabled or disabled.
void KVEQUIV1::showSelectedBand()
{
    const int b = controlPanel.getSelectedBand();
    if (b != shownBand)
    {
        shownBand = b;
        // These pointers may still be null on the first call; existing widgets leave the page
        // before the resets below delete them.
        for (juce::Component* w : std::initializer_list<juce::Component*> { bandSwitch.get(), freqField.get(), gainField.get(),
                                                                             qField.get(), removeButton.get() })
            if (w != nullptr)
                removeChildComponent (w);
        bandSwitch.reset(); freqField.reset(); gainField.reset(); qField.reset(); removeButton.reset();
        // The row edits the selected band: its widgets are bound to that band's parameters;
        // with no band they stand unbound and disabled, showing no value.
        auto id = [b] (int first) { return b >= 0 ? first + b : -1; };
        // The null list goes with the id of -1, and the field builder below also reads it as the
        // sign that no band is selected.
        auto* list = b >= 0 ? paramList : nullptr;
        bandSwitch = std::make_unique<FXStateButton> (this, picture ("fxOnOff"), list, id (EQControlPanel::enabledId));
        bandSwitch->setTooltip (TRANS ("EQBandOnOff"));
        place (*bandSwitch, { 473, 250, 26, 26 });
        auto field = [this, list] (int pid, double interval, const char* unit, const char* tip, juce::Rectangle<int> r,
                                   bool log = false)
        {
            auto f = std::make_unique<KVTextSlider> (this, picture ("fxField"), list, pid, interval, unit, log);
            f->setTooltip (TRANS (tip));
            f->applicable = list != nullptr;
            place (*f, r);
            return f;
        };
        // Frequency is the one field that asks for a logarithmic scale; gain and Q keep the
        // default.
        freqField = field (id (EQControlPanel::freqId), 1.0, "Hz", "EQFreq", { 585, 250, 60, 26 }, true);
        gainField = field (id (EQControlPanel::gainId), 0.1, "dB", "EQGain", { 647, 250, 60, 26 });
        qField = field (id (EQControlPanel::qId), 0.01, "", "EQQ", { 710, 250, 60, 26 });
        removeButton = std::make_unique<FXClickButton> (this, picture ("fxRemove"));
        removeButton->setTooltip (TRANS ("EQRemove"));
        place (*removeButton, { 775, 250, 26, 26 });
        for (juce::Component* w : { (juce::Component*) bandSwitch.get(), (juce::Component*) removeButton.get(),
                                    (juce::Component*) soloButton.get(), (juce::Component*) typeButton.get(),
                                    (juce::Component*) bandLabel.get() })
            w->setEnabled (b >= 0);
        // An open type row belongs to the band that was selected before, so it closes. It is then
        // raised again, since the widgets just placed were added after it.
        typeSelector->setVisible (false);
        typeSelector->toFront (false);
    }
    showBandState();
}

// Indexed by the value of the type parameter, so the order must stay that of the types. The tips
// in addBandControls run in the same order.
const std::array<const char*, 5> KVEQUIV1::typeIcons { "eqTypeLCF", "eqTypeLSF", "eqTypePF", "eqTypeHSF", "eqTypeHCF" };

// Creates the controls that are not bound to a parameter and so can serve each band in turn. Their
// state is set in showBandState and their input handled in buttonClicked, comboBoxChanged and
// changeListenerCallback.
void KVEQUIV1::addBandControls()
{
    bandLabel = std::make_unique<FXLabel> (juce::Image());
    bandLabel->setJustificationType (juce::Justification::centred);
    bandLabel->setInterceptsMouseClicks (false, false);
    place (*bandLabel, { 442, 250, 30, 26 });
    // Solo is no parameter: the null list and -1 leave the button unbound, and its state is copied
    // from the unit's solo index.
    soloButton = std::make_unique<FXStateButton> (this, picture ("eqSolo"), nullptr, -1);
    soloButton->setTooltip (TRANS ("EQSolo"));
    place (*soloButton, { 502, 250, 26, 26 });
    typeButton = std::make_unique<FXImageButton> (this, picture (typeIcons[EQControlPanel::peak]));
    typeButton->setTooltip (TRANS ("EQFT"));
    place (*typeButton, { 531, 250, 50, 26 });
    slopeBox = std::make_unique<FXComboBox> (this, picture ("eqSlopeCombo"), nullptr, -1);
    // The item id is the index plus one and is itself the order written to the parameter: the
    // first entry stands for order 1.
    for (size_t i = 0; i < EQParamsRange::lhpfilterGains_.size(); ++i)
        slopeBox->addItem (juce::String (EQParamsRange::lhpfilterGains_[i]), (int) i + 1);
    slopeBox->setTooltip (TRANS ("EQGain"));
    // The same bounds as the gain field; showBandState lets only one of the two be visible.
    place (*slopeBox, { 647, 250, 60, 26 });
    slopeBox->setVisible (false);

    std::vector<juce::Image> icons;
    for (auto* name : typeIcons)
        icons.push_back (picture (name));
    typeSelector = std::make_unique<KVImageIndexButton> (this, icons);
    const char* const tips[] = { "LCF", "LSF", "PF", "HSF", "HCF" };
    for (size_t i = 0; i < typeSelector->optionButtons.size(); ++i)
        typeSelector->optionButtons[i]->setTooltip (TRANS (tips[i]));
    typeSelector->setAlwaysOnTop (true);
    addChildComponent (*typeSelector);
    // The row's lower edge sits at y = 244 whatever its height, 6 pixels above the widgets at 250.
    // A height of 30 would put its top at 214.
    typeSelector->setBounds (429, 244 - typeSelector->getHeight(), typeSelector->getWidth(), typeSelector->getHeight());
}

// Takes the first id of a run and adds the shown band. The 0 returned without a list or a band is
// also a valid type, so callers that need to tell them apart check shownBand first.
float KVEQUIV1::bandParameter (int id) const
{
    return paramList != nullptr && shownBand >= 0 ? paramList->getParameter (id + shownBand) : 0.0f;
}

void KVEQUIV1::showBandState()
{
    const int b = shownBand;
    if (b < 0)
    {
        bandLabel->setText ({}, juce::dontSendNotification);
        soloButton->setToggleState (false, juce::dontSendNotification);
        return;
    }
    bandLabel->setText ("Q" + juce::String (b + 1), juce::dontSendNotification);
    bandLabel->setColour (juce::Label::textColourId, EQControlPanel::bandColour (b));
    // The clamp keeps a stray value inside the five entries of typeIcons: 7 becomes 4, -1 becomes
    // 0.
    const int type = juce::jlimit (0, 4, (int) bandParameter (EQControlPanel::typeId));
    typeButton->image = picture (typeIcons[(size_t) type]);
    typeButton->repaint();
    // The unit's solo index decides, not the button, so the button goes off when another band is
    // soloed.
    const bool soloed = eq != nullptr && eq->getSoloIndex() == b;
    soloButton->setToggleState (soloed, juce::dontSendNotification);
    // A cut band has no gain: its slope stands in the gain's place.
    const bool cut = type == EQControlPanel::lowCut || type == EQControlPanel::highCut;
    gainField->setVisible (! cut);
    slopeBox->setVisible (cut);
    // Limited to orders 1 to 6, so a stored 0 shows as the first entry. Sending no notification
    // keeps this from coming back through comboBoxChanged as a choice.
    if (cut)
        slopeBox->setSelectedId (juce::jlimit (1, 6, (int) bandParameter (eqOrderId)), juce::dontSendNotification);
    // A soloed band is heard alone at its own level: its gain waits until the solo ends.
    if (gainField->applicable == soloed)
    {
        // Reached only when the flag has to flip, which spares a repaint on each refresh: soloed
        // with applicable still true, or the solo over with it still false.
        gainField->applicable = ! soloed;
        gainField->repaint();
    }
}

// Sets a band's type together with the gain and slope that suit it. The type is written last,
// after the unit's initialized flag is back on.
void KVEQUIV1::chooseType (int t)
{
    const int b = shownBand;
    if (b < 0 || pluginAPI == nullptr || ! juce::isPositiveAndBelow (t, 5))
        return;
    auto isCut = [] (int type) { return type == EQControlPanel::lowCut || type == EQControlPanel::highCut; };
    const int current = (int) bandParameter (EQControlPanel::typeId);
    // Gain and slope are set while the unit holds its rebuild, so the band is rebuilt once, by the type.
    if (eq != nullptr)
        eq->initialized = false;
    // A band that becomes a cut starts with gain 0 and order 2. Going from one cut to the other
    // skips this and keeps the chosen slope.
    if (isCut (t) && ! isCut (current))
    {
        pluginAPI->setParameterFromGUI (EQControlPanel::gainId + b, 0.0f, nullptr);
        pluginAPI->setParameterFromGUI (eqOrderId + b, 2.0f, nullptr);
    }
    else if (t == EQControlPanel::lowShelf || t == EQControlPanel::highShelf)
    {
        // A shelf gets 6 dB each time one is chosen, also when the band was a shelf before. A peak
        // gets no new gain and keeps the stored one.
        pluginAPI->setParameterFromGUI (EQControlPanel::gainId + b, 6.0f, nullptr);
    }
    // Has to be true again before the type is written, or that write would fall under the hold as
    // well.
    if (eq != nullptr)
        eq->initialized = true;
    pluginAPI->setParameterFromGUI (EQControlPanel::typeId + b, (float) t, nullptr);
    widgetChanged (*typeSelector);
}

void KVEQUIV1::switchSolo (bool on)
{
    if (shownBand < 0)
        return;
    // An index of -1 ends the solo.
    if (eq != nullptr)
        eq->setSoloInstanceIndex (on ? shownBand : -1);
    controlPanel.refresh();
    // Reads the state back from the unit, so without a unit the button drops to off again.
    showBandState();
}

void KVEQUIV1::chooseSlope (int order)
{
    // JUCE reports id 0 when a combo box has no selection, and that must not be written as an
    // order.
    if (shownBand < 0 || order <= 0 || pluginAPI == nullptr)
        return;
    pluginAPI->setParameterFromGUI (eqOrderId + shownBand, (float) order, nullptr);
    widgetChanged (*slopeBox);
}

void KVEQUIV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box == slopeBox.get())
    {
        // The slope box is unbound, so its choice is written here and kept from the base class.
        chooseSlope (slopeBox->getSelectedId());
        return;
    }
    KVFXUnitPage::comboBoxChanged (box);
}

void KVEQUIV1::mouseDown (const juce::MouseEvent& e)
{
    // A press anywhere else on the page closes the open type row.
    if (typeSelector->isVisible() && ! typeSelector->getBounds().contains (e.getPosition()))
        typeSelector->setVisible (false);
}

void KVEQUIV1::buttonClicked (juce::Button* button)
{
    if (button == removeButton.get())
    {
        if (shownBand >= 0 && controlPanel.isActivated (shownBand) && pluginAPI != nullptr)
            pluginAPI->setParameterFromGUI (EQControlPanel::activatedId + shownBand, -1.0f, nullptr);
        // Follows the removal at once: the selection and the row no longer show the band that was
        // taken away.
        refreshDisplay();
        return;
    }
    if (button == soloButton.get())
    {
        switchSolo (soloButton->getToggleState());
        return;
    }
    if (button == typeButton.get())
    {
        if (shownBand < 0)
            return;
        const int type = juce::jlimit (0, 4, (int) bandParameter (EQControlPanel::typeId));
        // Marks the current type before the row opens. The toggles change without notification, so
        // showing them does not choose a type.
        typeSelector->currentIndex = type;
        for (size_t i = 0; i < typeSelector->optionButtons.size(); ++i)
            typeSelector->optionButtons[i]->setToggleState ((int) i == type, juce::dontSendNotification);
        typeSelector->setVisible (true);
        typeSelector->toFront (false);
        return;
    }
    KVFXUnitPage::buttonClicked (button);
}

void KVEQUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == typeSelector.get())
    {
        chooseType (typeSelector->currentIndex);
        return;
    }
    if (source == &controlPanel)
    {
        // Comes before the loop because it may replace the three fields; the loop must pick up the
        // new pointers.
        showSelectedBand();
        // A drag wrote frequency and gain: the row shows them at once.
        for (auto* f : { freqField.get(), gainField.get(), qField.get() })
            if (f != nullptr && paramList != nullptr)
                f->setValue (paramList->getParameter (f->paramId), juce::dontSendNotification);
        return;
    }
    KVFXUnitPage::changeListenerCallback (source);
}

void KVEQUIV1::widgetChanged (juce::Component&)
{
    // Taken at once, so that refreshDisplay does not treat the page's own edit as a change from
    // elsewhere.
    lastBandParameters = bandParameters();
    controlPanel.refresh();
    // Updates the state without replacing the bound widgets, one of which may be the caller.
    showBandState();
}

// Uses eq without a check, so the caller must have made sure it is not null, as refreshDisplay
// does.
void KVEQUIV1::readOutMeter()
{
    // One value a tick, the oldest first: the meter moves through what the
    // audio thread measured, and what came in between waits for the next ticks.
    if (eq->leftMeter.getSize() == 0)
        return;
    const float left = eq->leftMeter.getValue();
    // A mono signal lights both bars alike.
    const float right = eq->rightMeter.getSize() > 0 ? eq->rightMeter.getValue() : left;
    outMeter.setLevels (left, right);
    outMeter.repaint();
}

void KVEQUIV1::runningChanged()
{
    // The curves follow changes whenever the page shows; the spectrum only while the EQ runs.
    const bool analyse = isVisible() && isUnitRunning();
    // Set before the display is cleared, and read by refreshDisplay to decide whether meter and
    // spectrum are fed.
    if (eq != nullptr)
        eq->analysisOn = analyse;
    if (! analyse)
    {
        spectrum.clear();
        outMeter.setLevel (FXMeter::minDb);
    }
    if (isVisible())
        startTimer (refreshIntervalMs);
    else
        stopTimer();
}

void KVEQUIV1::refreshDisplay()
{
    if (auto now = bandParameters(); now != lastBandParameters)
    {
        lastBandParameters = std::move (now);
        controlPanel.refresh();
        showSelectedBand();
        showBandState();
    }
    // Tested apart from the snapshot, so a selected band that is no longer activated is dropped
    // even if the comparison found nothing.
    if (shownBand >= 0 && ! controlPanel.isActivated (shownBand))
    {
        controlPanel.refresh();
        showSelectedBand();
    }
    // The curves and the row are up to date by this point; only the meter and spectrum depend on
    // analysis.
    if (eq == nullptr || ! eq->analysisOn.load())
        return;
    readOutMeter();
    int fftLength = 0;   // of these frames: it follows the unit's rate
    // With no data to show the last spectrum stays, while the meter above has already moved.
    if (! eq->getHistoryData (preData, postData, &fftLength))
        return;
    auto values = [] (const std::vector<EQHistoryData>& data)
    {
        std::vector<float> v;
        v.reserve (data.size());
        for (const auto& d : data)
            v.push_back (d.value);
        return v;
    };
    spectrum.setSpectra (values (preData), values (postData), fftLength);
}
