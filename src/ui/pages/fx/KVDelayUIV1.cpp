/*
 * Shows the echo unit's taps for editing and its levels while it runs. The points panel holds the
 * selection; showSelectedTap binds a row of widgets to that tap's parameters and showTapName
 * labels it. Changes come from a drag in the panel, an edit in the row or an outside change
 * through update, and the handlers bring the other views into line. While the page is visible and
 * the unit runs, a 20 ms timer carries values from the delay's history to the fans and meters.
 */
#include "ui/pages/fx/KVDelayUIV1.h"

#include "fx/KVDelayCore.h"
#include "fx/KVDelayV1.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/FXRoundPoint.h"
#include "ui/foundation/KVPictures.h"

namespace
{
// The per-tap ids name the first of a run, and tap k uses first + k: the volume of the third tap
// (k = 2) is 165 + 2 = 167. From volumeId on the runs start six apart, so a k above 5 would reach
// into the next run.
enum Ids { delayOnId = 131, gridId = 132, sendId = 133, sendReverbId = 134, volumeId = 165, feedbackId = 153,
           highCutOnId = 171, lowCutOnId = 177, highCutFreqId = 183, lowCutFreqId = 189, firstTapId = 135, lastTapId = 194 };
juce::Image picture (const char* name) { return KVPictures::get (name); }
} // namespace

const juce::Rectangle<int> KVDelayUIV1::inMeterBound_ { 1119, 43, 35, 201 };
const juce::Rectangle<int> KVDelayUIV1::sendMeterBound_ { 1211, 43, 35, 201 };
const juce::Rectangle<int> KVDelayUIV1::sendReverbMeterBound_ { 1165, 43, 35, 201 };

KVDelayUIV1::KVDelayUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVDelayV1* d)
    : KVFXUnitPage (api, list, std::move (pageBackground), echoUnit, delayOnId),
      MultiParametersAutomationControl (list, firstTapId, lastTapId),
      delay (d),
      pointsPanel (api, list),
      inMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      sendMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      sendReverbMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      sendFader (this, picture ("faderThumb"), list, sendId, 0.1),
      sendReverbFader (this, picture ("faderThumb"), list, sendReverbId, 0.1),
      sendField (this, picture ("fxFieldSmall"), list, sendId, 0.1),
      sendReverbField (this, picture ("fxFieldSmall"), list, sendReverbId, 0.1),
      gridBox (this, picture ("echoGridCombo"), list, gridId)
{
    place (fans, getLocalBounds());
    place (pointsPanel, { 400, 24, 420, 219 });
    pointsPanel.addChangeListener (this);
    place (inMeter, inMeterBound_);
    place (sendMeter, sendMeterBound_);
    place (sendReverbMeter, sendReverbMeterBound_);
    place (sendFader, { 1130, 43, 13, 201 });
    place (sendField, { 1119, 258, 35, 26 });
    place (sendReverbFader, { 1176, 43, 13, 201 });
    place (sendReverbField, { 1165, 258, 35, 26 });
    // Item ids are the index plus one, because a JUCE combo box keeps id 0 for "nothing selected".
    for (int i = 0; i < KVDelayCore::slapNames.size(); ++i)
        gridBox.addItem ("1/" + KVDelayCore::slapNames[i], i + 1);
    // The parameter counts from 0 and the items from 1, so a stored 3 selects item 4. No
    // notification is sent, so that opening the page does not count as a choice.
    if (list != nullptr)
        gridBox.setSelectedId ((int) list->getParameter (gridId) + 1, juce::dontSendNotification);
    place (gridBox, { 920, 213, 60, 26 });
    giveTooltips ({
        { &inMeter, "InMeter" }, { &sendMeter, "SendMeter" }, { &sendReverbMeter, "SendReverbMeter" }, { &sendFader, "DelaySendAll" },
        { &sendField, "DelaySendAll" }, { &sendReverbFader, "DelaySendReverb" },
        { &sendReverbField, "DelaySendReverb" }, { &gridBox, "DelayGrid" } });
    for (auto* m : { &inMeter, &sendMeter, &sendReverbMeter })
        m->setLevel (FXMeter::minDb);
    addSendLock();
    // Has to come before showTapName, which uses the label and the remove button without a null
    // check.
    addTapNameAndRemove();
    // shownTap starts at -2, which differs from a selection of -1 too, so this first call builds
    // the row even when no tap is selected.
    showSelectedTap();
    showTapName();
}

void KVDelayUIV1::addTapNameAndRemove()
{
    pointNameLabel = std::make_unique<FXLabel> (juce::Image());
    pointNameLabel->setJustificationType (juce::Justification::centred);
    // Presses pass through the label to whatever lies beneath it.
    pointNameLabel->setInterceptsMouseClicks (false, false);
    place (*pointNameLabel, { 295, 250, 30, 26 });
    removeButton = std::make_unique<FXClickButton> (this, picture ("fxRemove"));
    removeButton->setTooltip (TRANS ("DelayRemove"));
    place (*removeButton, { 893, 250, 26, 26 });
}

