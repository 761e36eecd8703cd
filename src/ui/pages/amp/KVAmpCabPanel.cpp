/*
 * Runs the cabinet and microphone area: cabinet pictures that can slide, two microphone choices
 * and a mixer with five columns. User changes arrive in the listener callbacks and leave through
 * send() to the plug-in; update() brings a cabinet change made elsewhere back into the picture.
 * currentCab holds the cabinet on show and is what update() compares with the parameter. dragged
 * marks a running drag and lets sliderValueChanged() separate drag steps, linked faders and single
 * changes.
 */
#include "ui/pages/amp/KVAmpCabPanel.h"

#include "amp/graph/AmpCabinet.h"
#include "amp/graph/KVGuitarAmpModule.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVSliderAndKnobLabel.h"

namespace
{
constexpr int areaHeight = 580;
constexpr int cabX = 162;
constexpr int slideMs = 500;
}

// Used both to place the meters and to cut their backdrops out of the mixer picture, so the two
// stay matched. The columns are 65 pixels apart.
const std::array<juce::Rectangle<int>, KVAmpCabPanel::numColumns> KVAmpCabPanel::meterBounds_ {
    { { 932, 333, 43, 129 }, { 997, 333, 43, 129 }, { 1062, 333, 43, 129 }, { 1127, 333, 43, 129 },
      { 1192, 333, 43, 129 } }
};
const juce::Rectangle<int> KVAmpCabPanel::mixerBound_ { 910, 156, 347, 384 };
// The index is the position in the selection box, the value the microphone type held by the
// parameter: position 2 is type 5. Each type stands here once, so positionOfMic() can turn the
// mapping round.
const std::array<int, KVAmpCabPanel::numMicPositions> KVAmpCabPanel::micMap_ { 0, 1, 5, 2, 4, 3, 6, 7 };
// Indexed by amplifier model. Cabinet 4 is left out, so model 4 gets cabinet 5 and model 5 cabinet
// 6.
const std::array<int, 6> KVAmpCabPanel::defaultCabMap_ { 0, 1, 2, 3, 5, 6 };

// A position outside the table, such as the -1 of a box with nothing selected, gives type 0.
int KVAmpCabPanel::micTypeAt (int position)
{
    return juce::isPositiveAndBelow (position, numMicPositions) ? micMap_[(size_t) position] : 0;
}

// The inverse of micTypeAt(): type 5 gives position 2. An unknown type gives -1, which matches no
// item and no picture.
int KVAmpCabPanel::positionOfMic (int type)
{
    for (int p = 0; p < numMicPositions; ++p)
        if (micMap_[(size_t) p] == type)
            return p;
    return -1;
}

int KVAmpCabPanel::defaultCabinetOf (int model)
{
    return juce::isPositiveAndBelow (model, (int) defaultCabMap_.size()) ? defaultCabMap_[(size_t) model] : 0;
}

// Gives null without a rack and also when the channel is not an AmpHistory, so the result has to
// be tested.
AmpHistory* KVAmpCabPanel::channelHistory (KVAmpModule* rack, int channel)
{
    return rack != nullptr ? dynamic_cast<AmpHistory*> (&rack->getChannel (channel)) : nullptr;
}

