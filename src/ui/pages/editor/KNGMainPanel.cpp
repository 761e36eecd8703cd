/*
 * Builds the playing page and carries values between its controls and the parameters. The
 * constructor gives most controls a parameter id; user changes arrive in the listener callbacks
 * and leave through setParameterFromGUI, while changeListenerCallback only brings the display up
 * to date. The articulation buttons take another path: a click sends a key switch through
 * midiSink, and checkKeyboardState later lights the buttons from the articulation code in the
 * list. That method and the tooltip tables also switch the on-screen keyboard between solo and
 * strum mode.
 */
#include "ui/pages/editor/KNGMainPanel.h"

#include "params/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/editor/KNGFretBoard.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"

namespace
{
constexpr int strumModeId = 18, capoId = 15, soundModeId = 299, playModeId = 308;

struct ArticulationSpec
{
    const char* picture;
    const char* tooltip;
    int x, y;
};
// Sustain, natural harmonic, palm mute, slide in and out, legato slide, hammer-on and pull-off.
constexpr ArticulationSpec articulationSpecs[KNGMainPanel::numArticulations] = {
    { "artSustain", "SusC", 50, 85 },     { "artHarmonic", "NHC", 71, 46 },      { "artPalmMute", "PMC", 90, 85 },
    { "artSlide", "SIOC", 111, 46 },      { "artLegatoSlide", "LSC", 130, 85 },  { "artHammer", "HPC", 170, 85 }
};

// The table is indexed by note minus 24, and keys that are never set keep an empty text, such as
// note 30 and notes 38 to 88. The texts are translation keys, which the constructor translates.
std::array<juce::String, 84> makeSoloTips()
{
    std::array<juce::String, 84> t;
    // There is no range check, so a note must lie in 24 to 107; 107 lands on the last index, 83.
    auto set = [&t] (int note, const char* text) { t[(size_t) (note - 24)] = text; };
    const char* first[] = { "SusC", "NHC", "PMC", "SIOC", "LSC", "HPC" };
    for (int i = 0; i < 6; ++i)
        set (24 + i, first[i]);
    // The string number falls as the note rises: note 31 gives StringForce6C and note 36 gives
    // StringForce1C.
    for (int i = 0; i < 6; ++i)
        t[(size_t) (31 + i - 24)] = "StringForce" + juce::String (6 - i) + "C";
    set (37, "CapoForceC_KGRT");
    const char* effects[] = { "ScratchC", "SlapC", "SilentPressC", "SilentStrokeC", "DownstrokeNoise1C", "UpstrokeNoise1C",
                              "DownstrokeNoise2C", "UpstrokeNoise2C", "StrumModeToggleC", "PolyRepeater1C",
                              "AutoLegatoModeSwitchC", "PolyRepeater2C", "PickScrapeC" };
    for (int i = 0; i < 13; ++i)
        set (89 + i, effects[i]);
    const char* top[] = { "OpenStringFirstC", "TabPlayToggleC", "RiffPlayToggleC", "CapoLogicModeC" };
    for (int i = 0; i < 4; ++i)
        set (104 + i, top[i]);
    return t;
}

// Uses the same index as makeSoloTips, but most texts are already readable English. The
// constructor translates only note 101 and the notes from 104 up, so a new translation key placed
// elsewhere in this table would be shown raw.
std::array<juce::String, 84> makeStrumTips()
{
    std::array<juce::String, 84> t;
    auto set = [&t] (int note, const juce::String& text) { t[(size_t) (note - 24)] = text; };
    const char* first[] = { "Sustain", "Nature Harmonic", "Palm Mute", "Slide In&Out", "Legato Slide", "Hammer-On & Pull-Off" };
    for (int i = 0; i < 6; ++i)
        set (24 + i, first[i]);
    // Note 36 names chord 1 and note 59 names chord 24.
    for (int note = 36; note <= 59; ++note)
        set (note, "Switch to Chord " + juce::String (note - 35) + "(Select Mode)");
    const int seq[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        set (seq[i], "Play SEQ " + juce::String (i + 1));
    // These notes fill gaps between the sequence keys above, and the single entries below take the
    // rest, so no note is set twice. The strings count down: note 62 is string 6 and note 71 is
    // string 1.
    const int arp[] = { 62, 64, 65, 67, 69, 71 };
    for (int i = 0; i < 6; ++i)
        set (arp[i], "Arpeggio-String " + juce::String (6 - i));
    set (72, "Downstroke-Bass-Open");
    set (74, "Downstroke-Treble-Open");
    set (76, "Upstroke-Open");
    set (77, "Mute 1");
    set (78, "Mute 2");
    set (79, "Downstroke-Bass-Mute");
    set (81, "Downstroke-Treble-Mute");
    set (83, "Upstroke-Mute");
    set (85, "Set Strum Time\n*Higher the velocity, shorter the Strum Time");
    set (86, "Chord Mode Switch(Vel 64-127:Detect Mode; Vel 1-63:Select Mode)");
    const char* effects[] = { "Scratch", "Slap", "Silent Press(Mute All Ringing Notes)", "Silent Stroke(Mute All Ringing Notes)",
                              "Downstroke Noise 1", "Upstroke Noise 1", "Downstroke Noise 2", "Upstroke Noise 2",
                              "Strum Mode Toggle(Vel 64-127:On; Vel 1-63:Off)", "Poly Repeater",
                              "Auto Legato Mode Switch(Vel 64-127:Auto LS; Vel 1-63:Auto HP)" };
    for (int i = 0; i < 11; ++i)
        set (89 + i, effects[i]);
    set (101, "PickScrapeC");
    set (104, "OpenStringFirstC");
    set (105, "Tab Play Toggle(Vel 64-127:On; Vel 1-63:Off)");
    set (106, "Riff Play Toggle(Vel 64-127:On; Vel 1-63:Off)");
    set (107, "Capo Logic Mode Toggle");
    return t;
}

/** The play-mode item pictures: frame n of the strip, twice (at rest and hovered). */
juce::Image playModeItem (const juce::Image& strip, int n)
{
    // The strip holds three frames stacked vertically. A strip 102 pixels high gives frames of 34
    // and an item 68 high.
    const int h = strip.getHeight() / 3;
    juce::Image item (juce::Image::ARGB, strip.getWidth(), h * 2, true);
    juce::Graphics g (item);
    // The same source frame is copied into the upper and the lower half. With frames of 34 pixels,
    // item 2 is read from row 68, so n must stay within 0 to 2.
    for (int y : { 0, h })
        g.drawImage (strip, 0, y, strip.getWidth(), h, 0, n * h, strip.getWidth(), h);
    return item;
}
} // namespace

const juce::StringArray KNGMainPanel::gainSliderTooltip { "REL", "FXG", "FSR" };

// Each row is one group of keys; a pair gives the first and last note, a single number one key.
// The last three rows divide the strum keys as makeStrumTips does: arpeggio strings and strokes,
// then chord keys with notes 85 and 86, then the eight sequence keys. When a key moves, the ranges
// and the tooltip tables must change together.
const KVMidiKeyboard::KeyRanges KNGMainPanel::midiKeyRange_ = {
    { { 89, 96 }, { 101 } },
    { { 24, 29 }, { 31, 37 }, { 97, 100 }, { 104, 107 } },
    { { 40, 86 } },
    { { 40, 83 } },
    { { 40 } },
    { { 24, 29 }, { 97, 100 }, { 104, 107 } },
    { { 62 }, { 64, 65 }, { 67 }, { 69 }, { 71, 72 }, { 74 }, { 76, 79 }, { 81 }, { 83 } },
    { { 36, 59 }, { 85, 86 } },
    { { 60, 61 }, { 63 }, { 66 }, { 68 }, { 70 }, { 73 }, { 75 } }
};

// Both tables are filled during static initialisation and stay untranslated; each panel makes its
// own translated copies in the constructor.
const std::array<juce::String, 84> KNGMainPanel::soloTips_ = makeSoloTips();
const std::array<juce::String, 84> KNGMainPanel::strumTips_ = makeStrumTips();

KNGMainPanel::KNGMainPanel (const juce::Image& bg, KVPluginExtAPI* plugin, KNGParameterList* parameters,
                            juce::AudioProcessorEditor* owner, KVInstrument* instrument)
    : background (bg), api (plugin), list (parameters), editor (owner)
{
    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    mixerBackdrop = KVPictures::get ("mixerBackdrop");
    meterScale = KVPictures::get ("meterScale");
    // With another kind of plug-in object the sink stays empty and playKeySwitch does nothing. The
    // lambda keeps a plain pointer, so the processor must outlive any use of the sink.
    if (auto* processor = dynamic_cast<Kgrt3AudioProcessor*> (api))
        midiSink = [processor] (const KVMidiEvent& e) { return processor->getPluginController().postMidiEvent (e); };
    // The pointer is fetched once, so the editor must have its fret board before it builds this
    // page. If it stays null, setFretBoardCapo returns without effect.
    if (auto* view = dynamic_cast<Kgrt3AudioProcessorEditor*> (editor))
        fretBoard = view->getFretBoard();

    // Created sustain, palm mute, harmonic, slide, legato slide, hammer-on: the lower row first.
    for (int i : { 0, 2, 1, 3, 4, 5 })
    {
        auto& b = articulationButtons[(size_t) i];
        // The null list and the id -1 leave the button unbound: it neither writes a parameter nor
        // follows one.
        b = std::make_unique<KVStateButton> (this, KVPictures::get (articulationSpecs[i].picture), nullptr, -1);
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b->setTooltip (TRANS (articulationSpecs[i].tooltip));
        addAndMakeVisible (*b);
    }

    const char* levelTips[] = { "DIC", "StereoDIC", "Master" };
    const char* levelNames[] = { "Mic 1", "Mic 2", "Master" };
    for (int i = 0; i < 3; ++i)
    {
        // A fader and its read-out share one parameter id, here 0 to 2, so the user can change the
        // value through either of them.
        auto* fader = levelFaders.add (new KVKnob (this, KVPictures::get ("mainFader"), list, i, 0.01));
        fader->setTooltip (TRANS (levelTips[i]));
        addAndMakeVisible (fader);
        // makeReadout has already made the read-out a visible child; release only hands its
        // ownership to the array.
        auto* readout = levelReadouts.add (makeReadout ("fieldSmall", i, 0.01, levelNames[i]).release());
        readout->setTooltip (TRANS (levelTips[i]));
    }
    panKnob = std::make_unique<KVKnob> (this, KVPictures::get ("mainKnob"), list, 3, 1.0);
    panKnob->setTooltip (TRANS ("PAN"));
    addAndMakeVisible (*panKnob);
    panReadout = makeReadout ("fieldWide", 3, 1.0, "Pan");
    panReadout->setTooltip (TRANS ("PAN"));
    widthKnob = std::make_unique<KVKnob> (this, KVPictures::get ("mainKnob"), list, 8, 1.0);
    // The slider reports its value once, when the drag ends, so dragging the width does not write
    // a stream of intermediate values.
    widthKnob->setChangeNotificationOnlyOnRelease (true);
    addAndMakeVisible (*widthKnob);
    widthReadout = makeReadout ("fieldWide", 8, 1.0, "Double Width");
    doublingSwitch = std::make_unique<KVStateButton> (this, KVPictures::get ("switchDoubling"), list, 9);
    addAndMakeVisible (*doublingSwitch);
    for (int i = 0; i < 3; ++i)
    {
        // The key is passed a second time as the fallback, so it is shown itself when the current
        // language has no entry for it.
        const auto tip = juce::translate (gainSliderTooltip[i], gainSliderTooltip[i]);
        auto* fader = gainFaders.add (new KVKnob (this, KVPictures::get ("mainFader"), list, 10 + i, 0.01));
        fader->setTooltip (tip);
        addAndMakeVisible (fader);
        auto* readout = gainReadouts.add (makeReadout ("fieldSmall", 10 + i, 0.01, "Gain" + juce::String (i)).release());
        readout->setTooltip (tip);
    }
    fretSoundSwitch = std::make_unique<KVStateButton> (this, KVPictures::get ("switchFretSound"), list, 13);
    addAndMakeVisible (*fretSoundSwitch);
    capoKnob = std::make_unique<KVKnob> (this, KVPictures::get ("mainKnob"), list, capoId, 1.0);
    capoKnob->setTooltip (TRANS ("Capo"));
    addAndMakeVisible (*capoKnob);
    capoReadout = makeReadout ("fieldWide", capoId, 1.0, "Capo");
    // The mixer's read-outs sit in 20-pixel fields: the widget font at 14, not
    // the skin's 16; the capo read-out keeps the skin's font.
    auto readoutFont = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);
    for (auto* readout : { levelReadouts[0], levelReadouts[1], levelReadouts[2], panReadout.get(), widthReadout.get(),
                           gainReadouts[0], gainReadouts[1], gainReadouts[2] })
    {
        readout->fontOverride = readoutFont;
        readout->hasFontOverride = true;
    }
    // This one is a KVBender, which returns to the middle when released; the vibrato wheel below
    // is a plain KVKnob without that behaviour.
    bendWheel = std::make_unique<KVBender> (this, KVPictures::get ("mainWheel"), list, 16, 0.01);
    bendWheel->setTooltip (TRANS ("PitchBend"));
    addAndMakeVisible (*bendWheel);
    vibratoWheel = std::make_unique<KVKnob> (this, KVPictures::get ("mainWheel"), list, 17, 0.01);
    vibratoWheel->setTooltip (TRANS ("ManualVibratoWheel"));
    addAndMakeVisible (*vibratoWheel);

