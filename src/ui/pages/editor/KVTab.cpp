/*
 * Draws the tablature of the player's current track and lets a click choose a beat. The horizontal
 * places come from the x stored in the measures and beats, the vertical ones are fixed pixels
 * around six staff lines. A click only posts a jump message; the cursor moves when followPlayer()
 * sees a new position in the player, repaints the old and new strips and scrolls the view.
 * Painting goes measure by measure, and the last beat drawn is handed on so that slurs and slides
 * can cross a barline. Drawing and clicks both stop while the player has another track.
 */
#include "ui/pages/editor/KVTab.h"

#include "plugin/KVPluginController.h"
#include "plugin/LocalPluginController.h"
#include "tab/KVTabPlayerV1.h"
#include "ui/foundation/KVFontInfo.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

namespace
{
const juce::Colour lineGrey (0xff787878);
const juce::Colour maskColour (0xe6deded0);
const juce::Colour cursorColour (0xccfae6ba);

// String 1 is the top line at 43 and string 6 the bottom one at 93, which is why the barlines
// start at 43 and are 50 high.
int lineY (int string) { return 33 + 10 * string; }

// Only the first voice is shown. The static empty list lets a beat without voices return a valid
// reference.
const std::vector<KVTabNote>& notesOf (const KVTabBeat& b)
{
    static const std::vector<KVTabNote> none;
    return b.voices.empty() ? none : b.voices[0].notes;
}

int valueOf (const KVTabBeat& b) { return b.voices.empty() ? 0 : b.voices[0].duration.value; }

void line (juce::Graphics& g, int x, int y, int w, int h) { g.fillRect (x, y, w, h); }

void centred (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h)
{
    g.drawText (text, juce::Rectangle<float> (x, y, w, h), juce::Justification::centred, false);
}

// Counts the beams of a note value; values other than 16, 32 and 64 give 1.
int beamCount (int value)
{
    switch (value)
    {
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return 1;
    }
}

// A range of beats in a measure: a qualifying beat starts it, the following
// beats keep it while they qualify or carry a tie.
template <typename Qualifies, typename Draw>
void forEachRange (const KVTabMeasure& m, Qualifies qualifies, Draw draw)
{
    const int n = (int) m.beats.size();
    for (int a = 0; a < n;)
    {
        if (! qualifies (m.beats[(size_t) a]))
        {
            ++a;
            continue;
        }
        // With beats muted, tied, muted, plain the range is 0..2, and draw gets the x of beats 0
        // and 2 and true. A tie cannot start a range, and a range of one beat passes false.
        int z = a;
        while (z + 1 < n && (qualifies (m.beats[(size_t) z + 1]) || m.beats[(size_t) z + 1].hasTie != 0))
            ++z;
        draw (m.beats[(size_t) a].x, m.beats[(size_t) z].x, z > a);
        a = z + 1;
    }
}
} // namespace

KVTab::KVTab (KVTabPlayer* player, juce::Viewport* view, KVPluginController* ctrl)
    : tabPlayer (player), viewport (view), controller (ctrl),
      tabFont (KVLookAndFeelV1::tabFontInfo_.getFont()),
      textFont (KVFontInfo ("Helvetica", "Regular", 12.0f).getFont())
{
    eighthFeelImage = KVPictures::get ("tabEighthFeel");
    sixteenthFeelImage = KVPictures::get ("tabSixteenthFeel");
    setOpaque (false);
}

// Defined here although it is defaulted, as the class declares it without a body.
KVTab::~KVTab() = default;

KVTabTrack* KVTab::currentTrackOf (const KVTabPlayer& player)
{
    auto* song = player.song;
    // A refused track stays chosen but shows no score: it is not what would play.
    if (song == nullptr || player.refusesCurrentTrack() || player.currentTrackIndex < 0
        || player.currentTrackIndex >= (int) song->tracks.size())
        return nullptr;
    // Points into the song's own track list, so it is good only while that list stays as it is.
    return &song->tracks[(size_t) player.currentTrackIndex];
}

// A position that is still pending, or a player that has not played a measure yet, shows the place
// chosen to start from; otherwise it is the measure played last. The index is not checked against
// the track here, which cursorBeatOf() does.
int KVTab::cursorMeasureOf (const KVTabPlayer& player)
{
    if (currentTrackOf (player) == nullptr)
        return -1;
    const bool pending = player.positionPending || player.lastMeasure < 0;
    return pending ? player.measureIndex : player.lastMeasure;
}

