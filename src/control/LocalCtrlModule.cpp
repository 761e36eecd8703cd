/*
 * Turns MIDI notes and control messages into notes on strings, and keeps the record of what is
 * held. processMidi offers a note to the key switches first, then to the strum keys or the playing
 * keys, depending on the strum toggle. Control messages go through processCtrlMsg, which rewrites
 * them in place; type Nothing marks one that needs no further playing. Note-ons fill heldNotes or
 * pushedHarmonics through the placer, and note-offs must find their entry there by played string
 * and played fret. When the last held note goes, the articulation may fall back to an earlier one.
 */
#include "control/LocalCtrlModule.h"
#include "control/KNGClockKit.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGParamIds.h"
#include "engine/KVInstrument.h"
#include "params/LocalParameters.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>

using T = KNGGuitarTables;

KNGLocalCtrlModule::KNGLocalCtrlModule (KVInstrument* inst, KVPluginExtAPI* api, KNGParameterList* list,
                                        KGLocalPluginController* controller)
    : KNGLocalCtrlModule (inst, api, list, controller, std::make_unique<KNGCtrlEnv> (inst, api, list, controller))
{
}

// The helpers receive *this while the module is still being built, so their constructors must not
// use members declared after them.
KNGLocalCtrlModule::KNGLocalCtrlModule (KVInstrument* inst, KVPluginExtAPI* api, KNGParameterList* list,
                                        KGLocalPluginController* controller, std::unique_ptr<KNGCtrlEnv> env)
    : KVControlModule (inst), environment (std::move (env)), pluginApi (api), parameterList (list),
      pluginController (controller), playState (list != nullptr ? &list->playState : &ownPlayState),
      placer_ (*this), releaser_ (*this), keySwitches (*this), learnedControls (*this), strumKeys (*this),
      playingKeys (*this),
      legatoToggle (inst), midiGlide (inst), autoModWheel (inst), octaver (inst), strummer (inst),
      sequencer (inst, controller), riffer (inst), tabPlayer (inst, api)
{
    for (auto& glide : stringGlides)
        glide = std::make_unique<KVSlideSmoother> (inst);
    // The toggle gets the address of the flag that returnArticulation reads, so state_ must live
    // as long as the toggle.
    KNGClockKit::setToggleTarget (legatoToggle, &state_.legatoModeActive);

    // In this body env is the constructor's argument, already emptied by the move, and it hides
    // the method env(); hence the use of environment.
    playState->capoPosition = std::max (environment->paramInt (pidCapo), 0);
    placer_.recomputeWindow();

    // The riffer plays through the strummer, on the module's open strings and
    // the play state's string channels.
    riffer.bind (api, controller, &strummer, state_.openStrings.data(), playState->midiGuitarChannels.data());
    // Strummed tab beats play through the same strummer.
    tabPlayer.bind (&strummer, controller);
}

KNGLocalCtrlModule::~KNGLocalCtrlModule()
{
    // The instrument outlives the module: take our clocks off its list.
    if (instrument != nullptr)
    {
        // A clock member added to the class must be added here as well, or the instrument could
        // keep a pointer to a destroyed clock.
        for (KVClock* clock : { (KVClock*) &legatoToggle, (KVClock*) &midiGlide, (KVClock*) &autoModWheel,
                                (KVClock*) &octaver, (KVClock*) &strummer, (KVClock*) &sequencer,
                                (KVClock*) &riffer, (KVClock*) &tabPlayer })
            instrument->removeClock (clock);
        for (auto& glide : stringGlides)
            instrument->removeClock (glide.get());
    }
}

//==============================================================================
void KNGLocalCtrlModule::processMidi (KVMidiEvent& event, KVCtrlMsg& msg)
{
    // By MIDI convention a note-on with velocity 0 is a note-off.
    const bool noteOn = event.status == 0x90 && event.data2 > 0;
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && event.data2 == 0);

    if (noteOn)
        handleNoteOn (event, msg);
    else if (noteOff)
        handleNoteOff (event, msg);

    // Learned controls see the event after the note handlers, even when a key switch has consumed
    // it.
    learnedControls.process (event);
}

