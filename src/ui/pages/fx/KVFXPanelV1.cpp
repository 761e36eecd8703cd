/*
 * Keeps the four effect pages stacked over the same area and shows one at a time. A tab's action
 * message becomes a unit number and reaches showUnit, which swaps the visible page, stores the
 * choice in the rack (or in fallbackShown without one) and publishes it through unitForGL for the
 * render callback. Turning GL on stops three pages from painting their backgrounds, because their
 * displays then lay them as textures; turning it off hands the painting back. The reverb page has
 * no GL display and is left out of both steps.
 */
#include "ui/pages/fx/KVFXPanelV1.h"

#include "fx/KVFxModuleV1.h"
#include "ui/foundation/KVPictures.h"

KVFXPanelV1::KVFXPanelV1 (KVPluginExtAPI* api, KVParameterList* list, KVFxModuleV1* r, const juce::Image& background)
    : OpenGLComponent (juce::Image()),
      rack (r),
      compPage (api, list, composePage (background, "fxPageComp"), r != nullptr ? &r->compressor : nullptr),
      echoPage (api, list, composePage (background, "fxPageEcho"), r != nullptr ? &r->delay : nullptr),
      eqPage (api, list, composePage (background, "fxPageEq"), r != nullptr ? &r->eq : nullptr),
      reverbPage (api, list, composePage (background, "fxPageReverb"), r != nullptr ? &r->reverb : nullptr)
{
    // The casts give the braced list a single element type, which the four different page classes
    // would not.
    for (KVFXUnitPage* page : { (KVFXUnitPage*) &compPage, (KVFXUnitPage*) &echoPage, (KVFXUnitPage*) &eqPage,
                                (KVFXUnitPage*) &reverbPage })
    {
        addChildComponent (*page);
        page->addActionListener (this);
    }
    setSize (background.isValid() ? background.getWidth() : 1248, background.isValid() ? background.getHeight() : 288);
    if (auto* page = getPage (getShownUnit()))
        page->setVisible (true);
    // Until this is set the value is -1, for which glDisplayFor finds no display.
    unitForGL = getShownUnit();
    // Each display lays its page's background, anchored at the page's corner.
    for (int unit : { KVFXUnitPage::compressorUnit, KVFXUnitPage::eqUnit, KVFXUnitPage::echoUnit })
    {
        glDisplayFor (unit)->attachToGL (getOpenGLContext(), getPage (unit)->getBackground());
        addSubComponent (glDisplayFor (unit));
    }
}

KVFXPanelV1::~KVFXPanelV1()
{
    // The timer goes first, so that a start still waiting cannot turn GL on again; GL then stops
    // while the pages that own the displays still exist.
    stopTimer();
    disableOpenGL();
    for (int u = 0; u < 4; ++u)
        getPage (u)->removeActionListener (this);
}

juce::Image KVFXPanelV1::composePage (const juce::Image& background, const char* picture)
{
    // The unit's own picture over the page area's; where it is clear the area shows through.
    const int w = background.isValid() ? background.getWidth() : 1248;
    const int h = background.isValid() ? background.getHeight() : 288;
    juce::Image page (juce::Image::ARGB, w, h, true);
    juce::Graphics g (page);
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    // The source starts at pixel (1, 1), so the unit picture's first row and column are skipped
    // and the rest is drawn unscaled.
    if (const auto unitPicture = KVPictures::get (picture); unitPicture.isValid())
        g.drawImage (unitPicture, 0, 0, w, h, 1, 1, w, h);
    return page;
}

KVFXUnitPage* KVFXPanelV1::getPage (int unit)
{
    switch (unit)
    {
        case KVFXUnitPage::compressorUnit: return &compPage;
        case KVFXUnitPage::eqUnit: return &eqPage;
        case KVFXUnitPage::echoUnit: return &echoPage;
        case KVFXUnitPage::reverbUnit: return &reverbPage;
        default: return nullptr;
    }
}

int KVFXPanelV1::getShownUnit() const { return rack != nullptr ? rack->pageShown : fallbackShown; }

int KVFXPanelV1::unitForName (const juce::String& name)
{
    // The order must match the Unit enum, as the index is the unit: "Echo" gives 2, and an unknown
    // name gives -1, which showUnit refuses.
    const juce::StringArray names { "compressor", "eq", "echo", "reverb" };
    return names.indexOf (name, true);
}

void KVFXPanelV1::showUnit (int unit)
{
    const int shown = getShownUnit();
    if (! juce::isPositiveAndBelow (unit, 4) || unit == shown)
        return;
    if (rack != nullptr)
        rack->pageRequested = unit;
    if (auto* page = getPage (shown))
        page->setVisible (false);
    getPage (unit)->setVisible (true);
    if (rack != nullptr)
        rack->pageShown = unit;
    else
        fallbackShown = unit;
    unitForGL = unit;
}

GLSubComponent* KVFXPanelV1::glDisplayFor (int unit)
{
    switch (unit)
    {
        case KVFXUnitPage::compressorUnit: return &compPage.getHistory();
        case KVFXUnitPage::eqUnit: return &eqPage.getSpectrum();
        case KVFXUnitPage::echoUnit: return &echoPage.getFans();
        default: return nullptr;
    }
}

void KVFXPanelV1::setPageShowing (bool showing)
{
    if (! glUse)
        return;
    if (showing)
    {
        // Starting again restarts the 300 ms wait. Leaving the page earlier stops the timer, so no
        // context is made for a brief visit.
        startTimer (300);
        return;
    }
    stopTimer();
    disableOpenGL();
}

void KVFXPanelV1::timerCallback()
{
    // A JUCE timer repeats; stopping it makes this a single delayed start.
    stopTimer();
    enableOpenGL();
}

void KVFXPanelV1::enableOpenGL()
{
    if (! canUseOpenGL())
        return;
    // Component painting lands on top of the GL picture, so an opaque page background would hide
    // the display.
    for (int unit : { KVFXUnitPage::compressorUnit, KVFXUnitPage::eqUnit, KVFXUnitPage::echoUnit })
        getPage (unit)->setBackgroundPainted (false);
    OpenGLComponent::enableOpenGL();
}

void KVFXPanelV1::disableOpenGL()
{
    OpenGLComponent::disableOpenGL();
    for (int unit : { KVFXUnitPage::compressorUnit, KVFXUnitPage::eqUnit, KVFXUnitPage::echoUnit })
        getPage (unit)->setBackgroundPainted (true);
}

void KVFXPanelV1::renderOpenGL()
{
    // Only the page on show is drawn; the reverb page paints itself over a cleared surface.
    updateScale();
    // The unit is read once per frame, so a page switch on the message thread cannot change the
    // display halfway through.
    auto* display = glDisplayFor (unitForGL.load());
    if (display == nullptr)
    {
        juce::OpenGLHelpers::clear (juce::Colour (0xff1d1f22));
        return;
    }
    const auto size = getGLSize();
    display->overlayTexture (size, false);
    juce::gl::glViewport (0, 0, size.x, size.y);
    display->renderOverBackground ((float) getRenderingScale());
}

void KVFXPanelV1::resized()
{
    OpenGLComponent::resized();
    // Hidden pages are sized too, so showUnit only has to change visibility.
    for (int u = 0; u < 4; ++u)
        getPage (u)->setBounds (getLocalBounds());
}

void KVFXPanelV1::actionListenerCallback (const juce::String& message)
{
    showUnit (KVFXUnitPage::unitForMessage (message));
}