    // Index i stands for note i + 24, so the test for strum texts picks index 77 (note 101) and
    // the indexes from 80 (note 104) up. Both arrays must be filled before useStrumTooltips hands
    // one of them to the keyboard.
    for (size_t i = 0; i < 84; ++i)
    {
        translatedSolo[i] = juce::translate (soloTips_[i], soloTips_[i]);
        translatedStrum[i] = i + 24 == 101 || i + 24 >= 104 ? juce::translate (strumTips_[i], strumTips_[i]) : strumTips_[i];
    }
    // The mirror has to exist first, because the keyboard is built on the state it returns.
    keyboardMirror = std::make_unique<KVKeyboardMirror> (api->getKeyboardState());
    // The keyboard receives addresses inside the parameter list, so the list must live as long as
    // the keyboard uses them.
    auto keyboard = std::make_unique<KVMidiKeyboard> (keyboardMirror->getState(), &list->keyboardSkin, &list->capoLogic,
                                                      &midiKeyRange_);
    keyboardViewport = std::make_unique<KVMidiKeyboardComponent> (std::move (keyboard));
    // This reaches through keyboardViewport and therefore cannot move above its creation.
    useStrumTooltips (list->getParameter (strumModeId) > 0.5f);
    addAndMakeVisible (*keyboardViewport);

