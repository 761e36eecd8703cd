#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <set>
#include <vector>

/** The main page's on-screen keyboard, 24..107, drawn from the pictures of
    one of three skins, each key coloured by its role (key switches, playing
    range, strum-mode functions) and with its own tooltip. */
class KVMidiKeyboard : public juce::MidiKeyboardComponent, public juce::TooltipClient
{
public:
    enum KEY_TYPE { effectKeys, keySwitches, playRange, harmonicRange, capoRange,
                    strumSwitches, arpeggioKeys, chordKeys, patternKeys, numKeyTypes };

    /** Per key type, groups of one note or of a lowest and a highest note. */
    using KeyRanges = std::vector<std::vector<std::vector<int>>>;

    static constexpr int whiteKeyType_[12] = { 0, -1, 1, -1, 2, 0, -1, 4, -1, 5, -1, 2 };
    static constexpr int keyPosControlKeys_[12] = { 0, 11, 20, 35, 40, 60, 71, 80, 93, 100, 115, 120 };
    static constexpr int keyPosBlackKeys_[12] = { 0, 12, 20, 36, 40, 60, 72, 80, 94, 100, 116, 120 };
    static constexpr int firstKey = 24, lastKey = 107;

    KVMidiKeyboard (juce::MidiKeyboardState& state, const int* skin, const int* capoLogic, const KeyRanges* ranges);

    juce::Range<float> getKeyPosition (int note, float keyWidth) const override;
    bool isKeyType (int type, int note) const;
    int noteColour (int note) const;
    /** The picture a key shows and the frame row of it (0 rest, 1 pressed). */
    const juce::Image& pictureFor (int note, bool isWhite) const;
    int frameFor (int note, bool isDown) const;

    void skinChanged();
    int currentSkin() const { return skin != nullptr ? *skin : 1; }

    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour, juce::Colour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour) override;
    void drawNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isWhite);
    juce::String getWhiteNoteText (int note) override;

    void mouseMove (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    /** The key a point hovers, as note - 24; -1 outside the keys. */
    int hoveredKeyAt (juce::Point<float> p);

    juce::Array<juce::Array<juce::Image>> keyImages;   // [colour set][shape]
    juce::Array<juce::Image> blackImages;               // [colour set]
    int hoveredKey = -1;
    int displayMode = 0;
    const juce::String* tooltips = nullptr;            // 84 entries, index note - 24

private:
    const int* skin;
    const int* capoLogic;
    const KeyRanges* keyRanges;
};