KVAmpCabPanel::KVAmpCabPanel (KVPluginExtAPI* api, KVParameterList* l, KVSliderAndKnobLabel* label,
                              const juce::Image& background)
    : KVAutomationControl (l, cabinetParam), pluginAPI (api), paramList (l), valueLabel (label)
{
    // Children are added from back to front: cabinets, mixer picture, microphones, then the
    // controls. A cabinet sliding to the right therefore passes behind the mixer.
    const int H = areaHeight;
    currentCab = l != nullptr ? (int) l->getParameter (cabinetParam) : 0;
    for (int t = 0; t < numCabinets; ++t)
    {
        cabImages[(size_t) t].setImage (KVPictures::get ("ampCab" + juce::String (t)));
        cabImages[(size_t) t].setInterceptsMouseClicks (false, false);
        addChildComponent (cabImages[(size_t) t]);
    }
    if (juce::isPositiveAndBelow (currentCab, numCabinets))
        cabImages[(size_t) currentCab].setVisible (true);

    mixerPanel.setImage (KVPictures::get ("ampMixer"));
    roomIcon.setImage (KVPictures::get ("ampRoomIcon"));
    diIcon.setImage (KVPictures::get ("ampDIIcon"));
    for (auto* c : { &mixerPanel, &roomIcon, &diIcon })
    {
        c->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*c);
    }

    for (int p = 0; p < numMicPositions; ++p)
        for (int side = 0; side < 2; ++side)
        {
            // Two pictures per position: 2 * p for the first microphone and 2 * p + 1 for the
            // second. They stay hidden until onMicTypeChanged() shows the chosen one.
            auto& picture = micImages[(size_t) (2 * p + side)];
            picture.setImage (KVPictures::get ("ampMic" + juce::String (p) + (side == 0 ? "Left" : "Right")));
            picture.setInterceptsMouseClicks (false, false);
            addChildComponent (picture);
        }

    prevCabButton = std::make_unique<KVClickButton> (this, KVPictures::get ("ampArrowLeft"));
    nextCabButton = std::make_unique<KVClickButton> (this, KVPictures::get ("ampArrowRight"));
    addAndMakeVisible (*prevCabButton);
    addAndMakeVisible (*nextCabButton);

    const char* boxTips[] = { "LMicSelect", "RMicSelect", "CabSelect" };
    for (int i = 0; i < 3; ++i)
    {
        selectBoxes[(size_t) i] = std::make_unique<KVComboBoxV1> (this, l, mic1Param + i);
        selectBoxes[(size_t) i]->setTooltip (TRANS (boxTips[i]));
        addAndMakeVisible (*selectBoxes[(size_t) i]);
    }
    for (int mic = 0; mic < 2; ++mic)
    {
        // Items are added in position order but named by type, so item 2 carries the name of type
        // 5.
        for (int p = 0; p < numMicPositions; ++p)
            selectBoxes[(size_t) mic]->addPictureItem (AmpCabinet::micTypeStrings_[micTypeAt (p)],
                                                       KVPictures::get ("ampMicItem" + juce::String (p)));
        // Has to follow the loop above, since it selects one of the items just added.
        onMicTypeChanged (mic);
    }
    for (int t = 0; t < numCabinets; ++t)
        selectBoxes[2]->addPictureItem (AmpCabinet::cabTypeStrings_[t], KVPictures::get ("ampCabItem" + juce::String (t)));
    selectBoxes[2]->setSelectedItemIndex (currentCab, juce::dontSendNotification);

    // Read after the boxes have their selection, as the first two titles are their texts. The
    // empty last one is filled by setMasterTitle().
    const juce::String titles[] = { selectBoxes[0]->getText(), selectBoxes[1]->getText(), "ROOM", "DI", {} };
    for (int i = 0; i < numColumns; ++i)
    {
        auto& title = channelLabels[(size_t) i];
        title.setJustificationType (juce::Justification::centred);
        title.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (13.0f));
        title.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.85f));
        title.setText (titles[i], juce::dontSendNotification);
        addAndMakeVisible (title);
    }
    setMasterTitle (selectBoxes[2]->getText());

    const char* panTips[] = { "LMicPanC", "RMicPanC", "RoomMicPanC", "DIDelayC", "MasterPanC" };
    const char* gainTips[] = { "LMicGainC", "RMicGainC", "RoomMicGainC", "DIC", "MasterGainC" };
    for (int i = 0; i < numColumns; ++i)
    {
        const int panId = panParam + i;
        // The delay shares this row with the pan knobs but moves in steps of 0.1 and shows its
        // unit.
        panKnobs[(size_t) i] = std::make_unique<KVKnob> (this, KVPictures::get ("ampPanKnob"), l, panId,
                                                         panId == diDelayParam ? 0.1 : 1.0);
        if (panId == diDelayParam)
            panKnobs[(size_t) i]->setTextValueSuffix ("ms");
        panKnobs[(size_t) i]->setTooltip (TRANS (panTips[i]));
        gainSliders[(size_t) i] = std::make_unique<KVKnob> (this, KVPictures::get ("ampFader"), l, gainParam + i, 0.01);
        gainSliders[(size_t) i]->setTooltip (TRANS (gainTips[i]));
        addAndMakeVisible (*panKnobs[(size_t) i]);
    }

    // The meters stand on the mixer picture as drawn over the page background.
    juce::Image composite = background.isValid() ? background.createCopy()
                                                 : juce::Image (juce::Image::ARGB, 1250, areaHeight, true);
    {
        // A juce::Image shares its pixels when copied plainly, so createCopy() above keeps the
        // page's own background unchanged. The inner block ends the Graphics before the picture is
        // cut up below.
        juce::Graphics g (composite);
        g.drawImage (KVPictures::get ("ampMixer"), mixerBound_.toFloat());
    }
    for (int i = 0; i < numColumns; ++i)
    {
        // The cut-outs refer to the pixels of composite, which JUCE counts references to, so they
        // stay valid after this constructor returns.
        meters[(size_t) i] = std::make_unique<AmpStereoMeter> (composite.getClippedImage (meterBounds_[(size_t) i]),
                                                               KVPictures::get ("ampMeterBarV"), false);
        meters[(size_t) i]->setLevels (-70.0f, -70.0f);
        addAndMakeVisible (*meters[(size_t) i]);
    }
    for (auto& fader : gainSliders)   // in front of the meters they stand on
        addAndMakeVisible (*fader);

    auto button = [this, l] (const char* strip, int id, const char* tip)
    {
        // A negative id makes a button without a parameter, as for the link buttons;
        // buttonClicked() handles those before it would send anything.
        auto b = std::make_unique<KVStateButton> (this, KVPictures::get (strip), id < 0 ? nullptr : l, id);
        b->setTooltip (TRANS (tip));
        addAndMakeVisible (*b);
        return b;
    };
    for (int i = 0; i < numColumns; ++i)
    {
        muteButtons[(size_t) i] = button ("ampMuteButton", muteParam + i, "MuteChannelC");
        soloButtons[(size_t) i] = button ("ampSoloButton", soloParam + i, "SoloChannelC");
    }
    for (int i = 0; i < numChannels; ++i)
    {
        invertButtons[(size_t) i] = button ("ampInvertButton", invertParam + i, "InvertC");
        linkButtons[(size_t) i] = button ("ampLinkButton", -1, "LinkGainC");
    }
    // Comes last because it calls resized(), which dereferences the widgets created above.
    setSize (1250, H);
}