void KNGLocalCtrlModule::handleNoteOn (KVMidiEvent& event, KVCtrlMsg& msg)
{
    if (keySwitches.handleNoteOn (event, msg))
        return;
    if (env().paramOn (pidStrumToggle))
        strumKeys.handleNoteOn (event, msg);
    else
        playingKeys.handleNoteOn (event, msg);
}

void KNGLocalCtrlModule::handleNoteOff (KVMidiEvent& event, KVCtrlMsg& msg)
{
    if (keySwitches.handleNoteOff (event, msg))
        return;
    if (env().paramOn (pidStrumToggle))
        strumKeys.handleNoteOff (event, msg);
    else
        playingKeys.handleNoteOff (event, msg);
}

void KNGLocalCtrlModule::playMadeUpNote (int key, int velocity, int channel)
{
    // Takes the same route as a played key, key switches included, then sends the message itself.
    // Velocity is limited to 0..127, and 0 makes processMidi treat the note as a note-off.
    KVMidiEvent event;
    event.numBytes = 3;
    event.status = 0x90;
    event.channel = (uint8_t) (channel & 0x0F);
    event.data1 = (uint8_t) (key & 0x7F);
    event.data2 = (uint8_t) juce::jlimit (0, 127, velocity);
    event.samplePosition = -1;

    KVCtrlMsg msg;
    processMidi (event, msg);
    env().sendToEngine (msg);
}

//==============================================================================
void KNGLocalCtrlModule::processCtrlMsg (KVCtrlMsg& msg)
{
    // Other message types pass through unchanged. The flag below is raised in either case, even if
    // the message ends as Nothing.
    switch (msg.type)
    {
        case KVCtrlMsg::NoteOn:          resolveNoteOn (msg); break;
        case KVCtrlMsg::NoteOff:
        case KVCtrlMsg::ReleaseString:   resolveNoteOff (msg); break;
        case KVCtrlMsg::ReleaseAll:
        case KVCtrlMsg::ReleaseAllShort: resolveReleaseAll (msg); break;
        default: break;
    }
    env().raiseGuiFlag (kgFlagSoundingNotes);
}

void KNGLocalCtrlModule::resolveNoteOn (KVCtrlMsg& msg)
{
    auto& ext = msg.ext;
    const int capo = env().paramInt (pidCapo);
    const int code = playState->articulationCode;

    if (ext.string < 0 || ext.string >= T::numStrings || ext.fret < 0)
    {
        msg.type = KVCtrlMsg::Nothing;
        return;
    }

    // Message frets count from the capo, while ext.fret and playedFret count from the nut: fret 3
    // with capo 2 becomes 5. The harmonic branch needs the uncorrected fret.
    const int fret = ext.fret;
    ext.fret = fret + capo;

    // At velocity 127 the harmonic articulation is bypassed; resolveLegatoNoteOn declines that
    // code as well, so an ordinary note is placed.
    if (code == artNaturalHarmonic && ext.velocity < 127)
        resolveNaturalHarmonic (msg, fret, capo);
    else if (! resolveLegatoNoteOn (msg, capo))
    {
        if (! placer_.standardNoteOn (ext))
            msg.type = KVCtrlMsg::Nothing;
    }

    env().resetFrameCounter();
}

void KNGLocalCtrlModule::resolveNaturalHarmonic (KVCtrlMsg& msg, int fret, int capo)
{
    auto& ext = msg.ext;
    if (! T::isHarmonicFret (fret))
    {
        msg.type = KVCtrlMsg::Nothing;
        return;
    }

    const int s = ext.string;
    // Each string has five table slots, chosen by integer division: on string 2, fret 7 gives 10 +
    // 2 = 12 and fret 12 gives 10 + 4 = 14.
    const size_t index = (size_t) (s * 5 + (fret - 3) / 2);
    // The played position is kept apart from the table's string and fret, because resolveNoteOff
    // looks the harmonic up by what was played. Capo and the played string's tuning go into
    // pitchShift.
    ext.playedString = s;
    ext.playedFret = fret + capo;
    ext.string = T::nhStrings_[index];
    ext.fret = T::nhFrets_[index];
    ext.pitchShift = capo + env().paramInt (pidTuningString0 + s);
    ext.note = T::GB_OPEN_STRING_NOTES[(size_t) ext.string] + T::harmonicInterval (ext.fret) - 12;
    ext.reportToUi = true;
    placer_.standardArticulationProcess (ext);
    placer_.nhPushNote (ext);
}

