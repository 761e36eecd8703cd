/*
 * Checks the on-screen keyboard in three skins: where keys lie, how they are coloured and
 * labelled, and how notes travel between it and the processor. Host notes go into the processor's
 * keyboard state through a MIDI buffer and reach the shown keys when the mirror is updated. Clicks
 * go the other way: they light the shown key at once and wait for the processor's next block to
 * collect them. Tests that need this path build the processor first, then the mirror, then the
 * keyboard, so that they are taken down in reverse and nothing outlives what it refers to.
 */
#include "plugin/KVMidiKeyboardState.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/KNGMainPanel.h"
#include "ui/pages/editor/KVKeyboardMirror.h"
#include "ui/pages/editor/KVMidiKeyboardComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Holds one keyboard inside its viewport, drawing either from its own state or from one passed in,
// such as a mirror's. A state passed in must outlive the fixture.
struct KeyboardFixture
{
    explicit KeyboardFixture (int s = 1, juce::MidiKeyboardState* shown = nullptr) : skin (s)
    {
        auto k = std::make_unique<KVMidiKeyboard> (shown != nullptr ? *shown : state, &skin, &capoLogic,
                                                   &KNGMainPanel::midiKeyRange_);
        // The viewport takes ownership on the next line, so this plain pointer is kept for the
        // tests and is valid only as long as the viewport lives.
        keyboard = k.get();
        viewport = std::make_unique<KVMidiKeyboardComponent> (std::move (k));
        viewport->setBounds (180, 153, 980, 133);
        viewport->setSkin (skin);
    }

    void useSkin (int s)
    {
        // The keyboard was given the address of this member, so it has to hold the new skin before
        // the viewport is told to lay itself out again.
        skin = s;
        viewport->setSkin (s);
    }

    // The order of these members matters: the viewport comes last and so is destroyed first,
    // together with the keyboard that refers to the state, skin and capo logic above it.
    juce::MidiKeyboardState state;
    int skin, capoLogic = 1;
    KVMidiKeyboard* keyboard = nullptr;
    std::unique_ptr<KVMidiKeyboardComponent> viewport;
};

/** The processor's keyboard state as the audio thread plays it. */
void play (KVMidiKeyboardState& processor, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    for (const auto& m : messages)
        buffer.addEvent (m, 0);
    processor.processNextMidiBuffer (buffer, 0);
}

/** What the audio thread's next block takes from the on-screen keyboard. */
std::vector<juce::MidiMessage> nextBlockKeys (KVMidiKeyboardState& processor)
{
    // The buffer goes in empty, so whatever it holds afterwards was added from the on-screen keys.
    // Reading takes the keys out: a second call returns nothing unless another key was clicked
    // meanwhile.
    juce::MidiBuffer buffer;
    processor.processNextMidiBuffer (buffer, 0);
    std::vector<juce::MidiMessage> keys;
    for (const auto m : buffer)
        keys.push_back (m.getMessage());
    return keys;
}
} // namespace

TEST (Keyboard, KeyPositionsFollowTheSkin)
{
    KeyboardFixture f;
    struct Case { int skin, note; float start, end; };
    // Positions count from note 0 with white keys 20 wide: 14 white keys lie below note 24, so it
    // starts at 280, and 62 lie below note 107, so it starts at 1240. White keys are the same in
    // each skin, while the black key 25 is 10 wide in skin 3, 20 in skin 2 and 13 in skin 1.
    const Case cases[] = {
        { 3, 25, 292.0f, 302.0f }, { 3, 26, 300.0f, 320.0f }, { 3, 24, 280.0f, 300.0f },
        { 2, 25, 290.0f, 310.0f }, { 2, 26, 300.0f, 320.0f },
        { 1, 25, 291.0f, 304.0f }, { 1, 27, 315.0f, 328.0f }, { 1, 107, 1240.0f, 1260.0f },
    };
    for (const auto& c : cases)
    {
        f.useSkin (c.skin);
        const auto r = f.keyboard->getKeyPosition (c.note, 20.0f);
        EXPECT_FLOAT_EQ (r.getStart(), c.start) << "skin " << c.skin << " note " << c.note;
        EXPECT_FLOAT_EQ (r.getEnd(), c.end) << "skin " << c.skin << " note " << c.note;
    }
}

