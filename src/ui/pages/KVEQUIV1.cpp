/*
 * Ties the band editor, the live spectrum and the make-up controls to the EQ unit and the
 * parameter list. A row of widgets is rebuilt for whichever band the control panel has selected.
 * Changes reach the display at once through widgetChanged and changeListenerCallback, or on the
 * next timer tick, when refreshDisplay finds that the band parameters differ from
 * lastBandParameters. runningChanged decides when the timer and the unit's analysis run.
 */
#include "ui/pages/KVEQUIV1.h"

#include "fx/KVEQV1.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVPictures.h"

namespace
{
enum Ids { eqOnId = 73, makeupId = 74 };
juce::Image picture (const char* name) { return KVPictures::get (name); }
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
    preData.resize (KVEQHistory::numPoints);
    postData.resize (KVEQHistory::numPoints);
    place (spectrum, spectrumArea);
    place (controlPanel, { 120, 39, 1020, 205 });
    controlPanel.addChangeListener (this);
    place (outMeter, outMeterBound_);
    place (makeupSlider, { 1222, 43, 13, 201 });
    place (makeupField, { 1211, 258, 35, 26 });
    outMeter.setTooltip (TRANS ("OutMeter"));
    makeupSlider.setTooltip (TRANS ("EQMakeup"));
    makeupField.setTooltip (TRANS ("EQMakeup"));
    outMeter.setLevel (FXMeter::minDb);
    // Taken now so that the first tick does not mistake the initial values for a change.
    lastBandParameters = bandParameters();
    showSelectedBand();
}

KVEQUIV1::~KVEQUIV1()
{
    stopTimer();
    // The page only points to the unit, so without this the analysis could stay on with no page
    // left to read it.
    if (eq != nullptr)
        eq->analysisOn = false;
    controlPanel.removeChangeListener (this);
}

// Copies one run of ids, from typeId through the last band's enabledId; a parameter numbered
// outside that run goes unnoticed by the comparison in refreshDisplay. Without a parameter list
// the result is empty, and two empty results compare equal.
std::vector<float> KVEQUIV1::bandParameters() const
{
    std::vector<float> values;
    if (paramList != nullptr)
        for (int id = EQControlPanel::typeId; id < EQControlPanel::enabledId + EQControlPanel::bands; ++id)
            values.push_back (paramList->getParameter (id));
    return values;
}

void KVEQUIV1::showSelectedBand()
{
    const int b = controlPanel.getSelectedBand();
    // shownBand starts at -2, so the constructor's call gets past this test even when the panel
    // reports -1. Later calls for the same band keep the existing widgets, which matters while one
    // of them is in use.
    if (b == shownBand)
        return;
    shownBand = b;
    // These pointers are null before the first selection and after a deselection.
    for (juce::Component* w : std::initializer_list<juce::Component*> { bandSwitch.get(), typeBox.get(), freqField.get(), gainField.get(),
                     qField.get(), removeButton.get() })
        if (w != nullptr)
            removeChildComponent (w);
    bandSwitch.reset(); typeBox.reset(); freqField.reset(); gainField.reset(); qField.reset(); removeButton.reset();
    if (b < 0)
        return;
    // The row edits the selected band: its widgets are bound to that band's parameters.
    bandSwitch = std::make_unique<FXStateButton> (this, picture ("fxOnOff"), paramList, EQControlPanel::enabledId + b);
    bandSwitch->setTooltip (TRANS ("EQBandOnOff"));
    place (*bandSwitch, { 473, 250, 26, 26 });
    typeBox = std::make_unique<FXComboBox> (this, picture ("comboStrip"), paramList, EQControlPanel::typeId + b);
    const char* const types[] = { "Low Cut", "Low Shelf", "Peak", "High Shelf", "High Cut" };
    for (int i = 0; i < 5; ++i)
        typeBox->addItem (TRANS (types[i]), i + 1);
    // The parameter counts types from 0 while the item ids start at 1, as JUCE keeps 0 for no
    // selection: a value of 2 shows id 3, Peak. No notification is sent, so filling the row does
    // not count as an edit.
    if (paramList != nullptr)
        typeBox->setSelectedId ((int) paramList->getParameter (EQControlPanel::typeId + b) + 1, juce::dontSendNotification);
    typeBox->setTooltip (TRANS ("EQType"));
    place (*typeBox, { 531, 250, 50, 26 });
    auto field = [this] (int id, double interval, const char* unit, const char* tip, juce::Rectangle<int> r)
    {
        auto f = std::make_unique<KVTextSlider> (this, picture ("fxField"), paramList, id, interval, unit);
        f->setTooltip (TRANS (tip));
        place (*f, r);
        return f;
    };
    freqField = field (EQControlPanel::freqId + b, 1.0, "Hz", "EQFreq", { 585, 250, 60, 26 });
    freqField->setLogMode (true);
    gainField = field (EQControlPanel::gainId + b, 0.1, "dB", "EQGain", { 647, 250, 60, 26 });
    qField = field (EQControlPanel::qId + b, 0.01, "", "EQQ", { 710, 250, 60, 26 });
    removeButton = std::make_unique<FXClickButton> (this, picture ("fxRemove"));
    removeButton->setTooltip (TRANS ("EQRemove"));
    place (*removeButton, { 775, 250, 26, 26 });
}

void KVEQUIV1::buttonClicked (juce::Button* button)
{
    if (button == removeButton.get() && shownBand >= 0)
    {
        if (pluginAPI != nullptr)
            pluginAPI->setParameterFromGUI (EQControlPanel::activatedId + shownBand, 0.0f, nullptr);
        // Notices the deactivated band and updates the row, which can delete this very button;
        // hence the return without touching it again.
        refreshDisplay();
        return;
    }
    KVFXUnitPage::buttonClicked (button);
}

void KVEQUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &controlPanel)
    {
        // Leaves the row alone when only values changed, as in a drag; a new selection builds a
        // new row, whose fields the loop below then fills.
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
    // Renewing the snapshot keeps the next tick from handling the page's own edit again as an
    // outside change.
    lastBandParameters = bandParameters();
    controlPanel.refresh();
}

void KVEQUIV1::runningChanged()
{
    // The curves follow changes whenever the page shows; the spectrum only while the EQ runs.
    const bool analyse = isVisible() && isUnitRunning();
    if (eq != nullptr)
        eq->analysisOn = analyse;
    if (! analyse)
    {
        spectrum.clear();
        outMeter.setLevel (FXMeter::minDb);
    }
    // About 15 ticks a second. Since visibilityChanged also leads here, hiding the page stops
    // them.
    if (isVisible())
        startTimer (66);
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
    }
    // Catches a band that was deactivated without altering the values compared above, so that the
    // row does not go on editing a removed band.
    if (shownBand >= 0 && ! controlPanel.isActivated (shownBand))
    {
        controlPanel.refresh();
        showSelectedBand();
    }
    int fftLength = 0;   // of these frames: it follows the unit's rate
    if (eq == nullptr || ! eq->analysisOn.load() || ! eq->getHistoryData (preData, postData, &fftLength))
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
