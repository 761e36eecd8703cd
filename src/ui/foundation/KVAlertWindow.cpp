#include "ui/foundation/KVAlertWindow.h"

#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

namespace
{
/** The alert's pill buttons: grey, white with a dark rim when hovered, blue when pressed. */
class PillLookAndFeel : public KVLookAndFeelWhite
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool over, bool down) override
    {
        const auto strip = KVPictures::get ("alertButtonStrip");
        KVImageControl::drawStripFrame (g, strip, down ? 2 : (over ? 1 : 0), b.getHeight());
    }
    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down) override
    {
        g.setFont (textFont());
        g.setColour (down ? juce::Colours::white : juce::Colour (0xff3c3c3c));
        g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
    }
};

PillLookAndFeel& pills()
{
    static PillLookAndFeel instance;
    return instance;
}
} // namespace

KVAlertWindow::KVAlertWindow (const juce::String& t, const juce::String& m, bool cancelToo,
                              juce::Component* associatedComponent)
    : juce::AlertWindow (t, {}, juce::MessageBoxIconType::NoIcon, associatedComponent),
      message (m), withCancel (cancelToo),
      close (nullptr, KVPictures::get ("whiteCloseStrip"), KVPictures::get ("hoverFrame26")),
      icon (KVPictures::get ("alertInfoIcon"))
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setOpaque (false);
    ok.setButtonText (juce::translate ("OK"));
    cancel.setButtonText (juce::translate ("Cancel"));
    for (auto* b : { &ok, &cancel })
    {
        b->setLookAndFeel (&pills());
        b->addListener (this);
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addChildComponent (b);
    }
    ok.setVisible (true);
    cancel.setVisible (withCancel);
    close.addListener (this);
    addAndMakeVisible (close);
    setSize (boxWidth, boxHeight);
    if (associatedComponent != nullptr && associatedComponent->isShowing())
        setCentrePosition (associatedComponent->getScreenBounds().getCentre());
}

void KVAlertWindow::showAsync (const juce::String& title, const juce::String& message, bool withCancel,
                               juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    auto* box = new KVAlertWindow (title, message, withCancel, associatedComponent);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([onResult] (int result) {
                              if (onResult)
                                  onResult (result == 1);
                          }),
                          true);
}

void KVAlertWindow::askAsync (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                              juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    auto* box = new KVAlertWindow ({}, message, true, associatedComponent);
    box->hideIcon();
    box->setButtonTexts (yesText, noText);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([onResult] (int result) {
                              if (onResult)
                                  onResult (result == 1);
                          }),
                          true);
}

void KVAlertWindow::setButtonTexts (const juce::String& okText, const juce::String& cancelText)
{
    ok.setButtonText (okText);
    cancel.setButtonText (cancelText);
}

void KVAlertWindow::resized()
{
    const int h = getHeight();
    ok.setBounds (withCancel ? 250 : 350, h - 42, 90, 20);
    cancel.setBounds (350, h - 42, 90, 20);
    close.setBounds (getWidth() - 41, 23, 26, 26);
}

void KVAlertWindow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    juce::Path titleBand;
    titleBand.startNewSubPath (11.0f, 59.0f);
    titleBand.lineTo (11.0f, 14.0f);
    titleBand.quadraticTo (13.0f, 13.0f, 14.0f, 11.0f);
    titleBand.lineTo ((float) w - 14.0f, 11.0f);
    titleBand.quadraticTo ((float) w - 13.0f, 13.0f, (float) w - 11.0f, 14.0f);
    titleBand.lineTo ((float) w - 11.0f, 59.0f);
    titleBand.closeSubPath();

    const juce::Rectangle<float> panel (10.0f, 10.0f, (float) juce::jmax (0, w - 20), (float) juce::jmax (0, h - 20));
    juce::Path shape;
    shape.addRoundedRectangle (panel, 6.0f);
    juce::DropShadow (juce::Colours::black, 10, {}).drawForPath (g, shape);
    g.setColour (juce::Colour (0xfff6f6f6));
    g.fillPath (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f, juce::Colour (0xffd0d0d0), 0.0f,
                                             49.0f, false));
    g.fillPath (titleBand);
    if (icon.isValid())
        g.drawImageAt (icon, 21, 21);
    // The title stays the window's name: the question is the message.
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    g.drawFittedText (message, messageArea(), juce::Justification::centred, 2);
}

bool KVAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        finish (1);
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        finish (0);
        return true;
    }
    return false;
}

void KVAlertWindow::buttonClicked (juce::Button* b)
{
    finish (b == &ok ? 1 : 0);   // Cancel and the close button both answer "no"
}

void KVAlertWindow::finish (int result)
{
    if (isCurrentlyModal())
        exitModalState (result);
    setVisible (false);
}

void KVAlertWindow::mouseDown (const juce::MouseEvent& e) { dragger.startDraggingComponent (this, e); }
void KVAlertWindow::mouseDrag (const juce::MouseEvent& e) { dragger.dragComponent (this, e, nullptr); }