// Reads the selection from the panel, not from shownTap, so it does not depend on the row having
// been rebuilt. It has to run after a pan change as well as after a change of selection, since the
// side is part of the name.
void KVDelayUIV1::showTapName()
{
    const int k = pointsPanel.getSelectedTap();
    pointNameLabel->setEnabled (k >= 0);
    removeButton->setEnabled (k >= 0);
    if (k < 0 || paramList == nullptr)
        return;   // the name of the last tap stays, greyed
    // A pan of exactly 0 counts as left. Tap index 2 with a pan of 30 reads "R3", with 0 or -30 it
    // reads "L3".
    const bool right = paramList->getParameter (PointsPanel::panId + k) > 0.0f;
    pointNameLabel->setText ((right ? "R" : "L") + juce::String (k + 1), juce::dontSendNotification);
    pointNameLabel->setColour (juce::Label::textColourId, juce::Colour (FXRoundPoint::pointColors_[(size_t) k]));
}

void KVDelayUIV1::buttonClicked (juce::Button* button)
{
    if (button != removeButton.get())
    {
        KVFXUnitPage::buttonClicked (button);
        return;
    }
    // The index is taken before the parameter is written, because updatePoint below moves the
    // selection and would leave a later read pointing at another tap.
    const int k = pointsPanel.getSelectedTap();
    if (k < 0 || pluginAPI == nullptr)
        return;
    // A tap is removed by setting its activation parameter to -1; its other parameters are not
    // touched here.
    pluginAPI->setParameterFromGUI (PointsPanel::activatedId + k, -1.0f, nullptr);
    pointsPanel.updatePoint (k);   // hides the point and moves the selection on
    showSelectedTap();
    showTapName();
}

// The button receives the address of the delay's own sendLocked flag, or null when the page has no
// delay.
void KVDelayUIV1::addSendLock()
{
    // A new page starts with the sends unlocked, as its padlock shows.
    sendLockButton = std::make_unique<FXSendLockButton> (delay != nullptr ? &delay->sendLocked : nullptr, true);
    sendLockButton->setTooltip (TRANS ("DelaySendLock"));
    place (*sendLockButton, { 1220, 263, 18, 18 });
}

KVDelayUIV1::~KVDelayUIV1()
{
    // The ticks end and the panel loses its listener while the members both of them use still
    // exist.
    stopTimer();
    pointsPanel.removeChangeListener (this);
}

void KVDelayUIV1::resized()
{
    // Only the fans span the whole page; the other widgets keep the fixed bounds they were given
    // when placed.
    fans.setBounds (getLocalBounds());
}

// Replaces the row's nine widgets when the selection has moved to another tap. They are rebuilt,
// not rebound, because list and parameter id are constructor arguments. Pointers from getTimeField
// and its like are therefore stale after a change of selection.
void KVDelayUIV1::showSelectedTap()
{
    const int k = pointsPanel.getSelectedTap();
    // With the same tap still selected the widgets stay, so a drag or typing in the row is not cut
    // off by a refresh.
    if (k == shownTap)
        return;
    shownTap = k;
    // The pointers are null on the first call. Later the old widgets leave the page here before
    // the resets below delete them.
    for (juce::Component* w : std::initializer_list<juce::Component*> { tapOnOffButton.get(), lowCutButton.get(), highCutButton.get(),
                     timeField.get(), volumeField.get(), panField.get(), feedbackField.get(), lowCutField.get(),
                     highCutField.get() })
        if (w != nullptr)
            removeChildComponent (w);
    tapOnOffButton.reset(); lowCutButton.reset(); highCutButton.reset();
    timeField.reset(); volumeField.reset(); panField.reset(); feedbackField.reset(); lowCutField.reset();
    highCutField.reset();
    // The row edits the selected tap: its widgets are bound to that tap's parameters. With no
    // tap the row stays where it is, unbound, greyed and closed to typing and drags.
    const bool hasTap = k >= 0;
    auto* list = hasTap ? paramList : nullptr;
    // For tap 2, id (volumeId) gives 167; with no tap each id becomes -1, which goes with the null
    // list above.
    auto id = [k, hasTap] (int first) { return hasTap ? first + k : -1; };
    auto button = [this, list, hasTap] (int pid, const char* image, const char* tip, juce::Rectangle<int> r)
    {
        auto b = std::make_unique<FXStateButton> (this, picture (image), list, pid);
        b->setTooltip (TRANS (tip));
        b->setEnabled (hasTap);
        place (*b, r);
        return b;
    };
    auto field = [this, list, hasTap] (int pid, double interval, const char* tip, juce::Rectangle<int> r)
    {
        auto f = std::make_unique<KVTextSlider> (this, picture ("fxField"), list, pid, interval);
        f->setTooltip (TRANS (tip));
        f->applicable = hasTap;
        f->setEnabled (hasTap);
        place (*f, r);
        return f;
    };
    tapOnOffButton = button (id (PointsPanel::switchId), "fxOnOff", "DelayOnOff", { 326, 250, 26, 26 });
    timeField = field (id (PointsPanel::timeId), 1.0, "DelayTime", { 357, 250, 60, 26 });
    volumeField = field (id (volumeId), 0.1, "DelayVolGain", { 452, 250, 60, 26 });
    panField = field (id (PointsPanel::panId), 1.0, "DelayPan", { 542, 250, 60, 26 });
    feedbackField = field (id (feedbackId), 1.0, "DelayFB", { 637, 250, 60, 26 });
    lowCutButton = button (id (lowCutOnId), "fxLowCut", "DelayLCFSwitch", { 703, 250, 26, 26 });
    lowCutField = field (id (lowCutFreqId), 5.0, "DelayLCFFreq", { 732, 250, 60, 26 });
    highCutButton = button (id (highCutOnId), "fxHighCut", "DelayHCFSwitch", { 798, 250, 26, 26 });
    highCutField = field (id (highCutFreqId), 50.0, "DelayHCFFreq", { 827, 250, 60, 26 });
}

