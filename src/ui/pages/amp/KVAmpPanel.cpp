/*
 * Assembles the amp page and decides when its meters run. The head and cabinet areas share the
 * same space, and a radio pair shows one of them and stores the choice in the parameter list's
 * page view. Visibility changes and the amplifier switch lead to reevaluateMetering, which passes
 * its verdict to updateTimer; that starts or stops the timer together with the module's metering
 * flag. While the timer runs, timerCallback copies the module's readings to the input and output
 * meters, and to the cabinet mixer when that area is showing.
 */
#include "ui/pages/amp/KVAmpPanel.h"

#include "amp/graph/KVGuitarAmpModule.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

const juce::Rectangle<int> KVAmpPanel::ctrlBarBgBound_ { 0, 527, 1250, 53 };
const juce::Rectangle<int> KVAmpPanel::inMeterBound_ { 10, 543, 153, 32 };
const juce::Rectangle<int> KVAmpPanel::outMeterBound_ { 1087, 543, 153, 32 };
// Two 12-pixel stripes lie behind each meter, 18 pixels apart, in page coordinates like the bounds
// above.
const std::array<juce::Rectangle<int>, 4> KVAmpPanel::meterBgBounds_ {
    { { 10, 543, 153, 12 }, { 10, 561, 153, 12 }, { 1087, 543, 153, 12 }, { 1087, 561, 153, 12 } }
};

namespace
{
KVAmpModule* rackOf (KVParameterList* list)
{
    auto* product = dynamic_cast<KNGParameterList*> (list);
    return product != nullptr ? product->ampRack : nullptr;
}

// Returns a reference so that the constructor can read the stored view and buttonClicked can write
// it in place.
int& pageViewOf (KVParameterList* list)
{
    static int standAlone = 0;   // a list that is not the product's keeps no view
    auto* product = dynamic_cast<KNGParameterList*> (list);
    return product != nullptr ? product->ampPageView : standAlone;
}
} // namespace

// Members are built in the header's order, whatever the order here: the value label must exist
// before both areas receive its pointer.
KVAmpPanel::KVAmpPanel (const juce::Image& back, KVPluginExtAPI* api, KVParameterList* list)
    : valueLabel (std::make_unique<KVSliderAndKnobLabel> (KVPictures::get ("ampValueLabel"))),
      cabPanel (api, list, valueLabel.get(), back),
      headPanel (api, list, valueLabel.get(), &cabPanel),
      headButton (this, KVPictures::get ("ampAreaHead"), nullptr, -1),
      cabButton (this, KVPictures::get ("ampAreaCab"), nullptr, -1),
      background (back), pluginAPI (api), paramList (list)
{
    setOpaque (true);
    // Both areas start hidden. The synchronous toggle below goes through buttonClicked, which
    // shows the one the stored view asks for.
    addChildComponent (cabPanel);
    addChildComponent (headPanel);

    for (auto* b : { &headButton, &cabButton })
    {
        // JUCE applies a radio group among children of the same parent, so both buttons must be
        // added to this page before one is switched on.
        b->setRadioGroupId (100);
        addAndMakeVisible (*b);
    }
    headButton.setTooltip (TRANS ("AmpHeadC"));
    cabButton.setTooltip (TRANS ("AmpCabC"));
    (pageViewOf (list) == 1 ? cabButton : headButton).setToggleState (true, juce::sendNotificationSync);

    ctrlBar.setImage (KVPictures::get ("ampCtrlBar"));
    // The bar is added after the two full-size areas and so lies over them; clicks on it have to
    // pass through to what is beneath.
    ctrlBar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (ctrlBar);

    // The meters' backdrop: the page under the control bar, the bar, and a stripe under each bar.
    backdrop = juce::Image (juce::Image::ARGB, ctrlBarBgBound_.getWidth(), ctrlBarBgBound_.getHeight(), true);
    {
        // The inner block ends this Graphics before the picture is cut up for the meters, so the
        // drawing is finished by then.
        juce::Graphics g (backdrop);
        if (background.isValid())
            g.drawImageAt (background.getClippedImage (ctrlBarBgBound_), 0, 0);
        g.drawImageAt (KVPictures::get ("ampCtrlBar"), 0, 0);
        // Page coordinates become bar coordinates by subtracting the bar's corner: the first
        // stripe, at (10, 543), is drawn at (10, 16).
        for (auto r : meterBgBounds_)
            g.drawImageAt (KVPictures::get ("ampMeterStripe"), r.getX() - ctrlBarBgBound_.getX(),
                           r.getY() - ctrlBarBgBound_.getY());
    }
    const auto bar = KVPictures::get ("meterBarH");
    inMeter = std::make_unique<AmpStereoMeter> (backdrop.getClippedImage (inMeterBound_ - ctrlBarBgBound_.getPosition()),
                                                bar, true);
    outMeter = std::make_unique<AmpStereoMeter> (backdrop.getClippedImage (outMeterBound_ - ctrlBarBgBound_.getPosition()),
                                                 bar, true);
    addAndMakeVisible (*inMeter);
    addAndMakeVisible (*outMeter);

    ampSwitch = std::make_unique<FXStateButton> (this, KVPictures::get ("ampSwitch"), list, ampEnabledParam);
    ampSwitch->setTooltip (TRANS ("AMPSwitchC"));
    addAndMakeVisible (*ampSwitch);

    addAndMakeVisible (*valueLabel);
    valueLabel->setLookAndFeel (&KVLookAndFeelV1::getDefault());
    valueLabel->setText ("VALUE", juce::dontSendNotification);
    valueLabel->setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (16.0f));
    valueLabel->setJustificationType (juce::Justification::centred);

    levels.fill (silentDb);
    ampModule = rackOf (list);
    addPresetBar();
    // Setting the size calls resized, which uses the meters and the switch without a null check,
    // so they must exist by now. The preset bar is made just before so that it gets its place too.
    setSize (1250, 580);
    updateTimer (false);
}

