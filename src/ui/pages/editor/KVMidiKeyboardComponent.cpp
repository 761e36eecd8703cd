/*
 * Scrolls the keyboard sideways and paints the octave numbers itself, at places derived from the
 * key grid and the view position. Resizing or a new skin runs the keyboard's skinChanged(), which
 * sets its final size.
 */
#include "ui/pages/editor/KVMidiKeyboardComponent.h"

#include "ui/foundation/KVLookAndFeelV1.h"

KVMidiKeyboardComponent::KVMidiKeyboardComponent (std::unique_ptr<KVMidiKeyboard> k) : keyboard (std::move (k))
{
    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    setViewedComponent (keyboard.get(), false);
    setScrollBarsShown (false, true, true, true);
}

KVMidiKeyboardComponent::~KVMidiKeyboardComponent()
{
    // The keyboard member is destroyed before the viewport base, so the viewport lets go of it
    // first; it was passed in as not owned.
    setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void KVMidiKeyboardComponent::setSkin (int skinId)
{
    // The keyboard reads its own skin index, so that must be updated before this call; skinId only
    // chooses the bounds. Both end at y 286.
    keyboard->skinChanged();
    if (skinId == 2)
        setBounds (getX(), 156, getWidth(), 130);
    else
        setBounds (getX(), 153, getWidth(), 133);
    const int lowest = keyboard->getLowestVisibleKey();
    const int x = lowest == KVMidiKeyboard::firstKey
                    ? 0 : (int) ((float) ((KVMidiKeyboard::firstKey - lowest) / 2 + 1) * keyboard->getKeyWidth());
    setViewPosition (juce::jmax (0, x), 0);
    repaint();
}

std::vector<std::pair<juce::String, juce::Rectangle<int>>> KVMidiKeyboardComponent::octaveLabels() const
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> labels;
    const float keyWidth = keyboard->getKeyWidth();
    const float origin = keyboard->getKeyPosition (KVMidiKeyboard::firstKey, keyWidth).getStart();
    const int firstC = (KVMidiKeyboard::firstKey + 11) / 12 * 12;
    for (int n = firstC; n <= KVMidiKeyboard::lastKey; n += 12)
    {
        // Scrolled by 100 pixels, note 36 lands at 420 - 280 - 100 = 40.
        const int x = (int) (keyboard->getKeyPosition (n, keyWidth).getStart() - origin - (float) getViewPositionX());
        labels.push_back ({ juce::String (n / 12 - 2), { x, getHeight() - 32, (int) keyWidth, 15 } });
    }
    return labels;
}

void KVMidiKeyboardComponent::paint (juce::Graphics& g)
{
    g.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    g.setColour (juce::Colour (0xff787878));
    for (const auto& [text, area] : octaveLabels())
        g.drawText (text, area, juce::Justification::centred, true);
}

void KVMidiKeyboardComponent::resized()
{
    juce::Viewport::resized();
    keyboard->setSize (getWidth(), keyboard->getHeight());
    keyboard->skinChanged();
}

void KVMidiKeyboardComponent::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    juce::Viewport::scrollBarMoved (bar, start);
    // The numbers belong to the viewport, not the scrolled keyboard, so they must be redrawn at
    // their new places.
    repaint();
}