void KVDelayUIV1::update()
{
    // A tap the host or a preset took away gives up the selection; one it added takes an empty one.
    pointsPanel.followParameters();
    // Follows followParameters, which may have changed the selection. The name is refreshed even
    // if the same tap stays selected, as its pan may have changed sides.
    showSelectedTap();
    showTapName();
}

void KVDelayUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &pointsPanel)
    {
        showSelectedTap();
        showTapName();
        // A drag wrote time and pan: the row shows them at once.
        if (timeField != nullptr && panField != nullptr && paramList != nullptr && timeField->isBound())
        {
            // The values come from the parameters the drag has already written, so no notification
            // is sent that would write them again. An unbound row is kept out by isBound, since it
            // has no parameter to read.
            timeField->setValue (paramList->getParameter (timeField->paramId), juce::dontSendNotification);
            panField->setValue (paramList->getParameter (panField->paramId), juce::dontSendNotification);
        }
        return;
    }
    KVFXUnitPage::changeListenerCallback (source);
}

void KVDelayUIV1::widgetChanged (juce::Component& widget)
{
    // Time and pan typed in the row, or changed from elsewhere, move the point.
    if (&widget == timeField.get() || &widget == panField.get())
        pointsPanel.updatePoint (shownTap);
    // A pan that crosses 0 turns the name from L to R or back; a new time leaves it as it is.
    if (&widget == panField.get())
        showTapName();
}

// Runs on each change of visibility and of the unit's running state, and derives everything from
// the two together, so it may be called repeatedly.
void KVDelayUIV1::runningChanged()
{
    const bool run = isVisible() && isUnitRunning();
    // Tells the delay whether this page wants its level history; with the page hidden or the unit
    // off it does not.
    if (delay != nullptr)
        delay->historyWanted = run;
    if (run)
    {
        // Starting a running JUCE timer again would restart its interval, so repeated calls leave
        // it alone.
        if (! isTimerRunning())
            startTimer (20);
        return;
    }
    stopTimer();
    // No tick will follow to bring the display down, so the fans and meters are put to rest here
    // instead of freezing at their last levels.
    fans.flattenFans();
    for (auto* m : { &inMeter, &sendMeter, &sendReverbMeter })
        m->setLevel (FXMeter::minDb);
}

void KVDelayUIV1::readMeters()
{
    if (delay == nullptr)
        return;
    auto& h = delay->history;
    // The left echo ring paces the whole tick: while it is empty, the input and reverb meters wait
    // too, and everything keeps its last level.
    if (h.delayOutLeft.getSize() == 0)
        return;
    std::pair<float, float> left, right { -200.0f, -200.0f };
    h.delayOutLeft.getValue (left);
    // With nothing in the right ring the left entry serves both sides, so the right fan and bar do
    // not drop out.
    if (h.delayOutRight.getSize() > 0)
        h.delayOutRight.getValue (right);
    else
        right = left;
    const float inLeft = h.inputLeft.getValue(), inRight = h.inputRight.getValue();
    const float sendLeft = h.reverbSendLeft.getValue(), sendRight = h.reverbSendRight.getValue();
    // The fans show the echo lifted by 10 dB and with most of the send's own gain taken back
    // out (the left entry's send for both sides), so that they swing at any send level.
    const float lift = 10.0f - 0.95f * left.second;
    // With a send of -20 dB the lift is 10 + 19 = 29 dB, so an echo at -40 is drawn at -11; with a
    // send of 0 dB the lift is just 10. Only the fans get it, the meters below show the plain
    // levels.
    fans.appendFanLevel (left.first + lift, right.first + lift);
    // Input, the echo as it leaves the unit, and what it sends to the reverb.
    inMeter.setLevels (inLeft, inRight);
    sendMeter.setLevels (left.first, right.first);
    sendReverbMeter.setLevels (sendLeft, sendRight);
    for (auto* m : { &inMeter, &sendMeter, &sendReverbMeter })
        m->repaint();
}