KVTabBeat* KVTab::cursorBeatOf (const KVTabPlayer& player)
{
    auto* t = currentTrackOf (player);
    if (t == nullptr)
        return nullptr;
    // Must be the same test as in cursorMeasureOf(), or the measure and the beat would come from
    // different positions.
    const bool pending = player.positionPending || player.lastMeasure < 0;
    const int m = cursorMeasureOf (player);
    const int b = pending ? player.beatIndex : player.lastBeatIndex;
    if (m < 0 || m >= (int) t->measures.size())
        return nullptr;
    auto& beats = t->measures[(size_t) m].beats;
    return b >= 0 && b < (int) beats.size() ? &beats[(size_t) b] : nullptr;
}

// Compares addresses: the layout and clicks belong to one particular track object, so another
// track, or a refused one, stops both.
bool KVTab::showsCurrentTrack() const
{
    return tabPlayer != nullptr && track != nullptr && track == currentTrackOf (*tabPlayer);
}

int KVTab::stringCount() const
{
    return track != nullptr && ! track->strings.empty() ? (int) track->strings.size() : 6;
}

// Only x counts, so a click at any height works. The reach is inclusive on both sides, and where
// two beats overlap the earlier one wins.
std::pair<int, int> KVTab::findBeatAt (const KVTabTrack& t, int x)
{
    for (int m = 0; m < (int) t.measures.size(); ++m)
    {
        const auto& beats = t.measures[(size_t) m].beats;
        for (int b = 0; b < (int) beats.size(); ++b)
            if (beats[(size_t) b].x - clickReach <= x && x <= beats[(size_t) b].x + clickReach)
                return { m, b };
    }
    return { -1, -1 };
}

void KVTab::mouseDown (const juce::MouseEvent& e)
{
    if (! showsCurrentTrack() || controller == nullptr)
        return;
    const auto [measure, beat] = findBeatAt (*track, e.getPosition().x);
    if (measure < 0)
        return;
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::TabJump;
    msg.ext.measureIndex = measure;
    msg.ext.beatIndex = beat;
    controller->postCtrlMsg (msg);
}

void KVTab::repaintStrip (const KVTabBeat* beat)
{
    // The strip has the full height because marks above and below the staff are redrawn with it.
    // It must stay at least as wide as the 15 pixel cursor box that drawBeat() paints from x - 7,
    // or traces of the old cursor would remain.
    if (beat != nullptr)
        repaint (juce::Rectangle<int> (beat->x - cursorHalfWidth, 0, 2 * cursorHalfWidth + 1, getHeight())
                     .getIntersection (getLocalBounds()));
}

void KVTab::followPlayer()
{
    if (! showsCurrentTrack())
        return;
    auto* beat = cursorBeatOf (*tabPlayer);
    if (beat == cursorBeat)
        return;
    // The old strip is marked before the pointer changes and the new one after it, so both places
    // get redrawn. cursorBeat is read here, so it must not outlast the beats it points to.
    repaintStrip (cursorBeat);
    cursorBeat = beat;
    repaintStrip (cursorBeat);
    if (viewport != nullptr && cursorBeat != nullptr)
    {
        const int target = KGLocalPluginController::scrollTargetFor (cursorBeat->x, viewport->getViewWidth(),
                                                                     viewport->getViewPositionX(), getWidth());
        // A negative target means the view stays where it is.
        if (target >= 0)
            viewport->setViewPosition (target, viewport->getViewPositionY());
    }
}

//==============================================================================
void KVTab::paint (juce::Graphics& g)
{
    if (! showsCurrentTrack() || track->measures.empty())
        return;

    g.setColour (lineGrey);
    const int x0 = track->measures.front().x;
    const int w = track->layoutWidth - 8 - x0;
    // Six lines are drawn whatever the track's string count, matching the limit of 1..6 put on the
    // notes.
    if (w > 0)
        for (int s = 1; s <= 6; ++s)
            line (g, x0, lineY (s), w, 1);

    // Lives across the measures, so the first beat of one can be joined to the last beat of the
    // one before.
    const KVTabBeat* previous = nullptr;
    for (int i = 0; i < (int) track->measures.size(); ++i)
        drawMeasure (g, i, previous);

    const int W = track->layoutWidth;
    g.setColour (lineGrey);
    // The closing barline: one thin line and a thick one made of two neighbouring lines.
    line (g, W - 12, 43, 1, 50);
    line (g, W - 10, 43, 1, 50);
    line (g, W - 9, 43, 1, 50);

    drawTripletFeel (g);
}

