/*
 * Shows a custom-drawn message, question or text prompt on top of juce::AlertWindow. The three
 * static functions create a box, adapt it and enter a modal state that owns it from then on.
 * Buttons, keys and the text field all end in finish(), whose result the modal callback turns into
 * the caller's answer. Whether the field is visible decides between the message and prompt
 * layouts.
 */
#include "ui/foundation/KVAlertWindow.h"

#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/WhiteComponent.h"

// The base class gets an empty message because paint() draws the text from this class's own
// member.
KVAlertWindow::KVAlertWindow (const juce::String& t, const juce::String& m, bool cancelToo,
                              juce::Component* associatedComponent)
    : juce::AlertWindow (t, {}, juce::MessageBoxIconType::NoIcon, associatedComponent),
      message (m), withCancel (cancelToo),
      ok (this, KVPictures::get ("alertButtonStrip"), juce::translate ("OK")),
      cancel (this, KVPictures::get ("alertButtonStrip"), juce::translate ("Cancel")),
      close (nullptr, KVPictures::get ("whiteCloseStrip"), KVPictures::get ("hoverFrame26")),
      icon (KVPictures::get ("alertInfoIcon"))
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setOpaque (false);
    for (auto* b : { &ok, &cancel })
    {
        b->useCustomTextColour = true;
        b->customTextColour = juce::Colour (0xff3c3c3c);
        b->setWantsKeyboardFocus (true);
        // The buttons can take keyboard focus, but a click leaves the focus where it was.
        b->setMouseClickGrabsKeyboardFocus (false);
        addChildComponent (b);
    }
    ok.setVisible (true);
    cancel.setVisible (withCancel);
    close.addListener (this);
    addAndMakeVisible (close);
    // Sizing calls resized(), which lays out the children; the centring below needs the final
    // size.
    setSize (boxWidth, boxHeight);
    // Only a component that is showing has a meaningful place on screen to centre on.
    if (associatedComponent != nullptr && associatedComponent->isShowing())
        setCentrePosition (associatedComponent->getScreenBounds().getCentre());
}

void KVAlertWindow::showAsync (const juce::String& title, const juce::String& message, bool withCancel,
                               juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    // No pointer is kept: the last argument of enterModalState has the box deleted when it is
    // dismissed.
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
    // Cancel is always included here, since a question needs its second button.
    auto* box = new KVAlertWindow ({}, message, true, associatedComponent);
    box->hideIcon();
    box->setButtonTexts (yesText, noText);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([onResult] (int result) {
                              if (onResult)
                                  onResult (result == 1);
                          }),
                          true);
}

void KVAlertWindow::promptAsync (const juce::String& title, const juce::String& message, const juce::String& current,
                                 juce::Component* associatedComponent, std::function<void (const juce::String&)> onResult)
{
    auto* box = new KVAlertWindow (title, message, true, associatedComponent);
    box->hideIcon();
    box->addTextField (current);
    // The callback must not hold a plain pointer: the SafePointer turns null if the box is
    // destroyed by some other route.
    juce::Component::SafePointer<KVAlertWindow> safe (box);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([safe, onResult] (int result) {
                              // The box is deleted after its callback, so its field is still there.
                              if (result == 1 && safe != nullptr && onResult)
                                  onResult (safe->textField().getText());
                          }),
                          true);
    // Done after entering the modal state, which gives the focus to the box itself. The field then
    // selects its text, so typing replaces it.
    box->field.grabKeyboardFocus();
}

void KVAlertWindow::addTextField (const juce::String& text)
{
    field.setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    field.setFont (KVLookAndFeelWhite::textFont().withHeight (14.0f));
    // A field of its own on the grey panel: white with a grey rim, the text dark enough to read on it.
    field.setColour (juce::TextEditor::textColourId, juce::Colour (0xff006088));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    // The name opens selected: white on a blue deep enough to read.
    field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff006088));
    field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffb4b4b4));
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00b0ec));
    field.setText (text, false);
    field.setSelectAllWhenFocused (true);
    field.setIndents (6, 4);
    // A focused editor consumes Return and Escape by default, so the box's keyPressed() would not
    // see them.
    field.onReturnKey = [this] { finish (1); };
    field.onEscapeKey = [this] { finish (0); };
    addAndMakeVisible (field);
    resized();
    // The message moves to its one-line place once the field is visible, so the whole box is
    // redrawn.
    repaint();
}

juce::Rectangle<int> KVAlertWindow::messageArea() const
{
    // A prompt gives the message one line above its field.
    if (field.isVisible())
        return { 21, 64, getWidth() - 42, 22 };
    // At 460 x 180 this is 418 x 57 from y = 70, ending at 127, above the buttons at 138.
    return { 21, 70, getWidth() - 42, getHeight() - 123 };
}

void KVAlertWindow::setButtonTexts (const juce::String& okText, const juce::String& cancelText)
{
    ok.setButtonText (okText);
    cancel.setButtonText (cancelText);
}

void KVAlertWindow::resized()
{
    const int h = getHeight();
    // Without Cancel, OK takes the right-hand place at 350 that Cancel would have.
    ok.setBounds (withCancel ? 250 : 350, h - 42, 90, 20);
    cancel.setBounds (350, h - 42, 90, 20);
    close.setBounds (getWidth() - 41, 23, 26, 26);
    // Placed even while hidden, directly below the prompt's message line, which ends at y = 86.
    field.setBounds (21, 92, getWidth() - 42, 26);
}

void KVAlertWindow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto titleBand = WhiteComponent::titleBandFor (w);
    const juce::Colour panelColour (0xfff6f6f6);

    // A 10-pixel inset leaves a 440 x 160 panel in the normal box; jmax keeps a tiny window from
    // giving a negative size.
    const juce::Rectangle<float> panel (10.0f, 10.0f, (float) juce::jmax (0, w - 20), (float) juce::jmax (0, h - 20));
    juce::Path shape;
    shape.addRoundedRectangle (panel, 6.0f);
    // A desktop without transparency would show the shadow's margin black.
    if (margin.isSeeThrough())
        juce::DropShadow (juce::Colours::black, 10, {}).drawForPath (g, shape);
    else
        g.fillAll (panelColour);
    g.setColour (panelColour);
    // The panel goes over the shadow, which is also drawn beneath the shape, and under the title
    // band and icon.
    g.fillPath (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f, juce::Colour (0xffd0d0d0), 0.0f,
                                             49.0f, false));
    g.fillPath (titleBand);
    if (icon.isValid())
        g.drawImageAt (icon, 21, 21);
    // The title stays the window's name: the question is the message.
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    // The rectangle and the line limit both depend on the field, so they have to change together.
    g.drawFittedText (message, messageArea(), juce::Justification::centred, field.isVisible() ? 1 : 2);
}

// Handled keys return true and go no further. The base class is not called, so its own key
// handling does not run.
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
    // exitModalState only queues the callback and the deletion for the message loop, so the box
    // still exists for the setVisible call. A box that is not the foremost modal one is just
    // hidden.
    if (isCurrentlyModal())
        exitModalState (result);
    setVisible (false);
}

void KVAlertWindow::mouseDown (const juce::MouseEvent& e) { dragger.startDraggingComponent (this, e); }
// The null constrainer puts no limit on where the box can be dragged.
void KVAlertWindow::mouseDrag (const juce::MouseEvent& e) { dragger.dragComponent (this, e, nullptr); }
