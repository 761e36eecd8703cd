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
        KVImageControl::drawFrame (g, strip, down ? 2 : (over ? 1 : 0), b.getHeight());
    }
    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down) override
    {
        g.setFont (textFont());
        g.setColour (down ? juce::Colours::white : textColour_);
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
      title (t), message (m), withCancel (cancelToo),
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

void KVAlertWindow::resized()
{
    const int h = getHeight();
    ok.setBounds (withCancel ? 250 : 350, h - 42, 90, 20);
    cancel.setBounds (350, h - 42, 90, 20);
    close.setBounds (getWidth() - 41, 23, 26, 26);
}

void KVAlertWindow::paint (juce::Graphics& g)
{
    auto panel = getLocalBounds().toFloat().reduced (10.0f);
    juce::Path shape;
    shape.addRoundedRectangle (panel, 6.0f);
    juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 2 }).drawForPath (g, shape);
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 11.0f, juce::Colour (0xffd0d0d0), 0.0f,
                                             59.0f, false));
    g.fillRect (panel.withTrimmedTop (1.0f).withHeight (48.0f).reduced (1.0f, 0.0f));
    g.drawImageAt (icon, 21, 21);
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.setFont (KVLookAndFeelWhite::textFont().boldened().withHeight (14.0f));
    g.drawText (title, 56, 21, getWidth() - 110, 27, juce::Justification::centredLeft, true);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    g.drawFittedText (message, messageArea(), juce::Justification::centredLeft, 2);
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