void KVTab::drawMeasure (juce::Graphics& g, int i, const KVTabBeat*& previous)
{
    const auto& m = track->measures[(size_t) i];
    const auto& h = m.header;
    const int x = m.x;

    const auto marker = KVTabSong::shownText (h.marker);
    if (marker.isNotEmpty())
    {
        g.setColour (juce::Colours::red);
        juce::Path triangle;
        triangle.addTriangle ((float) x, 4.0f, (float) x + 4.0f, 7.0f, (float) x, 10.0f);
        g.fillPath (triangle);
        if (KVTabMarks::isPlainText (marker))
        {
            g.setFont (textFont.withHeight (8.5f));
            g.drawText (marker, juce::Rectangle<float> ((float) x + 6.0f, 0.0f, 200.0f, 12.0f),
                        juce::Justification::left, false);
        }
        // A marked measure gets a second line just before its barline; the first measure has
        // nothing to its left.
        if (i > 0)
        {
            g.setColour (lineGrey);
            line (g, x - 2, 43, 1, 50);
        }
    }

    g.setFont (textFont.withHeight (9.0f));
    if (h.repeatAlternative != 0)
        drawEndings (g, i, x);

    g.setColour (juce::Colours::red);
    centred (g, juce::String (h.number), (float) x - 12.0f, 32.0f, 24.0f, 12.0f);
    g.setColour (lineGrey);
    line (g, x, 43, 1, 50);
    // k is the room taken right of the barline. At x = 100 an opening repeat has lines at 100, 101
    // and 103, then dots from 105, and leaves k at 8; a plain first measure leaves it at 3.
    int k = 0;
    if (i == 0 || h.repeatOpen)
    {
        line (g, x + 1, 43, 1, 50);
        line (g, x + 3, 43, 1, 50);
        k = 3;
    }

    g.setColour (juce::Colours::black);
    if (h.repeatOpen)
    {
        g.setFont (tabFont.withHeight (50.0f));
        // The glyph is drawn twice, 10 pixels or one string apart, to make the two dots.
        for (int y : { 31, 41 })
            g.drawText ("s", juce::Rectangle<float> ((float) (x + k + 2), (float) y, 50.0f, 50.0f),
                        juce::Justification::centredLeft, false);
        k += 5;
    }

    if (h.repeatClose > 0)
        drawRepeatClose (g, i);

    // The test for the first measure must come first, since the others read the measure before.
    const bool signatureChanged = i == 0
        || h.timeSignature.numerator != track->measures[(size_t) i - 1].header.timeSignature.numerator
        || h.timeSignature.denominator.value != track->measures[(size_t) i - 1].header.timeSignature.denominator.value;
    if (signatureChanged)
    {
        // After repeat dots the signature stands clear of them, still before the first beat.
        const int s = x + k + (h.repeatOpen ? 6 : 0);
        g.setFont (tabFont.withHeight (30.0f));
        g.drawText (juce::String (h.timeSignature.numerator), juce::Rectangle<float> ((float) s, 51.0f, 30.0f, 15.0f),
                    juce::Justification::centredBottom, false);
        g.drawText (juce::String (h.timeSignature.denominator.value),
                    juce::Rectangle<float> ((float) s, 70.0f, 30.0f, 15.0f), juce::Justification::centredBottom, false);
    }

    // previous moves on only after the beat is drawn, so drawBeat() sees the beat before it and
    // not the beat itself.
    for (const auto& beat : m.beats)
    {
        drawBeat (g, beat, previous);
        previous = &beat;
    }

    drawRanges (g, m);
    drawVibratoLines (g, m);
    drawBeams (g, m);
    drawTuplets (g, m);
}

void KVTab::drawEndings (juce::Graphics& g, int i, int x)
{
    g.setColour (juce::Colours::black);
    line (g, x, 11, 1, 9);
    // The bracket stops 3 pixels short of the next measure, or just before the closing barline
    // when there is none.
    const bool last = i + 1 >= (int) track->measures.size();
    const int e = last ? track->layoutWidth - 13 : track->measures[(size_t) i + 1].x - 3;
    if (e > x)
        line (g, x, 11, e - x, 1);
    // Bit b stands for ending b + 1, and n counts only the bits that are set, so the numbers stay
    // close together: a mask of 5 writes "1." at x - 2 and "3." at x + 6.
    int n = 0;
    for (int b = 0; b < 8; ++b)
        if ((track->measures[(size_t) i].header.repeatAlternative >> b) & 1)
            centred (g, juce::String (b + 1) + ".", (float) (x - 2 + 8 * n++), 9.0f, 14.0f, 14.0f);
}

