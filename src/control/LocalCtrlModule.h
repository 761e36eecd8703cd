#pragma once

#include "control/KNGCtrlEnv.h"
#include "control/KNGCtrlState.h"
#include "control/KNGKeySwitches.h"
#include "control/KNGLearnedControls.h"
#include "control/KNGNotePlacer.h"
#include "control/KNGNoteReleaser.h"
#include "control/KNGPlayState.h"
#include "control/KNGPlayingKeys.h"
#include "control/KNGStrumKeys.h"
#include "engine/KVControlModule.h"
#include "generators/KVAutoModWheel.h"
#include "generators/KVOctaver.h"
#include "generators/KVSequencer.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVStateToggle.h"
#include "generators/KVVodivuzi.h"
#include "generators/LocalRiffer.h"
#include "tab/KVTabPlayerV1.h"

#include <array>
#include <memory>

class KGLocalPluginController;
class KNGChordProvider;
class KNGParameterList;
class KVPluginExtAPI;

/** The product's performance logic: turns MIDI and editor messages into
    strings, frets, articulations and sample groups. It owns the helper clocks
    and the performance generators.

    Everything that changes it runs on the audio thread: the instrument's
    render loop, the controller's queue processing at the end of a block and
    the clocks it starts. Other threads reach it through the controller's
    engine-command queue. */
class KNGLocalCtrlModule final : public KVControlModule
{
public:
    KNGLocalCtrlModule (KVInstrument* instrument, KVPluginExtAPI* api, KNGParameterList* list,
                        KGLocalPluginController* controller);
    /** With another environment (a test watching the module's outputs). */
    KNGLocalCtrlModule (KVInstrument* instrument, KVPluginExtAPI* api, KNGParameterList* list,
                        KGLocalPluginController* controller, std::unique_ptr<KNGCtrlEnv> environment);
    ~KNGLocalCtrlModule() override;

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override;
    void processCtrlMsg (KVCtrlMsg& msg) override;
    void checkAndUpdateRiff() override;
    void checkAndUpdatePattern() override;

    /** Sets the articulation code (86..92) with its side effects. */
    void setArticulation (int code);
    /** After the last note: a legato mode returns to the articulation it sat on, slide-in to sustain. */
    void returnArticulation();

    /** Host stop: forgets held keys, stops the pattern and tab players. */
    void reset() override;

    /** The open-string notes (standard notes plus the string tunings); recomputes the window. */
    void setOpenStrings (const std::array<int, 6>& notes);
    const std::array<int, 6>& getOpenStrings() const { return state_.openStrings; }
    /** Re-reads the string tunings (parameters 300..305) into the open-string notes. */
    void refreshOpenStrings();
    /** Moves the capo window towards a wanted fret position. */
    void moveCapoWindow (int wanted) { placer_.moveWindow (wanted); }

    /** Plays a made-up note-on through processMidi and the engine. */
    void playMadeUpNote (int key, int velocity, int channel = 0);

    /** Chord records for the strum keys; null leaves the chord steps out. */
    void setChordProvider (KNGChordProvider* provider) { chordProvider = provider; }
    KNGChordProvider* getChordProvider() const { return chordProvider; }

    KVVodivuzi& getStrummer() { return strummer; }
    KVSequencer& getSequencer() { return sequencer; }
    KTGRiffer& getRiffer() { return riffer; }
    KVTabPlayer& getTabPlayer() { return tabPlayer; }
    KVAutoModWheel& getAutoModWheel() { return autoModWheel; }
    KVStateToggle& getLegatoToggle() { return legatoToggle; }
    KVSlideSmoother& getMidiGlide() { return midiGlide; }
    KVSlideSmoother& getStringGlide (int string) { return *stringGlides[(size_t) string]; }

    KNGCtrlEnv& env() { return *environment; }
    KNGCtrlState& state() { return state_; }
    /** The instance's playing state: the parameter list's, or the module's own without a list. */
    KNGPlayState& play() { return *playState; }
    KNGNotePlacer& placer() { return placer_; }
    KNGNoteReleaser& releaser() { return releaser_; }

private:
    void handleNoteOn (KVMidiEvent& event, KVCtrlMsg& msg);
    void handleNoteOff (KVMidiEvent& event, KVCtrlMsg& msg);
    void resolveNoteOn (KVCtrlMsg& msg);
    void resolveNaturalHarmonic (KVCtrlMsg& msg, int fret, int capo);
    bool resolveLegatoNoteOn (KVCtrlMsg& msg, int capo);
    void resolveNoteOff (KVCtrlMsg& msg);
    /** Whether the string holds a note at the played fret. */
    bool isHeld (int string, int playedFret) const;
    void resolveReleaseAll (KVCtrlMsg& msg);

    std::unique_ptr<KNGCtrlEnv> environment;
    KVPluginExtAPI* pluginApi;
    KNGParameterList* parameterList;
    KGLocalPluginController* pluginController;
    KNGChordProvider* chordProvider = nullptr;

    KNGPlayState ownPlayState;        // used only without a parameter list
    KNGPlayState* playState;          // the list's state when there is a list
    KNGCtrlState state_;
    KNGNotePlacer placer_;
    KNGNoteReleaser releaser_;
    KNGKeySwitches keySwitches;
    KNGLearnedControls learnedControls;
    KNGStrumKeys strumKeys;
    KNGPlayingKeys playingKeys;

    KVStateToggle legatoToggle;
    KVSlideSmoother midiGlide;
    std::array<std::unique_ptr<KVSlideSmoother>, 6> stringGlides;
    KVAutoModWheel autoModWheel;
    KVOctaver octaver;
    KVVodivuzi strummer;
    KVSequencer sequencer;
    KTGRiffer riffer;
    KVTabPlayer tabPlayer;
};