KVAmpCabPanel::~KVAmpCabPanel()
{
    // The animator belongs to the desktop and may still be moving a picture; false stops it where
    // it is instead of jumping to the goal.
    for (auto& c : cabImages)
        juce::Desktop::getInstance().getAnimator().cancelAnimation (&c, false);
}

// No list, or one that is not a KNGParameterList, also counts as animation off.
bool KVAmpCabPanel::animationOff() const
{
    auto* product = dynamic_cast<KNGParameterList*> (paramList);
    return product == nullptr || product->animationOff;
}

void KVAmpCabPanel::resized()
{
    // Positions written with H keep their distance from the bottom edge: at a height of 580 the
    // cabinets start at y = 85 and the microphones at 235. The mixer picture, meters, faders and
    // buttons have fixed rows.
    const int H = getHeight();
    // A sliding picture is left to the animator, which would otherwise work against the bounds set
    // here.
    for (auto& c : cabImages)
        if (! juce::Desktop::getInstance().getAnimator().isAnimating (&c))
            c.setBounds (cabX, H - 495, 596, 495);
    for (int i = 0; i < 2 * numMicPositions; ++i)
        micImages[(size_t) i].setBounds (i % 2 == 0 ? 57 : 553, H - 345, 309, 356);
    prevCabButton->setBounds (57, H - 275, 22, 38);
    nextCabButton->setBounds (841, H - 275, 22, 38);
    mixerPanel.setBounds (mixerBound_);
    roomIcon.setBounds (1056, H - 406, 56, 56);
    diIcon.setBounds (1121, H - 406, 56, 56);
    const int boxX[] = { 926, 991, 1186 };
    for (int i = 0; i < 3; ++i)
        selectBoxes[(size_t) i]->setBounds (boxX[i], H - 406, 56, 56);
    for (int i = 0; i < numColumns; ++i)
    {
        channelLabels[(size_t) i].setBounds (925 + 65 * i, H - 347, 56, 26);
        panKnobs[(size_t) i]->setBounds (928 + 65 * i, H - 315, 52, 59);
        meters[(size_t) i]->setBounds (meterBounds_[(size_t) i]);
        gainSliders[(size_t) i]->setBounds (947 + 65 * i, 327, 13, 142);
        muteButtons[(size_t) i]->setBounds (927 + 65 * i, 475, 26, 26);
        soloButtons[(size_t) i]->setBounds (955 + 65 * i, 475, 26, 26);
    }
    for (int i = 0; i < numChannels; ++i)
    {
        invertButtons[(size_t) i]->setBounds (927 + 65 * i, 502, 26, 26);
        linkButtons[(size_t) i]->setBounds (955 + 65 * i, 502, 26, 26);
    }
}