void KVTab::drawRepeatClose (juce::Graphics& g, int i)
{
    const bool last = i + 1 >= (int) track->measures.size();
    // In the last measure r is chosen so that r - 1 and r - 3 fall on the closing lines drawn by
    // paint(), at 10 and 12 pixels from the layout's end.
    const int r = last ? track->layoutWidth - 9 : track->measures[(size_t) i + 1].x;
    g.setColour (lineGrey);
    line (g, r - 1, 43, 1, 50);
    line (g, r - 3, 43, 1, 50);
    g.setColour (juce::Colours::black);
    g.setFont (tabFont.withHeight (50.0f));
    for (int y : { 31, 41 })
        g.drawText ("s", juce::Rectangle<float> ((float) (r - 11), (float) y, 50.0f, 50.0f),
                    juce::Justification::centredLeft, false);
    g.setFont (textFont.withHeight (12.0f));
    const int count = track->measures[(size_t) i].header.repeatClose;
    // The number of passes is written from 2 up; a count of 1 shows only the dots.
    if (count >= 2)
        centred (g, juce::String (count) + "x", (float) (r - 12), 18.0f, 24.0f, 12.0f);
}

void KVTab::drawRanges (juce::Graphics& g, const KVTabMeasure& m)
{
    g.setFont (textFont.withHeight (8.5f));
    g.setColour (juce::Colours::black);
    // Builds a drawing function for one label. The inner function copies the label, because it
    // outlives the call that made it, and refers to g, which lasts through the whole method.
    auto drawRange = [&g] (const juce::String& label)
    {
        return [&g, label] (int xa, int xz, bool longer)
        {
            centred (g, label, (float) xa - 24.0f, 22.0f, 48.0f, 12.0f);
            if (! longer)
                return;
            // The dashes start 13 pixels right of the beat to clear the label, and the small
            // upright closes the range at its last beat.
            const juce::Line<float> dashed ((float) xa + 13.0f, 28.0f, (float) xz, 28.0f);
            if (dashed.getLength() >= 0.1f)
            {
                const float pattern[] = { 5.0f, 3.0f };
                g.drawDashedLine (dashed, pattern, 2, 0.25f);
            }
            line (g, xz, 25, 1, 7);
        };
    };
    // A tied beat carries the range on even without the effect of its own. The three kinds share
    // one row above the staff.
    forEachRange (m, [] (const KVTabBeat& b) { return b.hasPalmMute; }, drawRange ("PM"));
    forEachRange (m, [] (const KVTabBeat& b) { return b.hasHarmonic && b.harmonicType == 0; }, drawRange ("NH"));
    forEachRange (m, [] (const KVTabBeat& b) { return b.hasHarmonic && b.harmonicType != 0; }, drawRange ("AH"));
}

void KVTab::drawVibratoLines (juce::Graphics& g, const KVTabMeasure& m)
{
    g.setFont (tabFont.withHeight (20.0f));
    g.setColour (juce::Colours::black);
    auto wave = [&g] (const juce::String& glyph)
    {
        return [&g, glyph] (int xa, int xz, bool longer)
        {
            // The 48 pixel boxes put the glyph centres at xa, xa + 5 and xa + 10, so even a single
            // beat gets a short wave.
            for (int dx : { 24, 19, 14 })
                centred (g, glyph, (float) (xa - dx), 9.0f, 48.0f, 12.0f);
            const int d = xz - xa;
            // Continues the wave in steps of 5 from xa + 15. For d = 40 there are 7 more glyphs,
            // the last centred at xa + 45, just past the final beat.
            if (longer && d >= 10)
                for (int j = 0; j < juce::jmax (d / 5, 2) - 1; ++j)
                    centred (g, glyph, (float) (xa - 9 + 5 * j), 9.0f, 48.0f, 12.0f);
        };
    };
    forEachRange (m, [] (const KVTabBeat& b) { return b.hasVibrato; }, wave ("m"));
    forEachRange (m, [] (const KVTabBeat& b) { return b.effect.beatVibrato; }, wave ("n"));
}

