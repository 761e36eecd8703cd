/*
 * Builds the common part of an amplifier front and carries its control changes to the plug-in.
 * Subclasses call the add functions from their constructors; these create a widget, keep its
 * ownership in a member and register it with place(), whose list later drives resized() and
 * boundParameters(). Button clicks leave through send(), knob changes through the slider
 * callbacks, which also open and close the host's gestures. dragged is set from the start to the
 * end of a drag, so that sliderValueChanged() can tell drag steps from single changes.
 */
#include "ui/pages/amp/AmpHead.h"

#include "params/KVAutomationControl.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVSliderAndKnobLabel.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVStateIndicator.h"

AmpHead::AmpHead (const juce::String& name, const juce::Image& face, KVPluginExtAPI* api, KVParameterList* list,
                  KVSliderAndKnobLabel* label)
    : pluginAPI (api), paramList (list), valueLabel (label), faceImage (face)
{
    setName (name);
    if (valueLabel != nullptr)
        valueLabel->addListener (this);
    // places is still empty when this calls resized(); each widget gets its first bounds from
    // place().
    setSize (1130, 495);
}

AmpHead::~AmpHead()
{
    // The label is not owned here and must still exist at this point, or the removal would use a
    // dangling pointer.
    if (valueLabel != nullptr)
        valueLabel->removeListener (this);
}

// Only a raw pointer is kept, so the widget has to live as long as the list is used.
void AmpHead::place (juce::Component& widget, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (widget);
    widget.setBounds (bounds);
    places.emplace_back (&widget, bounds);
}

KVKnob& AmpHead::addKnob (const juce::String& strip, int id, double interval, juce::Rectangle<int> bounds)
{
    knobs.push_back (std::make_unique<KVKnob> (this, KVPictures::get (strip), paramList, id, interval));
    place (*knobs.back(), bounds);
    return *knobs.back();
}

KVStateButton& AmpHead::addToggle (const juce::String& strip, int id, juce::Rectangle<int> bounds)
{
    stateButtons.push_back (std::make_unique<KVStateButton> (this, KVPictures::get (strip), paramList, id));
    place (*stateButtons.back(), bounds);
    return *stateButtons.back();
}

void AmpHead::addPower (const juce::String& strip, juce::Rectangle<int> bounds, const juce::String& lampStrip,
                        juce::Rectangle<int> lampBounds)
{
    powerButton = std::make_unique<KVStateButton> (this, KVPictures::get (strip), paramList, powerParam);
    if (lampStrip.isNotEmpty())
    {
        powerLamp = std::make_unique<KVStateIndicator> (KVPictures::get (lampStrip));
        place (*powerLamp, lampBounds);
        powerLamp->setInterceptsMouseClicks (false, false);
        powerButton->lamp = powerLamp.get();
        // The lamp is attached after the button was built, so its first state is copied by hand.
        powerLamp->setOn (powerButton->getToggleState());
    }
    place (*powerButton, bounds);
}

KVStateIndicator& AmpHead::addChannelLamp (const juce::String& strip, juce::Rectangle<int> bounds)
{
    channelLamps.push_back (std::make_unique<KVStateIndicator> (KVPictures::get (strip)));
    place (*channelLamps.back(), bounds);
    channelLamps.back()->setInterceptsMouseClicks (false, false);
    return *channelLamps.back();
}

KVIndexButton& AmpHead::addModeSwitch (const juce::String& strip, int id, juce::Rectangle<int> bounds)
{
    indexButtons.push_back (std::make_unique<KVIndexButton> (this, KVPictures::get (strip), paramList, id));
    place (*indexButtons.back(), bounds);
    return *indexButtons.back();
}

void AmpHead::send (juce::Component* widget, float value)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (widget); control != nullptr && pluginAPI != nullptr)
        pluginAPI->setParameterFromGUI (control->paramId, value, control);
}

void AmpHead::buttonClicked (juce::Button* b)
{
    // An index button has more to tell than on or off and sends its state number; other buttons
    // send 1 for on and -1, not 0, for off.
    if (auto* mode = dynamic_cast<KVIndexButton*> (b))
        send (mode, (float) mode->state);
    else
        send (b, b->getToggleState() ? 1.0f : -1.0f);
}

void AmpHead::sliderValueChanged (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr || pluginAPI == nullptr)
        return;
    // sliderDragStarted() has already opened the gesture for this knob, so only the value is sent.
    if (s == dragged)
    {
        pluginAPI->setParameterFromGUI (knob->paramId, (float) s->getValue(), knob);
        return;
    }
    // A value typed into the read-out: one gesture of its own for the host.
    paramList->beginParameterChangeGesture (knob->paramId);
    pluginAPI->setParameterFromGUI (knob->paramId, (float) s->getValue(), nullptr);
    paramList->endParameterChangeGesture (knob->paramId);
}

void AmpHead::sliderDragStarted (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr)
        return;
    dragged = s;
    paramList->beginParameterChangeGesture (knob->paramId);
    if (valueLabel != nullptr)
        valueLabel->setOwner (knob);
}

void AmpHead::sliderDragEnded (juce::Slider* s)
{
    auto* knob = dynamic_cast<KVKnob*> (s);
    if (knob == nullptr || paramList == nullptr)
        return;
    // Cleared so that the next change outside a drag opens a gesture of its own.
    dragged = nullptr;
    paramList->endParameterChangeGesture (knob->paramId);
}

void AmpHead::paint (juce::Graphics& g)
{
    g.drawImageAt (faceImage, 0, 0);
}

void AmpHead::resized()
{
    // The bounds are fixed pixels on the face picture and are not scaled to the current size.
    for (auto& [widget, bounds] : places)
        widget->setBounds (bounds);
}

// Widgets that are not a KVAutomationControl are skipped; the order is that of the place() calls.
std::vector<int> AmpHead::boundParameters() const
{
    std::vector<int> ids;
    for (auto& [widget, bounds] : places)
        if (auto* control = dynamic_cast<KVAutomationControl*> (widget))
            ids.push_back (control->paramId);
    return ids;
}