TEST (Keyboard, EachSkinSizesTheKeysAndTheViewport)
{
    KeyboardFixture f;
    struct Case { int skin, y, height, keyboardHeight; };
    // The viewport's bottom edge stays put whatever the skin: 153 + 133 and 156 + 130 both give
    // 286. The width follows from 49 white keys of 20 pixels, 980 in all, so there is nothing to
    // scroll.
    for (const auto& c : { Case { 1, 153, 133, 102 }, Case { 2, 156, 130, 99 }, Case { 3, 153, 133, 98 } })
    {
        f.useSkin (c.skin);
        EXPECT_EQ (f.viewport->getY(), c.y) << c.skin;
        EXPECT_EQ (f.viewport->getHeight(), c.height) << c.skin;
        EXPECT_EQ (f.keyboard->getHeight(), c.keyboardHeight) << c.skin;
        EXPECT_EQ (f.keyboard->getWidth(), 980) << "49 white keys fill the viewport, skin " << c.skin;
        EXPECT_EQ (f.viewport->getViewPositionX(), 0);
    }
}

TEST (Keyboard, KeysTakeTheColourOfTheirRoleInEachDisplayMode)
{
    KeyboardFixture f;
    struct Case { int mode, logic, note, colour; };
    // Many rows sit in pairs on either side of a limit: 86 and 87 in mode 0, 83 and 84 in mode 1.
    // In mode 2 the limit moves with capo logic, from between 58 and 59 to between 50 and 51 when
    // it is off. Colour 5 is the plain key without a role.
    const Case cases[] = {
        { 0, 1, 24, 0 }, { 0, 1, 37, 0 }, { 0, 1, 40, 1 }, { 0, 1, 86, 1 }, { 0, 1, 87, 5 }, { 0, 1, 90, 3 },
        { 0, 1, 101, 3 }, { 0, 1, 30, 5 }, { 0, 1, 104, 0 },
        { 1, 1, 83, 1 }, { 1, 1, 84, 5 },
        { 2, 1, 58, 2 }, { 2, 1, 59, 5 }, { 2, 0, 50, 2 }, { 2, 0, 51, 5 },
        { 3, 1, 90, 3 }, { 3, 1, 24, 0 }, { 3, 1, 31, 5 }, { 3, 1, 62, 1 }, { 3, 1, 36, 2 }, { 3, 1, 86, 2 },
        { 3, 1, 60, 4 }, { 3, 1, 75, 4 }, { 3, 1, 80, 5 },
    };
    for (const auto& c : cases)
    {
        f.keyboard->displayMode = c.mode;
        f.capoLogic = c.logic;
        EXPECT_EQ (f.keyboard->noteColour (c.note), c.colour) << "mode " << c.mode << " note " << c.note;
    }
}

TEST (Keyboard, PressedKeysShowTheirLowerFrameExceptPlainKeys)
{
    KeyboardFixture f;
    EXPECT_EQ (f.keyboard->frameFor (40, true), 1);
    EXPECT_EQ (f.keyboard->frameFor (40, false), 0);
    EXPECT_EQ (f.keyboard->frameFor (30, true), 0) << "plain keys have one frame";
    for (int skin : { 1, 2, 3 })
    {
        f.useSkin (skin);
        // The notes mix black and white keys of several roles, so a picture missing for one shape
        // in one skin shows up here.
        for (int note : { 24, 25, 29, 30, 40, 90, 101 })
        {
            const bool white = juce::MidiMessage::isMidiNoteBlack (note) == false;
            EXPECT_TRUE (f.keyboard->pictureFor (note, white).isValid()) << skin << " " << note;
        }
    }
}

TEST (Keyboard, OctaveNumbersStandUnderTheCKeys)
{
    KeyboardFixture f;
    const auto labels = f.viewport->octaveLabels();
    ASSERT_EQ (labels.size(), 7u);
    // Labels are one octave apart, 7 white keys of 20 pixels or 140, and numbered from the lowest
    // C on the keyboard. Note 48 is therefore octave (48 - 24) / 12 = 2, and a D such as note 50
    // gets no text.
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i].first, juce::String ((int) i));
        EXPECT_EQ (labels[i].second, juce::Rectangle<int> (140 * (int) i, 133 - 32, 20, 15));
    }
    EXPECT_EQ (f.keyboard->getWhiteNoteText (48), "2");
    EXPECT_EQ (f.keyboard->getWhiteNoteText (50), "");
}