void KVTab::drawBeams (juce::Graphics& g, const KVTabMeasure& m)
{
    g.setColour (juce::Colours::black);
    const int S = stringCount();
    const int count = (int) m.beats.size();
    for (int gi = 0; gi < (int) m.beams.size(); ++gi)
    {
        const auto& group = m.beams[(size_t) gi];
        if (group.first < 0 || group.last < group.first || group.last >= count)
            continue;   // a damaged group is left out rather than read past the beats
        const auto& first = m.beats[(size_t) group.first];
        const auto& last = m.beats[(size_t) group.last];
        const int xf = first.x, xl = last.x;
        // A larger value is a shorter note, so the minimum of a pair gives the beams both notes
        // share: 8 and 16 share one, and the 16 gets its second as a stub. A group of more than
        // two beats has one full beam.
        const int v = group.last - group.first > 1 ? 8 : juce::jmin (valueOf (first), valueOf (last));
        const int n = beamCount (v);
        for (int j = 0; j < n; ++j)
        {
            line (g, xf, 119 - 3 * j, xl + 1 - xf, 1);
            line (g, xf, 120 - 3 * j, xl + 1 - xf, 1);
        }
        auto stubs = [&] (const KVTabBeat& beat, int x)
        {
            const int value = valueOf (beat);
            // Stubs are only for beats that name this group as their own and need more than one
            // beam.
            if (beat.beamIndex != gi || (value != 16 && value != 32 && value != 64))
                return;
            // Levels count from 1 and n of them are already drawn in full. With six strings level
            // 2 lies at 116 and 117, the same rows as a second full beam.
            for (int level = beamCount (value); level > n; --level)
            {
                line (g, x, 10 * S + 62 - 3 * level, 6, 1);
                line (g, x, 10 * S + 63 - 3 * level, 6, 1);
            }
        };
        stubs (first, xf);
        // A stub is 6 wide, so starting at xl - 5 it ends on the last stem and points back into
        // the group.
        stubs (last, xl - 5);
    }
}

void KVTab::drawTuplets (juce::Graphics& g, const KVTabMeasure& m)
{
    const int S = stringCount();
    const int count = (int) m.beats.size();
    for (const auto& group : m.tupletGroups)
    {
        if (group.first < 0 || group.last < group.first || group.last >= count)
            continue;
        const auto& first = m.beats[(size_t) group.first];
        const int xf = first.x, xl = m.beats[(size_t) group.last].x;
        // The number comes from the first beat of the group, or is 3 if that beat has no voice.
        const int e = first.voices.empty() ? 3 : first.voices[0].duration.enters;
        const int y1 = 10 * S + 68;
        g.setColour (juce::Colours::black);
        // With six strings y1 is 128, so the end ticks run from 123 down to the bracket; with
        // fewer strings y1 can drop to 123 or above, and the ticks are left out.
        if (y1 > 123)
        {
            line (g, xf, 123, 1, y1 - 123);
            line (g, xl, 123, 1, y1 - 123);
        }
        line (g, xf, 128, xl + 1 - xf, 1);
        const int mid = (xf + xl) / 2;
        // The mask cuts a gap into the bracket behind the number, twice as wide for two digits.
        const int w = e > 9 ? 16 : 8;
        g.setColour (maskColour);
        g.fillRect (mid - w / 2, 10 * S + 62, w, 12);
        g.setColour (juce::Colours::black);
        g.setFont (textFont.withHeight (12.0f));
        centred (g, juce::String (e), (float) (mid - 12), 122.0f, 24.0f, 12.0f);
    }
}

void KVTab::drawTripletFeel (juce::Graphics& g)
{
    int previousFeel = 0;
    for (const auto& m : track->measures)
    {
        const int feel = m.header.tripletFeel;
        // The sign appears only where the feel changes. Feels 1, 1, 0, 1 show it on the first and
        // fourth measures, since the plain measure resets the comparison.
        if (feel != 0 && feel != previousFeel)
        {
            const auto& image = feel == 1 ? eighthFeelImage : sixteenthFeelImage;
            if (image.isValid())
                g.drawImageAt (image, m.x, 17);
        }
        previousFeel = feel;
    }
}

//==============================================================================
void KVTab::drawBeat (juce::Graphics& g, const KVTabBeat& beat, const KVTabBeat* previous)
{
    const int x = beat.x;
    // The cursor goes first, so that the numbers and stems of the beat lie on top of it.
    if (&beat == cursorBeat)
    {
        g.setColour (cursorColour);
        g.fillRect (x - 7, 37, 15, 62);
        g.setColour (juce::Colours::black);
        g.drawRect (x - 7, 37, 15, 62, 1);
    }

    g.setColour (juce::Colours::black);
    const int direction = beat.effect.strokeDirection;
    if (direction != 0)
    {
        line (g, x + 8, 45, 1, 47);
        // Direction 2 puts the arrowhead at the upper end of the line, any other non-zero
        // direction at the lower end.
        const float tipY = direction == 2 ? 45.0f : 92.0f;
        const float backY = direction == 2 ? 48.0f : 89.0f;
        g.drawLine ((float) x + 9.0f, tipY, (float) x + 6.0f, backY, 1.0f);
        g.drawLine ((float) x + 8.0f, tipY, (float) x + 11.0f, backY, 1.0f);
    }

    const auto& notes = notesOf (beat);
    // A beat without notes ends here: it gets neither beat marks nor a connection to the beat
    // before.
    if (notes.empty())
    {
        drawRest (g, beat, x);
        return;
    }

    // Finds the largest string number, which is the lowest on the page, for the stem to start at:
    // strings 2 and 5 give 5, at height 83. The limit keeps a damaged string number on the staff.
    int lowest = 1;
    for (const auto& n : notes)
        lowest = juce::jmax (lowest, n.string);
    lowest = juce::jmin (lowest, 6);

    // The stem comes before the notes, whose masks then clear it from behind the fret numbers.
    drawRhythm (g, beat, x, lowest);
    for (const auto& n : notes)
        if (n.string >= 1 && n.string <= 6)
            drawNote (g, n, x);
    drawBeatMarks (g, beat, x);
    if (previous != nullptr && ! notesOf (*previous).empty())
        drawConnection (g, *previous, beat);
    g.setColour (juce::Colours::black);
}

