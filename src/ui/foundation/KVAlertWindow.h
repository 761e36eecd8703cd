#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/SeeThroughMargin.h"

#include <functional>

/** The white alert box, 460 x 180: an icon over the grey title band, up to
    two lines of message centred below it, OK (and Cancel) and a close button.
    The panel's shadow lies in a 10-pixel transparent margin; where the desktop
    cannot show transparent windows the margin is the panel's colour instead.
    The title is the window's name and is not drawn. The result is 1 for OK and
    Return, 0 for Cancel, Escape and the close button: closing a question
    never counts as a yes. */
class KVAlertWindow : public juce::AlertWindow, private juce::Button::Listener
{
public:
    static constexpr int boxWidth = 460;
    static constexpr int boxHeight = 180;

    KVAlertWindow (const juce::String& title, const juce::String& message, bool withCancel,
                   juce::Component* associatedComponent = nullptr);

    /** Shows a box without blocking; onResult hears true only for OK or Return. */
    static void showAsync (const juce::String& title, const juce::String& message, bool withCancel,
                           juce::Component* associatedComponent, std::function<void (bool)> onResult);

    /** A question with no icon and no title, its two buttons named as given
        (translated when drawn); onResult hears true only for the first button
        or Return. */
    static void askAsync (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                          juce::Component* associatedComponent, std::function<void (bool)> onResult);

    /** Asks for a text: a one-line message over a field holding the current
        text, all selected. onResult hears the text only for OK or Return;
        Cancel, Escape and the close button answer nothing. */
    static void promptAsync (const juce::String& title, const juce::String& message, const juce::String& current,
                             juce::Component* associatedComponent, std::function<void (const juce::String&)> onResult);

    /** Names the two buttons (translated when drawn). */
    void setButtonTexts (const juce::String& okText, const juce::String& cancelText);
    /** Leaves the icon out. */
    void hideIcon() { icon = {}; repaint(); }
    bool showsIcon() const { return icon.isValid(); }

    /** Turns the box into a prompt: a text field under a one-line message. */
    void addTextField (const juce::String& text);
    bool hasTextField() const { return field.isVisible(); }
    juce::TextEditor& textField() { return field; }

    FXClickTextButton& okButton() { return ok; }
    FXClickTextButton& cancelButton() { return cancel; }
    FXClickButton& closeButton() { return close; }
    juce::Rectangle<int> messageArea() const;

    /** What tells, each time the box shows, whether the desktop draws its
        transparent margin as see-through (DesktopTransparency unless given). */
    void setTransparencyCheck (std::function<bool()> check) { margin.setTransparencyCheck (std::move (check)); }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void finish (int result);

    juce::String message;
    bool withCancel;
    FXClickTextButton ok, cancel;
    juce::TextEditor field;
    FXClickButton close;
    juce::Image icon;
    juce::ComponentDragger dragger;
    SeeThroughMargin margin { *this };
};
