#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/KVTextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KVRiff;
class KVRiffer;
class KVRiffMapV2;
struct KVRiffNote;

/** The riff page's note inspector: the row above the grid that shows, and
    edits, the properties of the selected notes. Which fields show depends on
    the first selected note (a string note under a strum note shows only its
    pitch and legato); while the riff plays nothing can be edited. Filling the
    fields never writes back into the riff; every finished edit is one undo
    step. The widgets live on the page; this object owns them. Message thread only. */
class KVRiffNoteInspector : public juce::ComboBox::Listener, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    enum Case { noneCase, fxCase, strumCase, chordStringCase, stringCase };
    static constexpr int numFrets = 23;

    KVRiffNoteInspector (juce::Component& page, KVRiffer& riffer, KVRiffMapV2& grid, juce::Label& nameLabel);
    ~KVRiffNoteInspector() override;

    /** The inspector case of a selection whose first note is given (null: nothing selected). */
    static Case caseOf (const KVRiffNote* first, const KVRiff& riff);

    /** Rebuilds the inspector from the grid's selection. */
    void checkMapStatus();
    /** Locks editing while the riff plays and unlocks it when it stops. */
    void updateControlsStatus (bool playing);
    Case getCase() const { return shownCase; }
    /** Sets every selected note's velocity to v as one undo step (nothing while locked or with nothing selected). */
    void fixVelocity (int v);

    /** The page's note commands (fix velocity, legato, restrict): usable only
        while a note is selected and the riff can be edited. */
    std::vector<juce::Component*> noteCommands;

    /** Opens the bend editor on the first selected note (the page supplies it). */
    std::function<void()> onOpenBendEditor;
    /** Told after the bend type of the selection changed. */
    std::function<void()> onBendTypeChanged;

    std::unique_ptr<juce::Label> pitchIcon, velocityIcon, offVelocityIcon, strumTimeIcon, expressionIcon, vibratoIcon,
        bendIcon, durationIcon;
    std::unique_ptr<FXComboBox> pitchBox, strumDirectionBox, articulationBox, fxBox, legatoBox, bendTypeBox,
        chordRootBox, chordTypeBox, chordPositionBox;
    std::unique_ptr<KVTextSlider> velocitySlider, offVelocitySlider, strumTimeSlider, expressionSlider, vibratoSlider,
        durationSlider;
    std::unique_ptr<FXClickButton> bendEditorButton;

    // The widgets' callbacks: an edit of the selection, committed when it ends.
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:

    juce::Label* addCaption (std::unique_ptr<juce::Label>& caption, const char* text, int x);
    FXComboBox* addCombo (std::unique_ptr<FXComboBox>& box, const char* picture, int x, int width,
                          const juce::StringArray& items, const char* tip);
    KVTextSlider* addField (std::unique_ptr<KVTextSlider>& field, int x, double minimum, double maximum,
                            const juce::String& unit, const char* tip);
    void showFor (Case c);
    void fillValues (const KVRiffNote& note, Case c);
    void namePitches (const KVRiffNote& note);
    bool expressionEditable() const;
    void enableNoteCommands();
    KVRiffNote* firstSelected() const;

    juce::Component& page;
    KVRiffer& riffer;
    KVRiffMapV2& grid;
    juce::Label& nameLabel;
    Case shownCase = noneCase;
    bool playing = false;
};