    peakMeter = std::make_unique<KVPeakMeterV1> (instrument, KVPictures::get ("peakBar"));
    addAndMakeVisible (*peakMeter);

    openStringSwitch = std::make_unique<KVStateButton> (this, KVPictures::get ("switchOpenString"), list, 306);
    holdPedalSwitch = std::make_unique<KVStateButton> (this, KVPictures::get ("holdPedal"), list, 307);
    openStringSwitch->setTooltip (TRANS ("OpenStringFirstC"));
    holdPedalSwitch->setTooltip (TRANS ("HoldPedalC"));
    addAndMakeVisible (*openStringSwitch);
    addAndMakeVisible (*holdPedalSwitch);

    playModeBox = std::make_unique<KVComboBoxV1> (this, list, playModeId);
    playModeBox->setName ("PlayMode");
    const auto modes = KVPictures::get ("playModeChoices");
    const char* modeNames[] = { "Instrument Mode", "Keyboard Mode", "Solo Mode" };
    for (int n = 0; n < 3; ++n)
        playModeBox->addPictureItem (modeNames[n], playModeItem (modes, n));
    playModeBox->setTooltip (TRANS ("PlayingModeSwitchC"));
    // JUCE reserves id 0 for no selection, so ids run one above the parameter value: value 2
    // selects id 3. Sending no notification keeps the building of the page from writing the
    // parameter back.
    playModeBox->setSelectedId ((int) list->getParameter (playModeId) + 1, juce::dontSendNotification);
    addAndMakeVisible (*playModeBox);

