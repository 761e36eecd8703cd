#pragma once

#include "generators/KVRiff.h"
#include "ui/foundation/FXClickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The floating bend-curve editor of the riff page: the bend points of one
    string note on five pitch rows over the note's length. Points move in time
    and, as the note's bend type allows, in height; every change is announced
    with a change message so that the page records it as an edit.

    The note belongs to the riffer's edited riff, which undo, loading and
    deleting replace or shorten while the window is open. The window therefore
    looks its note up in the riff before every use and shows nothing once the
    note is gone; the page re-targets it when the selection changes.
    Message thread only. */
class KVBendMap : public juce::Component, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr int width = 390, height = 192;
    static constexpr int curveLeft = 34, curveWidth = 340;

    /** ownerSlot is the page's pointer to this window, cleared when the window closes itself;
        riff is the riff the note lives in. */
    KVBendMap (KVBendMap** ownerSlot, const KVRiff* riff, KVRiffNote* note);
    ~KVBendMap() override;

    /** Shows another note, or none (null). */
    void setNote (KVRiffNote* note);
    /** The note shown, or null when there is none or it has left the riff. */
    KVRiffNote* getNote() const;

    /** The row a value is drawn on, and the value a drag to y asks for (-1: none). */
    static int rowY (int value) { return 151 - 26 * value; }
    static int valueForDrag (int y);

    juce::Button& getCloseButton() { return *closeButton; }
    int getSelectedPoint() const { return selectedPoint; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void pickPoint (int x, int y);
    void dragPoint (int x, int y);
    bool valueMayChange (int bendType, int index) const;

    juce::Image backgroundImage;
    std::unique_ptr<FXClickButton> closeButton;
    const KVRiff* riff;
    KVRiffNote* note;
    int selectedPoint = -1;
    bool movingWindow = false;
    KVBendMap** ownerSlot;
    juce::ComponentDragger dragger;
};
