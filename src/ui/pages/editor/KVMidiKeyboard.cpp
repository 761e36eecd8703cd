/*
 * Paints the piano keys from skin pictures and finds the key under the mouse. The skin index, capo
 * logic and key ranges are read through pointers owned elsewhere, so they must outlive the
 * keyboard; after the skin index changes, skinChanged() has to run to reload the pictures and
 * resize. On a repaint the base class asks for key positions and calls the white and black draw
 * hooks, which meet in drawNote(): the key's role picks the picture and its pressed state the
 * frame. Mouse moves store the hovered key, which the tooltip lookup reads later.
 */
#include "ui/pages/editor/KVMidiKeyboard.h"

#include "ui/foundation/KVPictures.h"

namespace
{
bool isBlack (int note)
{
    const int p = note % 12;
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

struct SkinMetrics
{
    float blackWidth;   // proportion of the key width; 0: the pictures' own ratio
    int keyboardHeight;
};

// A black width of 0 makes skinChanged() take the ratio from the pictures; the height counts only
// when there is no valid white picture.
SkinMetrics metricsFor (int skin)
{
    switch (skin)
    {
        case 2: return { 0.0f, 99 };
        case 3: return { 0.5555556f, 98 };
        default: return { 0.65f, 102 };
    }
}
} // namespace

KVMidiKeyboard::KVMidiKeyboard (juce::MidiKeyboardState& state, const int* skinIndex, const int* logic,
                                const KeyRanges* ranges)
    : juce::MidiKeyboardComponent (state, horizontalKeyboard), skin (skinIndex), capoLogic (logic), keyRanges (ranges)
{
    setKeyWidth (20.0f);
    setScrollButtonsVisible (false);
    setAvailableRange (firstKey, lastKey);
    setLowestVisibleKey (firstKey);
    setColour (textLabelColourId, juce::Colours::black);
    setColour (whiteNoteColourId, juce::Colours::transparentBlack);
    for (int id : { (int) blackNoteColourId, (int) keySeparatorLineColourId, (int) mouseOverKeyOverlayColourId, (int) keyDownOverlayColourId,
                     (int) upDownButtonBackgroundColourId, (int) upDownButtonArrowColourId, (int) shadowColourId })
        setColour (id, juce::Colours::transparentWhite);
    // Comes last because it measures the keys with the key width set above.
    skinChanged();
}

// Positions lie on a fixed grid of 140 pixels per octave, seven white keys of 20, and do not scale
// with keyWidth. In the default skin note 61 is octave 5, p 1: it starts at 700 + 11 = 711 and is
// 13 wide at a proportion of 0.65.
juce::Range<float> KVMidiKeyboard::getKeyPosition (int note, float keyWidth) const
{
    const int octave = note / 12, p = note % 12;
    float start = 0.0f, width = 0.0f;
    switch (currentSkin())
    {
        case 3:
            start = (float) (140 * octave + keyPosBlackKeys_[p]);
            width = isBlack (note) ? 10.0f : 20.0f;
            break;
        case 2:
            if (isBlack (note))
            {
                // The key starts half a picture, rounded up, left of the right edge of the white
                // key before it: with a 20 pixel picture note 25 starts at 280 + 20 - 10 = 290.
                // White keys fall through to the common grid.
                const int pictureWidth = blackImages.size() > 0 ? blackImages[0].getWidth() : 20;
                start = getKeyPosition (note - 1, keyWidth).getStart() + keyWidth - (float) ((pictureWidth + 1) / 2);
                width = keyWidth * getBlackNoteWidthProportion();
                break;
            }
            [[fallthrough]];
        default:
            start = (float) (140 * octave + keyPosControlKeys_[p]);
            width = isBlack (note) ? keyWidth * getBlackNoteWidthProportion() : keyWidth;
            break;
    }
    return { start, juce::jmax (start, start + width) };
}

bool KVMidiKeyboard::isKeyType (int type, int note) const
{
    if (keyRanges == nullptr || type < 0 || type >= (int) keyRanges->size())
        return false;
    for (const auto& group : (*keyRanges)[(size_t) type])
    {
        // Only the lowest note of a capo group counts; the logic sets the span. From 40 it reaches
        // 50, or 58 when the capo logic is not 0.
        if (type == capoRange && ! group.empty())
        {
            const int a = group.front();
            if (note >= a && note <= a + ((capoLogic != nullptr && *capoLogic != 0) ? 18 : 10))
                return true;
            continue;
        }
        if (group.size() == 1 && group[0] == note)
            return true;
        if (group.size() == 2 && note >= group[0] && note <= group[1])
            return true;
    }
    return false;
}

// The result indexes the picture sets, and the first match wins: effect keys in every mode, then
// the strum functions in mode 3 or the key switches in the others. 5 is a plain key.
int KVMidiKeyboard::noteColour (int note) const
{
    if (isKeyType (effectKeys, note))
        return 3;
    if (displayMode == 3)
    {
        if (isKeyType (strumSwitches, note)) return 0;
        if (isKeyType (arpeggioKeys, note)) return 1;
        if (isKeyType (chordKeys, note)) return 2;
        if (isKeyType (patternKeys, note)) return 4;
        return 5;
    }
    if (isKeyType (keySwitches, note))
        return 0;
    switch (displayMode)
    {
        case 0: return isKeyType (playRange, note) ? 1 : 5;
        case 1: return isKeyType (harmonicRange, note) ? 1 : 5;
        case 2: return isKeyType (capoRange, note) ? 2 : 5;
        default: return 5;
    }
}

const juce::Image& KVMidiKeyboard::pictureFor (int note, bool isWhite) const
{
    static const juce::Image none;
    const int c = noteColour (note);
    if (! isWhite)
        return (unsigned) c < (unsigned) blackImages.size() ? blackImages.getReference (c) : none;
    // The unsigned casts turn a negative index, such as the -1 shape of a black note, into a huge
    // one, so a single comparison rejects both ends and the empty picture is returned.
    if ((unsigned) c >= (unsigned) keyImages.size())
        return none;
    const auto& set = keyImages.getReference (c);
    const int shape = currentSkin() == 2 ? 0 : whiteKeyType_[note % 12];
    return (unsigned) shape < (unsigned) set.size() ? set.getReference (shape) : none;
}

int KVMidiKeyboard::frameFor (int note, bool isDown) const
{
    // Plain keys have a single frame: pressed, they look the same.
    return isDown && noteColour (note) != 5 ? 1 : 0;
}

void KVMidiKeyboard::skinChanged()
{
    const int s = currentSkin();
    keyImages.clear();
    blackImages.clear();
    for (int set = 0; set < 6; ++set)
    {
        // Every white shape of a set shares one picture: the black keys drawn
        // over the white ones make the notches.
        const auto white = KVPictures::get ("key" + juce::String (s) + "White" + juce::String (set));
        juce::Array<juce::Image> shapes;
        for (int shape = 0; shape < (s == 2 ? 1 : 6); ++shape)
            shapes.add (white);
        keyImages.add (shapes);
        blackImages.add (KVPictures::get ("key" + juce::String (s) + "Black" + juce::String (set)));
    }
    // Set 0 supplies the proportions and frame size for the whole skin.
    const auto& white = keyImages.getReference (0).getReference (0);
    const auto& black = blackImages.getReference (0);
    const auto metrics = metricsFor (s);
    if (white.isValid() && black.isValid())
    {
        setBlackNoteLengthProportion ((float) black.getHeight() / (float) white.getHeight());
        setBlackNoteWidthProportion (metrics.blackWidth > 0.0f ? metrics.blackWidth
                                                               : (float) black.getWidth() / (float) white.getWidth());
    }
    const float left = getKeyPosition (firstKey, getKeyWidth()).getStart();
    const float right = getKeyPosition (lastKey, getKeyWidth()).getEnd();
    // The white picture stacks the rest frame over the pressed one, so the keyboard is half as
    // high. Keys 24..107 run from 280 to 1260, which makes it 980 wide.
    setSize ((int) (right - left), white.isValid() ? white.getHeight() / 2 : metrics.keyboardHeight);
    repaint();
}

void KVMidiKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour, juce::Colour)
{
    drawNote (note, g, area, isDown, true);
}

void KVMidiKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour)
{
    drawNote (note, g, area, isDown, false);
}

void KVMidiKeyboard::drawNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite)
{
    const auto& picture = pictureFor (note, isWhite);
    if (! picture.isValid())
        return;
    const auto& reference = isWhite ? keyImages.getReference (0).getReference (0) : blackImages.getReference (0);
    const int fw = reference.getWidth();
    const int fh = reference.getHeight() / 2;
    const int sourceY = frameFor (note, isDown) * fh;
    // A picture without this frame is left undrawn rather than read past its lower edge.
    if (sourceY + fh > picture.getHeight())
        return;
    int x = 0, y = (int) area.getY();
    if (currentSkin() == 3)
        x = (int) area.getX();
    else
    {
        // The picture keeps its own width and is centred on the key area, which may be narrower or
        // wider.
        x = (int) (area.getX() + (area.getWidth() - (float) fw) / 2.0f);
        if (currentSkin() == 2 && isWhite)
            y += 2;
    }
    g.drawImage (picture, x, y, fw, fh, 0, sourceY, fw, fh);
}

juce::String KVMidiKeyboard::getWhiteNoteText (int note)
{
    // Only the C keys get a number: note 24 gives 0, note 60 gives 3.
    return note % 12 == 0 ? juce::String (note / 12 - 2) : juce::String();
}

// The point is first shifted from component pixels to the grid of getKeyPosition(), where the
// first key starts at 280: unscrolled, x = 5 becomes 285 and hits note 24, result 0.
int KVMidiKeyboard::hoveredKeyAt (juce::Point<float> p)
{
    if (! getLocalBounds().toFloat().contains (p))
        return -1;
    // Black keys lie over the white ones: they are found first where they reach.
    const float x = p.x + getKeyPosition (firstKey, getKeyWidth()).getStart() - getKeyStartPosition (firstKey);
    const bool inBlackRow = p.y < getBlackNoteLengthProportion() * (float) getHeight();
    for (const bool black : { true, false })
    {
        if (black && ! inBlackRow)
            continue;
        for (int note = firstKey; note <= lastKey; ++note)
            if (juce::MidiMessage::isMidiNoteBlack (note) == black && getKeyPosition (note, getKeyWidth()).contains (x))
                return note - firstKey;
    }
    return -1;
}

void KVMidiKeyboard::mouseMove (const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseMove (e);
    hoveredKey = hoveredKeyAt (e.position);
}

juce::String KVMidiKeyboard::getTooltip()
{
    return hoveredKey >= 0 && tooltips != nullptr ? tooltips[hoveredKey] : juce::String();
}