    autoLegatoSwitch = std::make_unique<KVIndexButton> (this, KVPictures::get ("switchAutoLegato"), list, 309);
    autoLegatoSwitch->setTooltip (TRANS ("AutoLegatoModeSwitchC"));
    strokeNoiseSwitch = std::make_unique<KVStateButton> (this, KVPictures::get ("switchStrokeNoise"), list, 310);
    strokeNoiseSwitch->setTooltip (TRANS ("StrokeNoiseC"));
    accentSwitch = std::make_unique<KVIndexButton> (this, KVPictures::get ("switchAccent"), list, 4);
    accentSwitch->setTooltip (TRANS ("AccentuateC"));
    addAndMakeVisible (*autoLegatoSwitch);
    addAndMakeVisible (*strokeNoiseSwitch);
    addAndMakeVisible (*accentSwitch);

    soundModeBox = std::make_unique<KVComboBoxV1> (this, list, soundModeId);
    const char* soundPictures[] = { "soundStereo", "soundDI" };
    // The first sound mode gets the stereo picture and every later one the DI picture: three names
    // would use pictures 0, 1 and 1.
    for (int i = 0; i < list->soundModeNames.size(); ++i)
        soundModeBox->addPictureItem (list->soundModeNames[i], KVPictures::get (soundPictures[juce::jmin (i, 1)]));
    soundModeBox->setSelectedId ((int) list->getParameter (soundModeId) + 1, juce::dontSendNotification);
    soundModeBox->setTooltip (TRANS ("MicModeC_Electric"));
    addAndMakeVisible (*soundModeBox);