// ---- choices of microphones and cabinet -----------------------------------

void KVAmpCabPanel::send (KVAutomationControl* control, float value, KVAutomationControl* source)
{
    // Controls without a parameter send nothing. source names the control that made the change, or
    // is null for a single value change.
    if (pluginAPI != nullptr && control != nullptr && control->param != nullptr)
        pluginAPI->setParameterFromGUI (control->paramId, value, source);
}

void KVAmpCabPanel::comboBoxChanged (juce::ComboBox* box)
{
    for (int mic = 0; mic < 2; ++mic)
        if (box == selectBoxes[(size_t) mic].get())
        {
            // Sends the type and not the item index: item 2 sends 5.
            send (selectBoxes[(size_t) mic].get(), (float) micTypeAt (box->getSelectedItemIndex()),
                  selectBoxes[(size_t) mic].get());
            // Reads the microphone parameter back to choose the picture, so it has to follow the
            // send.
            onComboBoxChanged (mic);
            return;
        }
    if (box == selectBoxes[2].get())
    {
        // Cabinet items stand in type order, so the index is sent as it is. currentCab is left
        // alone here, so update() sees the difference and changes the picture.
        send (selectBoxes[2].get(), (float) box->getSelectedItemIndex(), selectBoxes[2].get());
        setMasterTitle (box->getText());
    }
}

void KVAmpCabPanel::onMicTypeChanged (int mic)
{
    if (paramList == nullptr || ! juce::isPositiveAndBelow (mic, 2))
        return;
    // Brings box and pictures in line with the parameter. The box is set without notification, so
    // that comboBoxChanged() does not send the value back. With an unknown type the position is -1
    // and every picture of this microphone is hidden.
    const int position = positionOfMic ((int) paramList->getParameter (mic1Param + mic));
    selectBoxes[(size_t) mic]->setSelectedItemIndex (position, juce::dontSendNotification);
    for (int p = 0; p < numMicPositions; ++p)
        micImages[(size_t) (2 * p + mic)].setVisible (p == position);
}