// Returns true when the note has been dealt with, even if the message became Nothing, and false
// when the caller should place an ordinary note. Legato needs a note already held on the same
// string.
bool KNGLocalCtrlModule::resolveLegatoNoteOn (KVCtrlMsg& msg, int capo)
{
    const int code = playState->articulationCode;
    if (code != artLegatoSlide && code != artHammerPull)
        return false;

    auto& ext = msg.ext;
    const int s = ext.string;
    const auto held = std::find_if (state_.heldNotes.begin(), state_.heldNotes.end(),
                                    [s] (const KVCtrlExt& h) { return h.playedString == s; });
    if (held == state_.heldNotes.end())
        return false;

    // A copy, so it stays usable whatever the placer does to heldNotes.
    const KVCtrlExt previous = *held;
    const int newFret = ext.fret;
    ext.note = newFret + state_.openStrings[(size_t) s];

    // Repeating the held fret is a fresh attack, with no slide or hammer group.
    if (newFret == previous.playedFret)
    {
        placer_.standardArticulationProcess (ext);
        if (! placer_.standardPushNote (ext, false))
            msg.type = KVCtrlMsg::Nothing;
        return true;
    }

    auto& glide = *stringGlides[(size_t) s];
    // Slides of more than two frets run on the string's glide clock, and this message makes no
    // sound itself. While that clock runs, notes on the string take the single-step path below
    // instead of starting another glide.
    if (! glide.isOn() && std::abs (newFret - previous.playedFret) > 2 && code == artLegatoSlide)
    {
        KNGClockKit::Glide g;
        g.up = newFret > previous.playedFret;
        // Starts one fret beyond the held note and drops the capo, since resolveNoteOff compares
        // the target with a fret that has no capo added. With capo 2, going from played fret 5 to
        // 10 gives start 4 and target 8.
        g.start = previous.playedFret + (g.up ? 1 : -1) - capo;
        g.target = newFret - capo;
        g.velocity = previous.velocity;
        // Harder playing gives a smaller value: velocity 100 gives 43, and anything up to 31 gives
        // 112.
        g.speed = 143 - std::max (ext.velocity, 31);
        g.string = s;
        KNGClockKit::loadGlide (glide, g);
        env().startClock (glide, 112.0, true);
        msg.type = KVCtrlMsg::Nothing;
        return true;
    }

    ext.playedString = s;
    ext.playedFret = newFret;
    const bool up = newFret > previous.playedFret;
    if (code == artLegatoSlide)
    {
        // The frets include the capo here, so 0 occurs only on an open string without a capo. On
        // string 2, sliding from 3 to 5 picks group 45 and from 5 to 3 group 32; from or to fret 0
        // it is 82.
        if (up)
            ext.groupId = (newFret < 2 || previous.playedFret == 0) ? 84 - s : 47 - s;
        else
            ext.groupId = newFret == 0 ? 84 - s : 34 - s;
    }
    else
        ext.groupId = up ? 6 - s : 12 - s;

    state_.velocityHigh = ext.velocity > 63;
    placer_.legatoCheckPos (newFret, previous);
    if (! placer_.standardPushNote (ext, false))
        msg.type = KVCtrlMsg::Nothing;
    return true;
}

bool KNGLocalCtrlModule::isHeld (int string, int playedFret) const
{
    return std::any_of (state_.heldNotes.begin(), state_.heldNotes.end(), [string, playedFret] (const KVCtrlExt& h)
    {
        return h.playedString == string && h.playedFret == playedFret;
    });
}