    capoLogicSwitch = std::make_unique<KVIndexButton> (this, KVPictures::get ("switchCapoLogic"), list, 320);
    capoLogicSwitch->setTooltip (TRANS ("CapoLogicModeC"));
    addAndMakeVisible (*capoLogicSwitch);

    // Both calls touch controls made above, so they come after all of them. setSize must also stay
    // at the end, because it triggers resized, which uses the controls without checking for null.
    checkKeyboardState();
    applyMic2Rule();
    setSize (1250, 290);
}

KNGMainPanel::~KNGMainPanel()
{
    // Undoes the call in the constructor, so the component no longer refers to the shared
    // look-and-feel while its members are being destroyed.
    setLookAndFeel (nullptr);
}

std::unique_ptr<KVTextSlider> KNGMainPanel::makeReadout (const juce::String& picture, int id, double interval,
                                                         const juce::String& name)
{
    auto readout = std::make_unique<KVTextSlider> (this, KVPictures::get (picture), list, id, interval);
    readout->setName (name);
    addAndMakeVisible (*readout);
    return readout;
}

void KNGMainPanel::useStrumTooltips (bool strumMode)
{
    // The keyboard gets a bare pointer into a member array, not a copy, so its index must follow
    // the same note minus 24 rule and the arrays must outlive its use of them.
    keyboardViewport->getKeyboard().tooltips = strumMode ? translatedStrum.data() : translatedSolo.data();
}

void KNGMainPanel::checkKeyboardState()
{
    auto& keyboard = keyboardViewport->getKeyboard();
    const bool strumMode = list->getParameter (strumModeId) > 0.5f;
    // Capo setting takes precedence outside strum mode. The early return leaves the articulation
    // buttons as they were last lit.
    if (list->capoSetMode && ! strumMode)
    {
        keyboard.displayMode = 2;
        keyboardViewport->repaint();
        keyboard.repaint();
        return;
    }
    // All lights go out first, since the code may have changed from one that lit two buttons. No
    // notification is sent, because a notified change could reach buttonClicked and play a key
    // switch.
    for (auto& b : articulationButtons)
        b->setToggleState (false, juce::dontSendNotification);
    keyboard.displayMode = 0;
    auto light = [this] (int i) { articulationButtons[(size_t) i]->setToggleState (true, juce::dontSendNotification); };
    // The numbers passed to light are positions in articulationSpecs. The code that chooses by
    // velocity lights both sustain and palm mute, and an unknown code leaves every button dark.
    switch (list->articulationCode)
    {
        case artSustain: light (0); break;
        case artNaturalHarmonic: light (1); keyboard.displayMode = 1; break;
        case artPalmMute: light (2); break;
        case artSustainOrMuteByVelocity: light (0); light (2); break;
        case artSlideIn: light (3); break;
        case artLegatoSlide: light (4); break;
        case artHammerPull: light (5); break;
        default: break;
    }
    // This comes after the switch so that strum mode wins: with natural harmonics in strum mode
    // the harmonic button is lit, but the display mode ends as 3 instead of 1.
    if (strumMode)
        keyboard.displayMode = 3;
    keyboardViewport->repaint();
    keyboard.repaint();
}