void KVAmpCabPanel::onComboBoxChanged (int box)
{
    if (box == 0 || box == 1)
    {
        onMicTypeChanged (box);
        channelLabels[(size_t) box].setText (selectBoxes[(size_t) box]->getText(), juce::dontSendNotification);
    }
    else if (box == 2)
        setMasterTitle (selectBoxes[2]->getText());
}

void KVAmpCabPanel::setMasterTitle (const juce::String& cabinetName)
{
    // Only the cabinet's own part fits the column: "4x12-60A" shows "-60A".
    const int dash = cabinetName.lastIndexOfChar ('-');
    // Without a dash the index is -1 and the name is shown whole.
    channelLabels[numColumns - 1].setText (dash >= 0 ? cabinetName.substring (dash) : cabinetName,
                                           juce::dontSendNotification);
}

void KVAmpCabPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < 3; ++i)
        if (source == selectBoxes[(size_t) i].get())
            onComboBoxChanged (i);
}

void KVAmpCabPanel::update()
{
    if (paramList == nullptr)
        return;
    const int type = (int) paramList->getParameter (cabinetParam);
    // showCabinet() stores the new number, so repeated calls do nothing until the parameter
    // differs again. An arrow click has stored its number already, which keeps this from cutting
    // its slide short.
    if (type != currentCab)
        showCabinet (type, 0);
}

/** Shows cabinet type: at once (direction 0 or no animation), or sliding the
    old picture out to the left (direction 1) or right (-1) and the new one in. */
void KVAmpCabPanel::showCabinet (int type, int direction)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const int H = getHeight();
    const juce::Rectangle<int> home (cabX, H - 495, 596, 495);
    const bool slide = direction != 0 && ! animationOff();
    if (juce::isPositiveAndBelow (currentCab, numCabinets))
    {
        auto& old = cabImages[(size_t) currentCab];
        // The true makes JUCE move a snapshot in place of the component, so the slide goes on
        // although the picture is hidden right after. It has to be started while the picture is
        // still visible.
        if (slide)
            animator.animateComponent (&old, old.getBounds().withX (direction > 0 ? -old.getWidth() : getWidth()), 1.0f,
                                       slideMs, true, 1.0, 1.0);
        old.setVisible (false);
    }
    // Stored even when out of range, where no picture is shown; otherwise update() would find a
    // difference on each call.
    currentCab = type;
    if (! juce::isPositiveAndBelow (type, numCabinets))
        return;
    auto& picture = cabImages[(size_t) type];
    if (! slide)
    {
        picture.setBounds (home);
        picture.setVisible (true);
        return;
    }
    // Enters from the side opposite to the old picture's exit: at a panel width of 1250, forward
    // starts at x = 1250 and backward at -596, both ending at 162.
    picture.setBounds (home.withX (direction > 0 ? getWidth() : -picture.getWidth()));
    picture.setVisible (true);
    animator.animateComponent (&picture, home, 1.0f, slideMs, false, 1.0, 1.0);
}

// ---- the mixer --------------------------------------------------------------

void KVAmpCabPanel::buttonClicked (juce::Button* b)
{
    if (b == nextCabButton.get() || b == prevCabButton.get())
    {
        const bool forward = b == nextCabButton.get();
        // Adding numCabinets - 1 steps back without a negative remainder: 3 becomes 2, and 0 wraps
        // to the last cabinet. The clamp brings an out-of-range currentCab back to a usable start.
        const int type = (juce::jlimit (0, numCabinets - 1, currentCab) + (forward ? 1 : numCabinets - 1)) % numCabinets;
        // Goes before the send, so that currentCab already matches when the parameter changes and
        // update() does not switch again without the slide.
        showCabinet (type, forward ? 1 : -1);
        send (this, (float) type, this);
        return;
    }
    // Link buttons are KVStateButtons too and have to be caught before the general case below. A
    // click rebuilds the links of the knob that owns the read-out, if there is one.
    for (auto& link : linkButtons)
        if (b == link.get())
        {
            if (valueLabel != nullptr)
                updateLinkedSliders (dynamic_cast<KVKnob*> (valueLabel->getOwner()));
            return;
        }
    if (auto* button = dynamic_cast<KVStateButton*> (b))
        send (button, button->getToggleState() ? 1.0f : -1.0f, button);
}