TEST (Keyboard, EveryKeyHasItsOwnTooltipAndBelowTheKeysThereIsNone)
{
    KeyboardFixture f;
    std::array<juce::String, 84> tips;
    // Tooltips are indexed from the lowest key, so entry i belongs to note i + 24 and the hovered
    // key is such an index, not a note number.
    for (int i = 0; i < 84; ++i)
        tips[(size_t) i] = "key " + juce::String (i + 24);
    f.keyboard->tooltips = tips.data();
    // Key positions count from note 0 but the component begins at note 24, hence the 280 taken
    // off. The highest B starts at 1240 - 280 = 960, and 10 more reaches its middle.
    const float highB = f.keyboard->getKeyPosition (107, 20.0f).getStart() - 280.0f + 10.0f;
    EXPECT_EQ (f.keyboard->hoveredKeyAt ({ highB, 90.0f }), 83);
    f.keyboard->hoveredKey = f.keyboard->hoveredKeyAt ({ highB, 90.0f });
    EXPECT_EQ (f.keyboard->getTooltip(), "key 107");
    EXPECT_EQ (f.keyboard->hoveredKeyAt ({ 291.0f - 280.0f + 2.0f, 20.0f }), 1) << "the black key over the white ones";
    EXPECT_EQ (f.keyboard->hoveredKeyAt ({ 291.0f - 280.0f + 2.0f, 90.0f }), 0) << "below the black keys: the white one";
    // The keys of skin 1 are 102 high, so y 120 is below them; the hovered key becomes -1, which
    // must give an empty tooltip and not be used as an index.
    f.keyboard->hoveredKey = f.keyboard->hoveredKeyAt ({ highB, 120.0f });
    EXPECT_EQ (f.keyboard->hoveredKey, -1);
    EXPECT_EQ (f.keyboard->getTooltip(), "");
}

TEST (Keyboard, TooltipTablesNameTheKeySwitchesAndStrumKeys)
{
    const auto& solo = KNGMainPanel::soloTips_;
    const auto& strum = KNGMainPanel::strumTips_;
    EXPECT_EQ (solo[37 - 24], "CapoForceC_KGRT");
    EXPECT_EQ (solo[30 - 24], "");
    EXPECT_EQ (solo[24 - 24], "SusC");
    EXPECT_EQ (solo[31 - 24], "StringForce6C");
    EXPECT_EQ (solo[101 - 24], "PickScrapeC");
    EXPECT_EQ (strum[85 - 24], "Set Strum Time\n*Higher the velocity, shorter the Strum Time");
    EXPECT_EQ (strum[59 - 24], "Switch to Chord 24(Select Mode)");
    // The eight sequence keys are not evenly spaced: note 60 plays the first and note 75 the
    // eighth. Note 62 between them has a text of its own.
    const int seq[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (strum[(size_t) (seq[i] - 24)], "Play SEQ " + juce::String (i + 1));
    EXPECT_EQ (strum[62 - 24], "Arpeggio-String 6");
    EXPECT_EQ (strum[80 - 24], "");
}

TEST (Keyboard, HostNotesLightTheKeysUntilTheHostReleasesThem)
{
    KVMidiKeyboardState processor;
    KVKeyboardMirror mirror (processor);
    KeyboardFixture f (1, &mirror.getState());
    auto& shown = mirror.getState();

    // Two notes on different channels, so that the release of one further down can be seen to
    // leave the other lit.
    play (processor, { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), juce::MidiMessage::noteOn (3, 52, (juce::uint8) 100) });
    EXPECT_FALSE (shown.isNoteOn (1, 40)) << "the keys follow at the next look";
    mirror.update();
    EXPECT_TRUE (shown.isNoteOn (1, 40));
    EXPECT_TRUE (shown.isNoteOn (3, 52));
    EXPECT_TRUE (nextBlockKeys (processor).empty()) << "notes the host played are not played back to it";

    play (processor, { juce::MidiMessage::noteOff (1, 40) });
    mirror.update();
    EXPECT_FALSE (shown.isNoteOn (1, 40));
    EXPECT_TRUE (shown.isNoteOn (3, 52));
}