void KNGMainPanel::applyMic2Rule()
{
    // Only sound mode 1 turns the second microphone off. The fader is disabled, while the read-out
    // is marked through its applicable flag and so needs its own repaint.
    const bool stereo = (int) list->getParameter (soundModeId) != 1;
    levelFaders[1]->setEnabled (stereo);
    levelReadouts[1]->applicable = stereo;
    levelReadouts[1]->repaint();
}

void KNGMainPanel::setFretBoardCapo (double value)
{
    if (fretBoard == nullptr)
        return;
    // The fraction is dropped, so 2.9 would become 2. Besides the drawing, this value decides
    // which columns the fret board accepts from the mouse and which fret number it sends.
    fretBoard->capo = (int) value;
    fretBoard->repaint();
}

void KNGMainPanel::playKeySwitch (int note)
{
    if (! midiSink)
        return;
    KVMidiEvent event;   // channel 0: key switches ignore it
    event.numBytes = 3;
    // In MIDI, 0x90 is a note-on and 0x80 a note-off, both on the first channel.
    event.status = 0x90;
    event.data1 = (uint8_t) note;
    event.data2 = 30;
    event.samplePosition = -1;
    midiSink (event);
    // Only the status changes, so the note-off carries the same key as the note-on. For note 24
    // the bytes are 90 18 1E, then 80 18 1E in hexadecimal.
    event.status = 0x80;
    midiSink (event);
}

void KNGMainPanel::buttonClicked (juce::Button* button)
{
    // These buttons have two positions, so the toggle state is written as 0 or 1.
    for (auto* b : { doublingSwitch.get(), openStringSwitch.get(), holdPedalSwitch.get(), strokeNoiseSwitch.get(),
                     fretSoundSwitch.get() })
        if (button == b)
        {
            api->setParameterFromGUI (b->paramId, b->getToggleState() ? 1.0f : 0.0f, b);
            return;
        }
    // These buttons keep a numbered state, which is written as it is.
    for (auto* b : { autoLegatoSwitch.get(), capoLogicSwitch.get(), accentSwitch.get() })
        if (button == b)
        {
            api->setParameterFromGUI (b->paramId, (float) b->state, b);
            // Repainting the page also redraws the keyboard inside it, which was given a pointer
            // to the list's capo logic.
            if (b == capoLogicSwitch.get())
                repaint();
            return;
        }
    // Button and note share an index: palm mute, index 2, sends note 26. The light is not set
    // here; it follows the articulation code in checkKeyboardState.
    for (int i = 0; i < numArticulations; ++i)
        if (button == articulationButtons[(size_t) i].get())
        {
            playKeySwitch (articulationNotes[i]);
            return;
        }
}

void KNGMainPanel::sliderValueChanged (juce::Slider* slider)
{
    // The parameter id sits in a second base class beside the slider, so a cross-cast finds it; a
    // slider without that base is ignored.
    auto* control = dynamic_cast<KVAutomationControl*> (slider);
    if (control == nullptr)
        return;
    api->setParameterFromGUI (control->paramId, (float) slider->getValue(), control);
    // The capo knob and its read-out share one parameter, so either of them must move the capo on
    // the neck as well.
    if (slider == capoKnob.get() || slider == capoReadout.get())
        setFretBoardCapo (slider->getValue());
}

void KNGMainPanel::sliderDragStarted (juce::Slider* slider)
{
    // The gesture tells the host that one continuous edit begins. sliderDragEnded must close it
    // for the same id, so both use the same cast.
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        list->beginParameterChangeGesture (control->paramId);
}

void KNGMainPanel::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        list->endParameterChangeGesture (control->paramId);
}

void KNGMainPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != soundModeBox.get() && box != playModeBox.get())
        return;
    // The test above admits only the two KVComboBoxV1 members, which is what makes this static
    // cast valid.
    auto* bound = static_cast<KVComboBoxV1*> (box);
    // The index counts from 0 and is the parameter value itself, one less than the item id used in
    // the constructor.
    api->setParameterFromGUI (bound->paramId, (float) box->getSelectedItemIndex(), bound);
    if (box == soundModeBox.get())
        applyMic2Rule();
}

// Refreshes only what depends on a control and writes no parameter, so a change that came from the
// parameter side is not sent back.
void KNGMainPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == capoLogicSwitch.get())
        repaint();
    else if (source == capoKnob.get() || source == capoReadout.get())
        setFretBoardCapo (dynamic_cast<juce::Slider*> (source)->getValue());
    else if (source == soundModeBox.get())
        applyMic2Rule();   // a sound mode set by automation or a preset keeps the second microphone in step
}

void KNGMainPanel::paint (juce::Graphics& g)
{
    // Source and target have the same size, so the picture is not scaled; only its top left 1250
    // by 290 pixels are used.
    if (background.isValid())
        g.drawImage (background, 0, 0, 1250, 290, 0, 0, 1250, 290);
    if (mixerBackdrop.isValid())
        g.drawImageAt (mixerBackdrop, 370, 26);
    if (meterScale.isValid())
    {
        g.drawImageAt (meterScale, 1170, 35);
        // The second copy is aligned by its right edge to x 1200: a scale 8 pixels wide starts at
        // 1192. Together the copies frame the peak meter, which resized places from 1170 to 1200,
        // so these numbers must move together.
        g.drawImageAt (meterScale, 1200 - meterScale.getWidth(), 35);
    }
}

// Every position is a fixed pixel value for the 1250 by 290 page, so controls neither stretch nor
// move when the size changes.
void KNGMainPanel::resized()
{
    for (int i = 0; i < numArticulations; ++i)
        articulationButtons[(size_t) i]->setBounds (articulationSpecs[i].x, articulationSpecs[i].y, 36, 36);
    for (int i = 0; i < 3; ++i)
    {
        // Columns are 40 pixels apart, and each read-out is centred under its fader: 384 plus half
        // of 13 and 373 plus half of 35 both give 390.5. The gain columns keep the same relation.
        levelFaders[i]->setBounds (384 + 40 * i, 46, 13, 74);
        levelReadouts[i]->setBounds (373 + 40 * i, 127, 35, 20);
        gainFaders[i]->setBounds (825 + 40 * i, 46, 13, 74);
        gainReadouts[i]->setBounds (814 + 40 * i, 127, 35, 20);
    }
    panKnob->setBounds (507, 59, 54, 58);
    panReadout->setBounds (505, 127, 60, 20);
    widthKnob->setBounds (583, 59, 54, 58);
    widthReadout->setBounds (581, 127, 60, 20);
    doublingSwitch->setBounds (643, 70, 26, 26);
    capoKnob->setBounds (695, 59, 54, 58);
    capoReadout->setBounds (693, 127, 60, 20);
    capoLogicSwitch->setBounds (755, 70, 26, 26);
    fretSoundSwitch->setBounds (942, 70, 26, 26);
    accentSwitch->setBounds (258, 70, 26, 26);
    soundModeBox->setBounds (324, 70, 26, 26);
    bendWheel->setBounds (55, 188, 11, 66);
    vibratoWheel->setBounds (96, 188, 11, 66);
    // The four switches here form a grid with steps of 50 and 32 pixels, while each is 52 by 34,
    // so neighbours overlap by two pixels.
    openStringSwitch->setBounds (1068, 50, 52, 34);
    playModeBox->setBounds (1018, 50, 52, 34);
    autoLegatoSwitch->setBounds (1018, 82, 52, 34);
    strokeNoiseSwitch->setBounds (1068, 82, 52, 34);
    holdPedalSwitch->setBounds (1204, 189, 22, 65);
    peakMeter->setBounds (1170, 35, 30, 97);
    keyboardViewport->setBounds (180, 153, 980, 133);
    keyboardViewport->setSkin (list->keyboardSkin);
}
