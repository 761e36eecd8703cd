/*
 * Lays out one toggle per option picture and tracks which option is current. The index comes from
 * the bound parameter or from a click on a toggle, and both paths announce it with a change
 * message. The toggles share the size of the first picture.
 */
#include "ui/foundation/KVImageIndexButton.h"

KVImageIndexButton::KVImageIndexButton (juce::ChangeListener* listener, const std::vector<juce::Image>& options,
                                        KVParameterList* l, int id)
    : juce::Button (juce::String()), KVBoundControl (l, id, listener), optionImages (options), optionCount ((int) options.size())
{
    for (const auto& picture : options)
    {
        optionButtons.push_back (std::make_unique<KVSimpleStateButton> (static_cast<juce::Button::Listener*> (this), picture));
        optionButtons.back()->setClickingTogglesState (true);
        addAndMakeVisible (*optionButtons.back());
    }
    // The binding was handed the listener in the initialiser list, so it is registered here only
    // when there is no parameter.
    if (isBound())
        currentIndex = (int) readParameter();
    else if (listener != nullptr)
        addChangeListener (listener);
    if (! options.empty() && options.front().isValid())
    {
        const int w = options.front().getWidth(), h = options.front().getHeight();
        // Three pictures of 20 by 40 give 3 * 21 - 1 = 62 by 20: half the picture height, with a
        // one-pixel gap between options. Setting the size calls resized, so the toggles must exist
        // by now.
        setSize (optionCount * (w + 1) - 1, h / 2);
    }
}

void KVImageIndexButton::resized()
{
    if (optionImages.empty() || ! optionImages.front().isValid())
        return;
    const int w = optionImages.front().getWidth(), h = optionImages.front().getHeight();
    for (size_t i = 0; i < optionButtons.size(); ++i)
        optionButtons[i]->setBounds ((int) i * (w + 1), 0, w, h / 2);
}

void KVImageIndexButton::update()
{
    currentIndex = (int) readParameter();
    sendChangeMessage();
    if (isVisible())
        repaint();
}

void KVImageIndexButton::buttonClicked (juce::Button* b)
{
    if (optionImages.empty())
        return;
    for (size_t i = 0; i < optionButtons.size(); ++i)
    {
        // Clicking the option that is already current sends no message, but the selector is hidden
        // either way.
        if (optionButtons[i].get() == b && (int) i != currentIndex)
        {
            currentIndex = (int) i;
            sendChangeMessage();
        }
    }
    setVisible (false);
}