void KVTab::drawRest (juce::Graphics& g, const KVTabBeat& beat, int x)
{
    const int value = valueOf (beat);
    juce::Point<int> dot (x, 0);
    if (value == 1 || value == 2)
    {
        // The block for value 1 hangs from the second line at 53; the one for value 2 sits on the
        // third line at 63.
        g.fillRect (x - 5, value == 1 ? 53 : 59, 9, 5);
        dot = { x + 5, value == 1 ? 56 : 62 };
    }
    else if (const auto glyph = KVTabMarks::restGlyph (value); glyph.isNotEmpty())
    {
        g.setFont (tabFont.withHeight (26.0f));
        centred (g, glyph, (float) x - 13.0f, value == 4 ? 35.0f : 32.0f, 26.0f, 26.0f);
        // Each glyph has its own place for the dot, given relative to the beat.
        static const std::pair<int, juce::Point<int>> dots[] = { { 4, { 3, 68 } }, { 8, { 2, 63 } }, { 16, { 3, 69 } },
                                                                 { 32, { 4, 75 } }, { 64, { 5, 81 } } };
        for (const auto& [v, p] : dots)
            if (v == value)
                dot = { x + p.x, p.y };
    }
    if (! beat.voices.empty() && beat.voices[0].duration.dotted)
        g.fillRect (dot.x, dot.y, 2, 2);
}

void KVTab::drawRhythm (juce::Graphics& g, const KVTabBeat& beat, int x, int lowest)
{
    const int value = valueOf (beat);
    const int f = value == 16 ? 2 : value == 32 ? 3 : value == 64 ? 4 : 1;
    // Values from 4 up have a full stem from the lowest note to 120, a value of 2 only a short one
    // below the staff, and 1 or a missing voice none.
    if (value >= 4)
    {
        const int top = lineY (lowest);
        if (top < 120)
            line (g, x, top, 1, 120 - top);
        // Flags are for beats joined on neither side. They use the rows of drawBeams(), so single
        // and beamed notes line up.
        if (! beat.beamedFromLeft && ! beat.beamedToRight && value >= 8)
            for (int j = 0; j < f; ++j)
            {
                line (g, x, 119 - 3 * j, 6, 1);
                line (g, x, 120 - 3 * j, 6, 1);
            }
    }
    else if (value == 2)
    {
        const int end = 10 * stringCount() + 60;
        if (end > 112)
            line (g, x, 112, 1, end - 112);
    }
    // The dot sits above the topmost flag: at 116 for one flag, at 107 for four.
    if (! beat.voices.empty() && beat.voices[0].duration.dotted)
        g.fillRect (x + 4, 119 - 3 * f, 2, 2);
}