void KVAmpCabPanel::sliderValueChanged (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr)
        return;
    // Three cases follow: the dragged knob itself, another slider while a drag runs, and a change
    // with no drag. Only the last opens a gesture here, as sliderDragStarted() has opened the one
    // for the dragged knob.
    if (s == dragged)
    {
        // The DI delay is taken when the drag ends: each step would restart its line.
        if (knob->paramId != diDelayParam)
            send (knob, (float) s->getValue(), knob);
        return;
    }
    if (dragged != nullptr)
    {
        send (knob, (float) s->getValue(), knob);   // a fader linked to the one being dragged
        return;
    }
    // A value typed into the read-out: a gesture of its own, applied at once.
    paramList->beginParameterChangeGesture (knob->paramId);
    send (knob, (float) s->getValue(), nullptr);
    paramList->endParameterChangeGesture (knob->paramId);
}

void KVAmpCabPanel::sliderDragStarted (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr)
        return;
    dragged = s;
    // Rebuilt at each drag start, so link buttons switched since the last drag take effect.
    updateLinkedSliders (knob);
    paramList->beginParameterChangeGesture (knob->paramId);
    if (valueLabel != nullptr)
        valueLabel->setOwner (knob);
}

void KVAmpCabPanel::sliderDragEnded (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr)
        return;
    dragged = nullptr;
    // Delivers the delay value held back during the drag, before the gesture closes so that it
    // still belongs to it.
    if (knob->paramId == diDelayParam)
        send (knob, (float) s->getValue(), knob);
    paramList->endParameterChangeGesture (knob->paramId);
}

// Makes knob the leader of the linked faders. With the link buttons of columns 0, 1 and 2 down,
// dragging fader 1 moves 0 and 2. Old links are dropped first, so a column unlinked since then no
// longer follows.
void KVAmpCabPanel::updateLinkedSliders (KVKnob* knob)
{
    if (knob == nullptr)
        return;
    knob->linkedKnobs.clear();
    int column = -1;
    for (int i = 0; i < numChannels; ++i)
        if (gainSliders[(size_t) i].get() == knob)
            column = i;
    // A knob that is not a channel fader leaves column at -1 and stays without links, as does a
    // fader whose own link button is up.
    if (column < 0 || ! linkButtons[(size_t) column]->getToggleState())
        return;
    for (int i = 0; i < numChannels; ++i)
        if (i != column && linkButtons[(size_t) i]->getToggleState())
        {
            knob->linkedKnobs.push_back (gainSliders[(size_t) i].get());
            // A follower must not lead others, or its change would be passed back round the group.
            gainSliders[(size_t) i]->linkedKnobs.clear();
        }
}

void KVAmpCabPanel::visibilityChanged()
{
    auto* product = dynamic_cast<KNGParameterList*> (paramList);
    auto* rack = product != nullptr ? product->ampRack : nullptr;
    // Hidden with its page, the area is not shown even while its own flag says visible.
    const bool shown = isVisible() && (getParentComponent() == nullptr || getParentComponent()->isVisible());
    // Metering also needs the amplifier switched on: 205 is AmpHead::powerParam, and 0.5 lies
    // between the 1 and -1 its button sends.
    const bool on = shown && paramList != nullptr && paramList->getParameter (205) > 0.5f;
    for (int i = 0; i < numChannels; ++i)
        if (auto* history = channelHistory (rack, i))
        {
            // Relaxed order is enough for a lone flag that announces no other data. When it goes
            // off, the readings are restarted as well.
            history->meteringOn.store (on, std::memory_order_relaxed);
            if (! on)
                history->restartReadings();
        }
}