TEST (Keyboard, ClickedKeysLightAtOnceAndReachTheProcessor)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs an X display: only a keyboard on the desktop takes clicks";
    KVMidiKeyboardState processor;
    KVKeyboardMirror mirror (processor);
    KeyboardFixture f (1, &mirror.getState());
    auto& shown = mirror.getState();
    f.viewport->addToDesktop (0);
    f.viewport->setVisible (true);

    // A negative x means not found yet. The scan stops at the first pixel that belongs to note 45
    // and goes 5 further in, clear of the key's edge. At y 90 the point is below the black keys,
    // so they cannot get in the way.
    juce::Point<float> at { -1.0f, 90.0f };
    for (float x = 0.0f; x < (float) f.keyboard->getWidth() && at.x < 0.0f; x += 1.0f)
        if (f.keyboard->getNoteAndVelocityAtPosition ({ x, at.y }).note == 45)
            at.x = x + 5.0f;
    ASSERT_EQ (f.keyboard->getNoteAndVelocityAtPosition (at).note, 45);

    f.keyboard->mouseDown (kittest::mouse (*f.keyboard, at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_TRUE (shown.isNoteOn (1, 45)) << "a clicked key lights at once";
    // This block collects the click, after which the processor holds the note itself. The update
    // that follows must then see it as already known and not queue it again.
    auto keys = nextBlockKeys (processor);
    ASSERT_EQ (keys.size(), 1u);
    EXPECT_TRUE (keys[0].isNoteOn());
    EXPECT_EQ (keys[0].getNoteNumber(), 45);
    EXPECT_EQ (keys[0].getChannel(), 1);
    mirror.update();
    EXPECT_TRUE (shown.isNoteOn (1, 45));
    EXPECT_TRUE (nextBlockKeys (processor).empty()) << "the processor's own echo of the key is not sent again";

    // The order after the release is the point here: the mirror is updated before the processor
    // has had a block to take the NoteOff, so the processor still holds the note, and copying its
    // state blindly would light the key again.
    f.keyboard->mouseUp (kittest::mouse (*f.keyboard, at, {}, at));
    EXPECT_FALSE (shown.isNoteOn (1, 45));
    mirror.update();
    EXPECT_FALSE (shown.isNoteOn (1, 45)) << "a released key stays dark while the processor has not played the release";
    keys = nextBlockKeys (processor);
    ASSERT_EQ (keys.size(), 1u);
    EXPECT_TRUE (keys[0].isNoteOff());
    EXPECT_EQ (keys[0].getNoteNumber(), 45);
    mirror.update();
    EXPECT_FALSE (shown.isNoteOn (1, 45));
    f.viewport->removeFromDesktop();
}

TEST (Keyboard, ANewKeyboardShowsTheNotesAlreadySounding)
{
    KVMidiKeyboardState processor;
    play (processor, { juce::MidiMessage::noteOn (2, 70, (juce::uint8) 100) });
    // No update is called: the mirror has to pick up the sounding notes while it is being built,
    // without queueing them for the processor.
    KVKeyboardMirror mirror (processor);
    EXPECT_TRUE (mirror.getState().isNoteOn (2, 70));
    EXPECT_TRUE (nextBlockKeys (processor).empty());
}

TEST (Keyboard, KeyboardsComeAndGoWhileTheAudioThreadPlaysNotes)
{
    // The audio thread never reaches a keyboard: one built or taken apart
    // while notes play is never called half-made (the thread checker sees it).
    KVMidiKeyboardState processor;
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        for (int block = 0; ! stop; ++block)
        {
            // Each release matches the note begun two blocks earlier: block 0 starts note 30 on
            // channel 1, and block 2 ends note 30 on channel 1 + 4 % 4 = 1. The notes run from 30
            // to 89 and wrap, so the releases after a wrap aim at 28 and 29, and 88 and 89 stay
            // on.
            const int note = 30 + block % 60;
            play (processor, { juce::MidiMessage::noteOn (1 + block % 4, note, (juce::uint8) 100),
                               juce::MidiMessage::noteOff (1 + (block + 2) % 4, note - 2) });
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        KVKeyboardMirror mirror (processor);
        KeyboardFixture f (1 + i % 3, &mirror.getState());
        for (int look = 0; look < 5; ++look)
            mirror.update();
        f.useSkin (1 + (i + 1) % 3);
    }
    // The flag must be set before joining, or the loop would never end. Once the thread is gone
    // the processor stands still, so a new mirror can be compared with it note by note on all 16
    // channels.
    stop = true;
    audio.join();

    KVKeyboardMirror mirror (processor);
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 16; ++channel)
            EXPECT_EQ (mirror.getState().isNoteOn (channel, note), processor.isNoteOn (channel, note)) << channel << " " << note;
}