void KNGLocalCtrlModule::resolveNoteOff (KVCtrlMsg& msg)
{
    auto& ext = msg.ext;
    const int s = ext.string;
    const bool wholeString = msg.type == KVCtrlMsg::ReleaseString;
    const int capo = env().paramInt (pidCapo);

    if (s < 0 || s >= T::numStrings)
    {
        msg.type = KVCtrlMsg::Nothing;
        return;
    }

    int fret = ext.fret;
    auto& glide = *stringGlides[(size_t) s];
    // The note-off names the fret the glide was heading for, which may not have been reached, so
    // the fret must be replaced by one that is held before the searches below.
    if (KNGClockKit::getGlideTarget (glide) == fret && fret >= 0)
    {
        KNGClockKit::clearGlideTarget (glide);
        // A glide a key switch stopped short, whose target was then played
        // itself: the note-off ends the target. Otherwise it ends the glide
        // on the last fret it reached.
        const bool targetHeld = ! glide.isOn() && isHeld (s, fret + capo);
        // An upward glide whose current fret is 7 gives 6, a downward one gives 8. targetHeld is
        // worked out before the clock is stopped because it depends on isOn.
        if (! targetHeld)
            fret = KNGClockKit::getGlideCurrent (glide) + (KNGClockKit::isGlideUp (glide) ? -1 : 1);
        if (glide.isOn())
            env().stopClock (glide);
    }
    const int played = fret + capo;

    auto& harmonics = state_.pushedHarmonics;
    const auto harmonic = std::find_if (harmonics.begin(), harmonics.end(), [s, played] (const KVCtrlExt& h)
    {
        return h.playedString == s && h.playedFret == played;
    });
    // Harmonics end here, without the articulation return and release sounds that held notes get.
    if (harmonic != harmonics.end())
    {
        const KVCtrlExt note = *harmonic;
        harmonics.erase (harmonic);
        releaser_.releaseNote (note, wholeString);
        msg.type = KVCtrlMsg::Nothing;
        return;
    }

    auto& heldNotes = state_.heldNotes;
    const auto held = std::find_if (heldNotes.begin(), heldNotes.end(), [s, played] (const KVCtrlExt& h)
    {
        return h.playedString == s && h.playedFret == played;
    });
    if (held != heldNotes.end())
    {
        // Saved first, as the held note is about to overwrite ext. Off velocity 90 on a note
        // played at 60 gives 60, so a release is never stronger than its note.
        const int offVelocity = ext.velocity;
        const KVCtrlExt heldNote = *held;
        heldNotes.erase (held);

        ext = heldNote;
        ext.velocity = env().paramOn (pidAutoOffVelocity) ? heldNote.velocity
                                                          : std::min (offVelocity, heldNote.velocity);
        releaser_.releaseNote (ext, wholeString);

        if (heldNotes.empty())
            returnArticulation();
        // Gets the played velocity separately, because ext.velocity may have been lowered to the
        // off velocity.
        if (! heldNote.strummed)
            releaser_.checkRelease (ext, heldNote.velocity);
        // The fret sound needs the last held note to be gone, the hold pedal up, the option on, a
        // velocity above 0 and a group that is not palm-muted.
        if (heldNotes.empty() && ! env().paramOn (pidHoldPedal) && env().paramOn (pidFretSoundToggle)
            && ext.velocity > 0 && ! T::isPalmMuteGroup (ext.groupId))
            releaser_.startFretSound (ext);
    }

    msg.type = KVCtrlMsg::Nothing;
}

