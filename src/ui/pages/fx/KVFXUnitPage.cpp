/*
 * Gives the effect pages their common frame and routes their widget events. A click on another
 * unit's tab leaves as an action message, and this page does no switching itself. Events from the
 * other widgets go to the parameter writer first and then to the virtual hooks widgetChanged or
 * runningChanged, where a derived page adds its own reactions. Changes announced by a widget as a
 * broadcaster reach the same hooks without passing the writer. Without an API or a list there is
 * no writer, and only the hooks run.
 */
#include "ui/pages/fx/KVFXUnitPage.h"

#include "params/KVParameterList.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVPictures.h"

namespace
{
// The index in these tables is the unit number, so all three must keep the order of the Unit enum.
const char* const tabPictures[] = { "fxTabComp", "fxTabEq", "fxTabEcho", "fxTabReverb" };
const char* const tabTips[] = { "Compressor", "EQ", "Echo", "Reverb" };
// The tabs stand in the order compressor, EQ, echo, reverb from the top.
const int tabTops[] = { 56, 101, 146, 192 };
} // namespace

KVFXUnitPage::KVFXUnitPage (KVPluginExtAPI* api, KVParameterList* list, juce::Image image, int u, int onOffId)
    : unit (u), pluginAPI (api), paramList (list), background (std::move (image)),
      bypassButton (this, KVPictures::get ("fxBypass"), list, rackSwitchId),
      onOffButton (this, KVPictures::get ("fxOnOff"), list, onOffId)
{
    if (api != nullptr && list != nullptr)
        writer = std::make_unique<KVParameterWriter> (*api, *list);
    // This promise holds because paint fills the whole area; setBackgroundPainted withdraws it
    // when the filling stops.
    setOpaque (true);
    showTabs();
    bypassButton.setTooltip (TRANS ("Bypass"));
    onOffButton.setTooltip (TRANS ("OnOff"));
    place (bypassButton, { 84, 109, 26, 26 });
    place (onOffButton, { 84, 159, 26, 26 });
    addPresetBar();
    setSize (1248, 288);
}

PresetType KVFXUnitPage::presetKindFor (int u)
{
    // The two numberings differ by no fixed offset: EQ is unit 1 but preset kind 3, while echo is
    // unit 2 and kind 2.
    switch (u)
    {
        case compressorUnit: return compressorPreset;
        case echoUnit: return delayPreset;
        case eqUnit: return eqPreset;
        case reverbUnit: return reverbPreset;
        default: return fxRackPreset;
    }
}

void KVFXUnitPage::addPresetBar()
{
    // Each unit steps through and saves its own presets; the whole rack has no bar here.
    auto* product = dynamic_cast<KNGParameterList*> (paramList);
    if (product == nullptr)
        return;
    presetBar = std::make_unique<PresetComponent> (product, presetKindFor (unit), nullptr);
    place (*presetBar, { 10, 258, 241, 27 });
}

void KVFXUnitPage::showTabs()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<FXRadioButton> (this, KVPictures::get (tabPictures[i]));
        tab->setTooltip (TRANS (tabTips[i]));
        tab->setToggleState (i == unit, juce::dontSendNotification);
        place (*tab, { 11, tabTops[i], 36, 35 });
    }
}

juce::String KVFXUnitPage::messageFor (int u)
{
    static const char* const messages[] = { "EnableComp", "EnableEq", "EnableDelay", "EnableReverb" };
    return juce::isPositiveAndBelow (u, 4) ? juce::String (messages[u]) : juce::String();
}

int KVFXUnitPage::unitForMessage (const juce::String& message)
{
    // Each of these units has a non-empty message, so an empty text matches none and falls through
    // to -1.
    for (int u : { compressorUnit, echoUnit, eqUnit, reverbUnit })
        if (message.equalsIgnoreCase (messageFor (u)))
            return u;
    return -1;
}

void KVFXUnitPage::giveTooltips (std::initializer_list<std::pair<juce::SettableTooltipClient*, const char*>> tips)
{
    for (const auto& [widget, key] : tips)
        widget->setTooltip (TRANS (key));
}

bool KVFXUnitPage::isUnitRunning() const
{
    // Both switches are read from the parameter list, not from the buttons' drawn state.
    return paramList != nullptr && paramList->getParameter (rackSwitchId) > 0.5f
           && paramList->getParameter (onOffButton.paramId) > 0.5f;
}

void KVFXUnitPage::setBackgroundPainted (bool painted)
{
    backgroundPainted = painted;
    // A page that no longer fills its area must not claim to be opaque, or JUCE would skip
    // painting what lies behind it.
    setOpaque (painted);
    repaint();
}

void KVFXUnitPage::paint (juce::Graphics& g)
{
    if (! backgroundPainted)
        return;
    g.fillAll (juce::Colour (0xff1d1f22));
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

void KVFXUnitPage::buttonClicked (juce::Button* button)
{
    // Tabs are handled before the writer and return early, because they choose a page and write no
    // parameter.
    for (int i = 0; i < 4; ++i)
        if (button == tabs[(size_t) i].get())
        {
            // A tab always shows its own page as chosen; the host does the switching.
            button->setToggleState (i == unit, juce::dontSendNotification);
            if (i != unit)
                sendActionMessage (messageFor (i));
            return;
        }
    // The write comes before the hooks, since they may read the list, as isUnitRunning does.
    if (writer != nullptr)
        writer->buttonClicked (button);
    if (button == &bypassButton || button == &onOffButton)
        runningChanged();
    else
        widgetChanged (*button);
}

void KVFXUnitPage::sliderValueChanged (juce::Slider* slider)
{
    if (writer != nullptr)
        writer->sliderValueChanged (slider);
    widgetChanged (*slider);
}

void KVFXUnitPage::sliderDragStarted (juce::Slider* slider)
{
    // Only the writer needs the gesture's start and end; the page has no hook for them.
    if (writer != nullptr)
        writer->sliderDragStarted (slider);
}

void KVFXUnitPage::sliderDragEnded (juce::Slider* slider)
{
    if (writer != nullptr)
        writer->sliderDragEnded (slider);
}

void KVFXUnitPage::comboBoxChanged (juce::ComboBox* box)
{
    if (writer != nullptr)
        writer->comboBoxChanged (box);
    widgetChanged (*box);
}

void KVFXUnitPage::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The writer is not called here, as the value was changed elsewhere and is only being shown. A
    // source that is not a component is ignored.
    if (source == &bypassButton || source == &onOffButton)
        runningChanged();
    else if (auto* widget = dynamic_cast<juce::Component*> (source))
        widgetChanged (*widget);
}