void KVTab::drawNote (juce::Graphics& g, const KVTabNote& n, int x)
{
    const int L = lineY (n.string);
    const auto& e = n.effect;
    const auto colour = KVTabMarks::fretColour (n.velocity);
    // A tied note repeats no number; it gets the arc further down, while its other effects are
    // still drawn.
    if (! n.tied)
    {
        g.setFont (textFont.withHeight (12.0f));
        // The mask hides the string line behind the number: 8 wide for one digit or a dead note,
        // 13 for two digits, and 6 more for the brackets of a ghost note, so "(12)" gets 19.
        int w = (n.value <= 9 || e.deadNote) ? 8 : 13;
        if (e.ghostNote)
            w += 6;
        g.setColour (maskColour);
        g.fillRect (x - w / 2, L - 5, w, 10);
        const juce::String fret (n.value);
        const auto text = e.deadNote ? (e.ghostNote ? "(x)" : "x") : e.ghostNote ? "(" + fret + ")" : fret;
        g.setColour (colour);
        centred (g, text, (float) x - 12.0f, (float) L - 6.0f, 24.0f, 12.0f);

        if (e.trill)
        {
            // The trill's second fret stands in brackets centred 15 pixels right of the note, with
            // its own mask.
            const int tw = e.trillFret > 9 ? 19 : 14;
            g.setColour (maskColour);
            g.fillRect (x - tw / 2 + 15, L - 5, tw, 10);
            g.setColour (colour);
            centred (g, "(" + juce::String (e.trillFret) + ")", (float) x + 3.0f, (float) L - 6.0f, 24.0f, 12.0f);
        }
        if (e.grace)
        {
            // The grace note is smaller and centred 9 pixels left of the note; a dead one is a
            // single "x", so its fret does not widen the mask.
            const int gw = (e.graceFret > 9 && ! e.graceDead) ? 9 : 6;
            g.setColour (maskColour);
            g.fillRect (x - gw / 2 - 9, L - 6, gw, 10);
            g.setFont (textFont.withHeight (9.0f));
            g.setColour (colour);
            centred (g, e.graceDead ? "x" : juce::String (e.graceFret), (float) x - 21.0f, (float) L - 6.0f, 24.0f, 12.0f);
        }
    }

    g.setColour (juce::Colours::black);
    if (e.bend)
    {
        g.setFont (tabFont.withHeight (12.0f));
        centred (g, KVTabMarks::bendGlyph (e.bendType), (float) x + 5.0f, (float) L - 12.0f, 12.0f, 12.0f);
        drawMarks (g, KVTabMarks::bendAmount (e.bendValue, x, L));
    }

    if (e.slide)
    {
        const float fx = (float) x, fl = (float) L;
        // Types 2 and 3 leave the note downwards or upwards, 4 and 5 arrive from below or above.
        // Types 0 and 1 need the following note, so drawConnection() draws them.
        switch (e.slideType)
        {
            case 2: g.drawLine (fx + 4, fl - 3, fx + 12, fl + 4, 1.0f); break;
            case 3: g.drawLine (fx + 4, fl + 4, fx + 12, fl - 3, 1.0f); break;
            case 4: g.drawLine (fx - 12, fl + 4, fx - 4, fl - 3, 1.0f); break;
            case 5: g.drawLine (fx - 12, fl - 3, fx - 4, fl + 4, 1.0f); break;
            default: break;
        }
    }

    if (e.letRing)
    {
        g.setColour (lineGrey);
        g.fillRect (x + 4, L + 2, 2, 2);
        g.fillRect (x + 7, L + 2, 2, 2);
        g.setColour (juce::Colours::black);
    }

    // The origin of a tie comes from the file: one outside the track draws no arc.
    if (n.tied && n.tiedMeasure >= 0 && n.tiedMeasure < (int) track->measures.size())
    {
        const auto& beats = track->measures[(size_t) n.tiedMeasure].beats;
        if (n.tiedBeat >= 0 && n.tiedBeat < (int) beats.size())
        {
            const float ox = (float) beats[(size_t) n.tiedBeat].x;
            juce::Path arc;
            // Angles run clockwise from the top, so half pi to one and a half pi is the lower half
            // of the ellipse. From 100 to 140 its centre is 120 and its radius 20, and the arc
            // hangs under the string.
            arc.addCentredArc (ox + ((float) x - ox) * 0.5f, (float) L + 5.0f, ((float) x - ox) / 2.0f, 4.0f, 0.0f,
                               juce::MathConstants<float>::halfPi, 1.5f * juce::MathConstants<float>::pi, true);
            g.strokePath (arc, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
    }
}

void KVTab::drawMarks (juce::Graphics& g, const std::vector<KVTabMarks::Mark>& marks)
{
    for (const auto& m : marks)
    {
        g.setFont (m.face == KVTabMarks::Face::tab12 ? tabFont.withHeight (12.0f) : textFont.withHeight (9.0f));
        g.drawText (m.text, m.box, juce::Justification::centred, false);
    }
}

void KVTab::drawBeatMarks (juce::Graphics& g, const KVTabBeat& beat, int x)
{
    g.setColour (juce::Colours::black);
    if (beat.hasTremoloPicking)
    {
        const int v = beat.tremoloPickingDuration.value;
        // Other durations have no glyph here, and nothing is drawn for them.
        const juce::String glyph = v == 8 ? "p" : v == 16 ? "q" : v == 32 ? "r" : "";
        if (glyph.isNotEmpty())
        {
            // On the stem under the staff, where they hide no fret number.
            g.setFont (tabFont.withHeight (30.0f));
            g.drawText (glyph, juce::Rectangle<float> ((float) x - 15.0f, (float) lineY (6) + 3.0f, 30.0f, 30.0f),
                        juce::Justification::centredTop, false);
        }
    }

    g.setFont (textFont.withHeight (12.0f));
    // These three share one spot above the staff, so only the first that applies is shown.
    if (beat.hasStaccato)
        g.fillRect (x - 1, 36, 2, 2);
    else if (beat.hasAccent)
        centred (g, ">", (float) x - 12.0f, 30.0f, 24.0f, 12.0f);
    else if (beat.effect.fadeIn)
        centred (g, "<", (float) x - 12.0f, 30.0f, 24.0f, 12.0f);

    if (beat.effect.tremoloBar)
    {
        const int type = beat.effect.tremoloBarType;
        g.setFont (tabFont.withHeight (10.0f));
        centred (g, KVTabMarks::whammyGlyph (type), (float) (type == 9 ? x - 28 : x - 27), 27.0f, 48.0f, 12.0f);
        drawMarks (g, KVTabMarks::whammyAmount (beat.effect.tremoloBarValue, x));
    }

    g.setFont (textFont.withHeight (8.5f));
    const auto chordName = KVTabMarks::shownText (beat.effect.chord.name);
    if (chordName.isNotEmpty())
        centred (g, chordName, (float) x - 24.0f, 7.0f, 48.0f, 12.0f);
    const auto text = KVTabMarks::shownText (beat.text);
    if (text.isNotEmpty())
        g.drawText (text, juce::Rectangle<float> ((float) x, 0.0f, 200.0f, 12.0f), juce::Justification::left, false);

    juce::String label;
    // The labels share one row, and the first match wins. A slide of type 0 or 1 leaves the label
    // empty and still keeps the later ones out; drawConnection() writes its label between the
    // beats.
    if (beat.hasSlide)
        label = (beat.slideType == 2 || beat.slideType == 3) ? "SO" : (beat.slideType == 4 || beat.slideType == 5) ? "SI" : "";
    else if (beat.effect.slapping)
        label = "FX";
    else if (beat.effect.popping)
        label = "Pop";
    else if (beat.effect.tapping)
        label = "T";
    else if (beat.hasTrill)
    {
        g.setFont (tabFont.withHeight (20.0f));
        centred (g, "o", (float) x - 24.0f, 19.0f, 48.0f, 12.0f);
    }
    if (label.isNotEmpty())
        centred (g, label, (float) x - 24.0f, 22.0f, 48.0f, 12.0f);
}

void KVTab::drawConnection (juce::Graphics& g, const KVTabBeat& previous, const KVTabBeat& beat)
{
    const float px = (float) previous.x, x = (float) beat.x;
    bool hammer = false, pull = false, slide = false;
    g.setColour (juce::Colours::black);
    for (const auto& p : notesOf (previous))
        for (const auto& c : notesOf (beat))
        {
            // Notes are paired by string, and only if the fret changes. The string limits keep the
            // arc and line on the staff.
            if (p.string != c.string || p.value == c.value || c.string < 1 || c.string > 6)
                continue;
            const float L = (float) lineY (c.string);
            if (p.effect.hammer)
            {
                // Arcs go above the upper three strings and below the lower three; the start angle
                // chooses which half of the ellipse is drawn.
                const bool above = c.string <= 3;
                juce::Path arc;
                const float from = above ? 1.5f * juce::MathConstants<float>::pi : juce::MathConstants<float>::halfPi;
                arc.addCentredArc (px + (x - px) * 0.5f, above ? L - 5.0f : L + 5.0f, (x - px) / 2.0f, 4.0f, 0.0f, from,
                                   from + juce::MathConstants<float>::pi, true);
                g.strokePath (arc, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved));
                (p.value <= c.value ? hammer : pull) = true;
            }
            if (p.effect.slide && (p.effect.slideType == 0 || p.effect.slideType == 1))
            {
                // The line slopes with the change of fret, falling towards a lower one. With an
                // open string at the lower end no line is drawn, but the slide is still labelled.
                if (p.value > c.value && c.value > 0)
                    g.drawLine (px + 4.0f, L - 3.0f, x - 4.0f, L + 3.0f, 1.0f);
                else if (p.value < c.value && p.value > 0)
                    g.drawLine (px + 4.0f, L + 3.0f, x - 4.0f, L - 3.0f, 1.0f);
                slide = true;
            }
        }
    // One label serves all the strings of the pair: a rising hammer comes before a falling one,
    // and both before a slide. Between beats at 100 and 140 it is centred on 120.
    const juce::String label = hammer ? "H" : pull ? "P" : slide ? "LS" : "";
    if (label.isNotEmpty())
    {
        g.setFont (textFont.withHeight (8.5f));
        centred (g, label, (float) ((beat.x + previous.x) / 2 - 24), 22.0f, 48.0f, 12.0f);
    }
}