void KNGLocalCtrlModule::resolveReleaseAll (KVCtrlMsg& msg)
{
    const bool wholeString = msg.type == KVCtrlMsg::ReleaseAllShort;

    for (auto* list : { &state_.heldNotes, &state_.pushedHarmonics })
    {
        // releaseNote must not add to or remove from these lists, since they are being walked;
        // they are cleared afterwards.
        for (const auto& note : *list)
            releaser_.releaseNote (note, wholeString);
        list->clear();
    }
    for (auto& list : state_.stringNotes)
        list.clear();

    // The UI gets its own message. msg keeps its type, unlike in resolveNoteOff, so a caller can
    // still send the release to the engine.
    KVCtrlMsg report;
    report.type = msg.type;
    env().notifyUi (report);

    state_.clearLegatoChain();
    returnArticulation();
}

//==============================================================================
void KNGLocalCtrlModule::returnArticulation()
{
    const int code = playState->articulationCode;
    // Legato persists only while legatoModeActive is set and strum mode is off. A saved slide-in
    // becomes sustain, so it does not come back after the legato.
    if ((code == artLegatoSlide || code == artHammerPull)
        && (! state_.legatoModeActive || env().paramOn (pidStrumToggle)))
        setArticulation (state_.savedArticulation == artSlideIn ? artSustain : state_.savedArticulation);

    if (playState->articulationCode == artSlideIn)
    {
        playState->articulationCode = artSustain;
        env().raiseGuiFlag (kgFlagArticulation);
    }
}

void KNGLocalCtrlModule::setArticulation (int code)
{
    if (code < artSustain || code > artHammerPull)
        return;

    if (code == artNaturalHarmonic)
    {
        playState->forcedString = -1;
        env().raiseGuiFlag (kgFlagForcedString);
    }
    else if (code == artSlideIn)
    {
        // From window position 0 or 1, slide-in asks for position 2, or the capo if that is
        // higher.
        if (playState->capoPosition == 0 || playState->capoPosition == 1)
            placer_.moveWindow (std::max (env().paramInt (pidCapo), 2));
    }
    else if (code == artLegatoSlide || code == artHammerPull)
    {
        const int current = playState->articulationCode;
        // Other codes are not saved, so sustain, then legato slide, then hammer still returns to
        // sustain.
        if (current == artSustain || current == artPalmMute || current == artSustainOrMuteByVelocity || current == artSlideIn)
            state_.savedArticulation = current;
        // Only entering legato from outside starts a new chain; switching between slide and hammer
        // keeps it.
        if (current != artLegatoSlide && current != artHammerPull)
        {
            state_.legatoModeActive = true;
            state_.clearLegatoChain();
        }
    }

    playState->articulationCode = code;
    env().raiseGuiFlag (kgFlagArticulation);
}

void KNGLocalCtrlModule::reset()
{
    // Sounding notes are not touched here; resolveReleaseAll is what empties those lists.
    state_.heldChordKeys.clear();
    state_.lastStrumKey = -1;
    state_.lastPatternKey = -1;
    state_.lastArticulationKey = -1;
    state_.chordNotesHeld = false;

    if (env().paramOn (pidSequencerPlay))
        env().setParameter (pidSequencerPlay, 0.0f);
    if (env().paramOn (pidTabPlay))
    {
        env().setParameter (pidTabPlay, 0.0f);
        if (! env().paramOn (pidTabFollowHost))
            tabPlayer.jumpToBeat (0, 0);
    }
}

void KNGLocalCtrlModule::setOpenStrings (const std::array<int, 6>& notes)
{
    // Assigned in place, because the riffer was given a pointer to this array's data in the
    // constructor.
    state_.openStrings = notes;
    placer_.recomputeWindow();
}

void KNGLocalCtrlModule::refreshOpenStrings()
{
    std::array<int, 6> notes {};
    // The six tuning parameters must have consecutive ids; a tuning of -2 lowers that string's
    // note by 2.
    for (int s = 0; s < T::numStrings; ++s)
        notes[(size_t) s] = T::GB_OPEN_STRING_NOTES[(size_t) s] + env().paramInt (pidTuningString0 + s);
    setOpenStrings (notes);
}

void KNGLocalCtrlModule::checkAndUpdateRiff()
{
    riffer.adoptRiff();
}

void KNGLocalCtrlModule::checkAndUpdatePattern()
{
    sequencer.adoptPattern();
}
