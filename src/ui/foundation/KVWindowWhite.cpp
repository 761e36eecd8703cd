#include "ui/foundation/KVWindowWhite.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

KVWindowWhite::KVWindowWhite (const juce::String& name, bool onDesktop)
    : juce::DocumentWindow (name, juce::Colours::transparentBlack,
                            juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, false)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (false);
    // The colour goes in as it is, not through setBackgroundColour: that makes
    // a window opaque wherever the framework cannot draw semi-transparent
    // windows itself (always in this build), leaving it no alpha channel, so
    // its panel's margin showed black even where a compositor runs. Not opaque
    // before it goes on the desktop, so that its X window is made with one.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::transparentBlack);
    setOpaque (false);
    if (onDesktop)
        addToDesktop();
}

void KVWindowWhite::closeButtonPressed()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
}

void KVWindowWhite::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    for (auto* button : { getCloseButton(), getMaximiseButton(), getMinimiseButton() })
        if (button != nullptr)
            button->setEnabled (true);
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