KVAmpPanel::~KVAmpPanel()
{
    // The module is not owned by the page, so its metering flag has to be cleared here or it would
    // stay set after the page is gone.
    stopTimer();
    if (ampModule != nullptr)
    {
        ampModule->meteringOn.store (false, std::memory_order_relaxed);
        ampModule->restartReadings();
    }
    valueLabel->setLookAndFeel (nullptr);
}

void KVAmpPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.drawImageAt (background, 0, 0);
}

void KVAmpPanel::resized()
{
    const int H = getHeight();
    headButton.setBounds (1146, 11, 27, 27);
    cabButton.setBounds (1193, 11, 27, 27);
    headPanel.setBounds (0, 0, getWidth(), H);
    cabPanel.setBounds (0, 0, getWidth(), H);
    ctrlBar.setBounds (ctrlBarBgBound_);
    inMeter->setBounds (inMeterBound_);
    outMeter->setBounds (outMeterBound_);
    ampSwitch->setBounds (449, H - 35, 26, 26);
    valueLabel->setBounds (775, H - 35, 120, 26);
    if (presetBar != nullptr)
        presetBar->setBounds (506, H - 34, 241, 27);
}

void KVAmpPanel::addPresetBar()
{
    if (auto* product = dynamic_cast<KNGParameterList*> (paramList))
    {
        presetBar = std::make_unique<PresetComponent> (product, ampPreset, nullptr);
        addAndMakeVisible (*presetBar);
    }
}

void KVAmpPanel::buttonClicked (juce::Button* b)
{
    if (b == &headButton || b == &cabButton)
    {
        const bool cabinet = b == &cabButton;
        if (! b->getToggleState())
            return;   // the radio partner's own click does the switching
        headPanel.setVisible (! cabinet);
        cabPanel.setVisible (cabinet);
        pageViewOf (paramList) = cabinet ? 1 : 0;
        return;
    }
    if (b == ampSwitch.get())
    {
        // The switch sends 1 or -1, never 0. The value goes out before metering is judged, because
        // reevaluateMetering reads the parameter and not the button.
        if (pluginAPI != nullptr)
            pluginAPI->setParameterFromGUI (ampEnabledParam, ampSwitch->getToggleState() ? 1.0f : -1.0f, nullptr);
        reevaluateMetering();
    }
}

void KVAmpPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == ampSwitch.get())
        reevaluateMetering();
}

void KVAmpPanel::visibilityChanged()
{
    reevaluateMetering();
}

void KVAmpPanel::reevaluateMetering()
{
    // All three conditions must hold; a missing list or a value up to 0.5 counts as off.
    updateTimer (isVisible() && paramList != nullptr && paramList->getParameter (ampEnabledParam) > 0.5f);
}

int KVAmpPanel::meterPeriodMs() const
{
    return ampModule != nullptr ? (int) ampModule->readingsPerSecond : 50;
}

// Calling this twice with the same value does no harm. The off branch uses both page meters and
// the cabinet's meters without a null check, so it can only run once they are built.
void KVAmpPanel::updateTimer (bool on)
{
    if (on)
    {
        // Starting a running timer would restart its countdown, so repeated calls leave it alone.
        if (! isTimerRunning())
            startTimer (meterPeriodMs());
        if (ampModule != nullptr)
            ampModule->meteringOn.store (true, std::memory_order_relaxed);
        // Called by hand because JUCE calls it only when the area's own visibility changes, not
        // when metering does.
        cabPanel.visibilityChanged();
        return;
    }
    stopTimer();
    if (ampModule != nullptr)
    {
        ampModule->meteringOn.store (false, std::memory_order_relaxed);
        ampModule->restartReadings();
    }
    // The stored levels fall back to -70 dB, while the meters are set lower, to -80 dB, so that no
    // old reading stays on display.
    levels.fill (silentDb);
    inMeter->setLevels (emptyMeterDb, emptyMeterDb);
    outMeter->setLevels (emptyMeterDb, emptyMeterDb);
    for (auto& m : cabPanel.meters)
        m->setLevels (emptyMeterDb, emptyMeterDb);
    cabPanel.visibilityChanged();
}

void KVAmpPanel::timerCallback()
{
    if (ampModule == nullptr)
        return;
    // Readings 0 and 1 feed the input meter, 2 and 3 the output meter.
    for (int i = 0; i < 4; ++i)
        levels[(size_t) i] = ampModule->getReading (i);
    inMeter->setLevels (levels[0], levels[1]);
    outMeter->setLevels (levels[2], levels[3]);
    if (! cabPanel.isVisible())
        return;
    // A channel without a history is skipped, and its meter keeps the levels it had.
    for (int c = 0; c < KVAmpCabPanel::numChannels; ++c)
        if (auto* history = KVAmpCabPanel::channelHistory (ampModule, c))
            cabPanel.meters[(size_t) c]->setLevels (history->getReading (2), history->getReading (3));
    // The master column, index 4 after channels 0 to 3, repeats the output levels.
    cabPanel.meters[KVAmpCabPanel::numChannels]->setLevels (levels[2], levels[3]);
}
