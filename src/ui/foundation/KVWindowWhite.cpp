#include "ui/foundation/KVWindowWhite.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

KVWindowWhite::KVWindowWhite (const juce::String& name, bool addToDesktop)
    : juce::DocumentWindow (name, juce::Colours::transparentBlack,
                            juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, addToDesktop)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (false);
    setOpaque (false);
    setBackgroundColour (juce::Colours::transparentBlack);
}

void KVWindowWhite::closeButtonPressed()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
}

void KVWindowWhite::childrenChanged()
{
    // The content is added after the buttons and would hide them and take their clicks:
    // it goes behind them (once it is at the back, this changes nothing more).
    if (auto* content = getContentComponent())
        content->toBack();
    juce::DocumentWindow::childrenChanged();
}

void KVWindowWhite::setResizeLimitsToDisplay (int minimumWidth, int minimumHeight)
{
    setResizable (true, false);
    int maxW = 4096, maxH = 4096;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        maxW = display->userArea.getWidth();
        maxH = display->userArea.getHeight();
    }
    setResizeLimits (minimumWidth, minimumHeight, juce::jmax (minimumWidth, maxW), juce::jmax (minimumHeight, maxH));
}
