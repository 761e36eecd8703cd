/*
 * Draws a riff as a grid of steps and lanes and edits it with the mouse, keys, menus and dropped
 * MIDI files. mouseMove finds the cell and note under the mouse, and checkEditToolState derives
 * the active tool from it. mouseDown keeps a copy of the riff, mouseDrag changes the notes in
 * place, and mouseUp commits one undo step if they differ from the copy. The selection and the
 * hovered and pressed notes are raw pointers into the riff's lane lists, so code that removes or
 * replaces notes must drop them. Change messages keep listeners up to date.
 */
#include "ui/pages/riff/KVRiffMapV2.h"

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"
#include "generators/KTGRiffer.h"
#include "generators/KVRiffer.h"
#include "generators/KVVocabulary.h"
#include "plugin/KVPluginController.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

#include <algorithm>
#include <tuple>

namespace
{
const juce::Colour laneLineColour (0xFF606060);
const juce::Colour beatColour (0xFFD2D2D2);

/** The marker of an articulation: the first key its acronym contains, in
    this order, picks the picture ("STA" and "Sta" share one). */
struct RiffGridArticulationMarker { const char* key; const char* picture; };
const RiffGridArticulationMarker riffGridArticulationMarkers[] = {
    { "NH", "riffMarkerNH" },   { "PM", "riffMarkerPM" },   { "SI", "riffMarkerSI" },     { "STA", "riffMarkerSTA" },
    { "Slap", "riffMarkerSlap" }, { "Pop", "riffMarkerPop" }, { "Tap", "riffMarkerTap" }, { "AH", "riffMarkerAH" },
    { "Sta", "riffMarkerSTA" }, { "SG", "riffMarkerSG" },   { "Str", "riffMarkerStr" }
};
} // namespace

// Geometry ---------------------------------------------------------------------

int KVRiffMapV2::stringLineY (int lane, int sc)
{
    const int h = laneHeightFor (sc);
    // Lane 0 is the bottom line and lane sc - 1 the top one. With six strings lane 5 lies at h / 2
    // + 44 and lane 0 five lane heights lower.
    return (sc - 1 - lane) * h + h / 2 + 41 + (sc > 5 ? 3 : 0);
}

// Gives the top edge of a note's body. The FX lane stays at 117 whatever the string count, and the
// strum lane follows one lane height below. On a string lane with an even h the top is 5 pixels
// above stringLineY, which puts the string through the middle of the 11 pixel body: with six
// strings h / 2 + 39 against h / 2 + 44.
int KVRiffMapV2::noteTopY (int lane, int sc, bool strum)
{
    const int h = laneHeightFor (sc);
    if (lane == KVRiffer::fxLane)
        return 117;
    if (lane == KVRiffer::strumLane && strum)
        return h + 117;
    return (h - 12) / 2 + 42 + (sc > 5 ? 3 : 0) + (sc - 1 - lane) * h;
}

// A short riff still fills the visible width; a longer one gets the width of its steps plus one
// pixel, and the viewport scrolls it.
int KVRiffMapV2::gridWidthFor (int stepCount)
{
    return stepWidth * stepCount <= visibleWidth ? visibleWidth : stepWidth * stepCount + 1;
}

// Blends from blue to red as the velocity rises, with w in the red byte and 255 - w in the blue
// one. Velocity 0 gives 0xFF0017FF, 100 gives 0xFFC81737 and 127 gives 0xFFFE1701. Neither part
// exceeds 255, so the sum cannot carry into the next byte. From 128 on, w wraps and starts again
// at blue.
juce::Colour KVRiffMapV2::noteColour (int velocity, bool playing)
{
    if (playing)
        return juce::Colour (0xFFFFFFFFu);
    const uint32_t w = (uint32_t) ((2 * (velocity & 0xFF)) % 256);
    return juce::Colour ((uint32_t) 0xFF001700u + w * 0x10000u + (255u - w));
}

// Finds the fret that keeps a note's pitch on another string. When that fret is outside 0 to 21
// the pitch moves by octaves instead: to the lowest fret of the same pitch class when going up in
// lanes, otherwise to the highest one up to 21. Pitch 40 on an open string of 45 gives f = -5 and
// pitch class 7, so the result is fret 7 or fret 19.
int KVRiffMapV2::fretOnLane (int pitch, int open, int laneDelta)
{
    const int f = pitch - open;
    if (f >= 0 && f <= 21)
        return f;
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // modulo: -5 becomes 7.
    const int pitchClass = ((f % 12) + 12) % 12;
    if (laneDelta > 0)
        return pitchClass;
    return pitchClass + 12 * ((21 - pitchClass) / 12);
}

KVRiffMapV2::KVRiffMapV2 (KVRiffer& r, KVPluginController* c, juce::Viewport* v, bool strum)
    : riffer (r), controller (c), viewport (v), hasStrumLane (strum)
{
    setWantsKeyboardFocus (true);
    for (int tool = 0; tool < (int) toolCursors.size(); ++tool)
    {
        const auto picture = cursorPicture (tool);
        const auto image = picture.symbol != nullptr ? KVPictures::get (picture.symbol) : juce::Image();
        // The length tool takes the system's resize cursor; a tool without a picture, or with one
        // that fails to load, gets the normal arrow.
        toolCursors[(size_t) tool] = tool == lengthTool ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor)
                                     : image.isValid()   ? juce::MouseCursor (image, picture.hotX, picture.hotY)
                                                         : juce::MouseCursor (juce::MouseCursor::NormalCursor);
    }
    // Loaded in the order of the marker table, because articulationMarkerIndex returns an index
    // that is used for both.
    for (size_t i = 0; i < articulationMarkers.size(); ++i)
        articulationMarkers[i] = KVPictures::get (riffGridArticulationMarkers[i].picture);
    // Slots 0, 1 and 2 belong to the legato values 1, 2 and anything else; paintStepMarkers does
    // that mapping, for the bend pictures too.
    legatoMarkers = { KVPictures::get ("riffMarkerLegatoSlide"), KVPictures::get ("riffMarkerHammerOn"),
                      KVPictures::get ("riffMarkerSlideOut") };
    bendMarkers = { KVPictures::get ("riffMarkerBend"), KVPictures::get ("riffMarkerBendRelease"),
                    KVPictures::get ("riffMarkerRelease") };
    vibratoMarker = KVPictures::get ("riffMarkerVibrato");
    fxLaneLine = KVPictures::get ("riffFxLaneLine");
    strumLaneLine = KVPictures::get ("riffStrumLaneLine");
    // Fills both menus now, so that editMenu has its entries before the first tool change or mouse
    // release rebuilds them.
    updatePopupMenu();
}

KVRiffMapV2::CursorPicture KVRiffMapV2::cursorPicture (int tool)
{
    // The two numbers are the hot spot inside the picture, the pixel that counts as the mouse
    // position. The default case tells the constructor that there is no picture to load.
    switch (tool)
    {
        case moveTool: return { "riffCursorMove", 13, 13 };
        case drawTool: return { "riffCursorDraw", 7, 20 };
        case eraseTool: return { "riffCursorErase", 9, 17 };
        case copyMoveTool: return { "riffCursorCopyMove", 7, 6 };
        case splitTool: return { "riffCursorSplit", 5, 6 };
        case glueTool: return { "riffCursorGlue", 7, 16 };
        default: return { nullptr, 0, 0 };
    }
}

juce::Image KVRiffMapV2::toolIcon (int tool)
{
    // Indexed by tool number, so the order must follow the tool constants. Slot 5 has no picture
    // and gives an empty image, as does a number outside 0 to 7.
    static const char* const symbols[] = { "riffToolSelect", "riffToolMove",  "riffToolDraw",  "riffToolErase",
                                           "riffToolCopyMove", nullptr,       "riffToolSplit", "riffToolGlue" };
    return juce::isPositiveAndBelow (tool, 8) && symbols[tool] != nullptr ? KVPictures::get (symbols[tool]) : juce::Image();
}

juce::Image KVRiffMapV2::editIcon (int op)
{
    // Indexed by edit operation. Operations past the end of the table, or with an empty slot,
    // appear in the menu without an icon.
    static const char* const symbols[] = { nullptr,           "riffEditUndo",   "riffEditRedo",  "riffEditCut",
                                           "riffEditCopy",    "riffEditDuplicate", "riffEditPaste", "riffEditDelete",
                                           "riffEditClearAll", nullptr,          "riffEditSelectAll" };
    return juce::isPositiveAndBelow (op, 11) && symbols[op] != nullptr ? KVPictures::get (symbols[op]) : juce::Image();
}

int KVRiffMapV2::stringCount() const { return juce::jlimit (1, KVRiffer::maxStrings, (int) riffer.stringCount); }
// The lower limit of 1 keeps the modulo in playStep valid for a riff that reports no steps.
int KVRiffMapV2::getStepCount() const { return juce::jlimit (1, maxSteps, (int) riffer.totalSteps); }

int KVRiffMapV2::stepsPerBeat() const { return isTripletSignature (riffer.timeSignature) ? 3 : 4; }

// Gives the step now sounding, which is one behind hitIndex, or -1 while the riffer is off. With
// 16 steps a hitIndex of 0 or 1 gives step 0, 16 gives step 15 and 17 wraps to step 0.
int KVRiffMapV2::playStep() const
{
    if (! riffer.isOn())
        return -1;
    return juce::jmax (0, (int) riffer.hitIndex - 1) % getStepCount();
}

int KVRiffMapV2::laneOfY (int y) const
{
    const int sc = stringCount(), h = laneHeightFor (sc);
    // The strum test has to come first, since its rows also satisfy the FX test below. Without a
    // strum lane, everything from 117 down counts as FX.
    if (hasStrumLane && y >= h + 117)
        return KVRiffer::strumLane;
    if (y >= 117)
        return KVRiffer::fxLane;
    // Rows above the first string belong to the top string, so a drag that leaves the grid upwards
    // still has a lane.
    if (y < 45)
        return sc - 1;
    return sc - 1 - (y - 45) / h;
}

KVRiffMapV2::Cell KVRiffMapV2::cellAt (int x, int y) const
{
    // A point off the grid gives a default Cell, and the callers take a negative step or lane as
    // no cell. The lower limit of h + 129 leaves the strum lane 12 rows, from h + 117 to h + 128.
    if (x < 0 || x >= stepWidth * getStepCount() || y <= 42 || y >= laneHeightFor (stringCount()) + 129)
        return {};
    return { juce::jmin (x / stepWidth, getStepCount()), laneOfY (y) };
}

// Returns the note that covers the step, which may have begun earlier; callers that need a note
// starting there compare its begin. Lanes that the grid does not show give null, so loops and
// hover code may pass a lane unchecked.
KVRiffNote* KVRiffMapV2::noteAt (int lane, int step) const
{
    if (lane < 0 || (lane < KVRiffer::fxLane && lane >= stringCount()) || (lane == KVRiffer::strumLane && ! hasStrumLane))
        return nullptr;
    return riffer.findCovering (lane, step);
}

void KVRiffMapV2::clearSelection()
{
    selectedNotes.clear();
    repaint();
    sendChangeMessage();
}

void KVRiffMapV2::resetForRiff()
{
    // These pointers and the drag copies belong to the notes shown before, so they go first, ahead
    // of the repaint and the change message that clearSelection sends.
    hoveredNote = pressedNote = nullptr;
    dragNotes.clear();
    clearSelection();
    const int h = viewport != nullptr ? viewport->getHeight() - viewport->getScrollBarThickness() : 165;
    setSize (gridWidthFor (getStepCount()), h);
}

// Painting -------------------------------------------------------------------------

void KVRiffMapV2::paint (juce::Graphics& g)
{
    const int sc = stringCount(), h = laneHeightFor (sc), steps = getStepCount();
    const int width = getWidth();
    // The FX and strum lane lines are pictures laid end to end, one per visible width.
    for (int x = 0; x < width; x += visibleWidth)
    {
        juce::Graphics::ScopedSaveState segment (g);
        // The clip keeps a picture wider than its segment from painting over the next one.
        g.reduceClipRegion (x, 0, visibleWidth, getHeight());
        g.drawImageAt (fxLaneLine, x, 122);
        if (hasStrumLane)
            g.drawImageAt (strumLaneLine, x, h + 122);
    }
    g.setColour (laneLineColour);
    for (int lane = 0; lane < sc; ++lane)
        g.fillRect (0, stringLineY (lane, sc), width, 1);

    // Ruler: beat labels, step ticks, measure lines and the end tick.
    g.setFont (juce::Font (8.0f));
    const int perBeat = stepsPerBeat();
    // Both values are kept at 1 or more because they are divisors below.
    const int perMeasure = juce::jmax (1, (int) riffer.stepsPerMeasure);
    const int beatsPerMeasure = juce::jmax (1, perMeasure / perBeat);
    const int c = sc >= 6 ? 44 : 41;
    // The loop runs one past the last step, for the end tick and the closing measure line.
    for (int s = 0; s <= steps; ++s)
    {
        g.setColour (laneLineColour);
        if (s == steps)
            g.fillRect (stepWidth * s - 1, 38, 1, 3);
        else if (s % perBeat != 0)
            g.fillRect (stepWidth * s, 34, 1, 4);
        else
        {
            g.setColour (beatColour);
            // With 4 steps to a beat and 16 to a measure, step 20 is beat 5, and 5 / 4 + 1 and 5 %
            // 4 + 1 give the label 2-2.
            const int beat = s / perBeat;
            g.drawText (juce::String (beat / beatsPerMeasure + 1) + "-" + juce::String (beat % beatsPerMeasure + 1),
                        stepWidth * s, 30, 20, 12, juce::Justification::topLeft, true);
        }
        g.setColour (laneLineColour);
        // Measure lines run from the top string's line to the bottom one. With a single string
        // both ends coincide and no line is drawn.
        const int y0 = h / 2 + c, y1 = (sc - 1) * h + h / 2 + c;
        if (s > 0 && s % perMeasure == 0 && y1 > y0)
            g.fillRect (stepWidth * s - 1, y0, 1, y1 - y0);
    }

    g.setFont (juce::Font (8.5f));
    // paintNotes fills the marks and the two calls after it read them, so the order of these lines
    // must stay.
    StepMarks marks (steps);
    paintNotes (g, marks);
    paintArticulations (g, marks);
    paintStepMarkers (g, marks);

    // Previews where a note would go, so it appears on an empty cell and not while a note is held.
    if (hoverStep >= 0 && hoverStep < steps && hoverLane >= 0 && pressedNote == nullptr
        && noteAt (hoverLane, hoverStep) == nullptr)
    {
        int y = hoverLane == KVRiffer::fxLane ? 117 : hoverLane == KVRiffer::strumLane ? h + 117
              : (h - 12) / 2 + 42 + (sc > 5 ? 2 : 0) + (sc - 1 - hoverLane) * h;
        g.setColour (juce::Colour (0x7FFFFFFFu));
        g.fillRoundedRectangle ((float) (stepWidth * hoverStep), (float) y, 33.0f, 11.0f, 7.0f);
    }
    // Set by fileDragMove while a MIDI file hovers: the frame covers one measure of the strum lane
    // or of the string area. A -1 in either value means no target.
    if (dropMeasure != -1 && dropArea != -1)
    {
        g.setColour (juce::Colour (0x33FFFFFFu));
        const float x = (float) (dropMeasure * perMeasure * stepWidth), w = (float) (perMeasure * stepWidth - 1);
        if (dropArea == KVRiffer::strumLane)
            g.fillRoundedRectangle (x, (float) (h + 117), w, 11.0f, 7.0f);
        else
            g.fillRoundedRectangle (x, 43.0f, w, 71.0f, 7.0f);
    }
    // The line stands at the left edge of the hovered step, which is where splitAt cuts: that step
    // becomes the first of the right part.
    if (activeTool == splitTool && hoverStep >= 0)
    {
        g.setColour (juce::Colours::white);
        g.drawLine ((float) (stepWidth * hoverStep), 45.0f, (float) (stepWidth * hoverStep),
                    (float) (h + 115 + (hasStrumLane ? h : 0)));
    }
    g.setColour (juce::Colour (0x17FFFFFFu));
    g.fillRect (bandRect);
    g.setColour (juce::Colour (0xCCFFFFFFu));
    g.drawRect (bandRect, 1);
}

KVRiffMapV2::StepMarks::StepMarks (int steps)
    : noteBegins ((size_t) steps), articulation ((size_t) steps), legato ((size_t) steps), bendType ((size_t) steps),
      vibrato ((size_t) steps), textOffset ((size_t) steps)
{
}

void KVRiffMapV2::paintNotes (juce::Graphics& g, StepMarks& marks)
{
    const int sc = stringCount(), h = laneHeightFor (sc), steps = getStepCount();
    auto* riff = riffer.editedRiff;
    if (riff == nullptr)
        return;
    // The end step belongs to the note, hence the added step width. An end beyond the grid is cut
    // at the last step: with 16 steps, a note from 14 to 20 is drawn two steps wide.
    const auto width = [steps] (const KVRiffNote& n) { return (juce::jmin ((int) n.end, steps - 1) - n.begin) * stepWidth + stepWidth; };
    // The marks have one slot per step and are indexed by begin, so a note beginning outside the
    // grid must be skipped and not just clipped.
    const auto onGrid = [steps] (const KVRiffNote& n) { return n.begin >= 0 && n.begin < steps; };
    const auto strumAt = [this] (int step) { return hasStrumLane ? noteAt (KVRiffer::strumLane, step) : nullptr; };

    // Strum notes first: an up strum staggers the texts of its string notes
    // from the top string down, a down strum from the lowest string up.
    if (hasStrumLane)
        for (auto& n : *riff->laneList (KVRiffer::strumLane))
        {
            if (! onGrid (n))
                continue;
            drawNote (g, n, stepWidth * n.begin, h + 117, width (n), -1, 0);
            const auto b = (size_t) n.begin;
            if (n.articulation != 0)
                marks.articulation[b] = n.articulation;
            if (n.legato != 0)
                marks.legato[b] = n.legato;
            // Counts the string notes under an up strum. With three of them beginning here the
            // texts are shifted by 3, 2 and 1 from the lowest lane up, since the string loop takes
            // one off after each; a down strum gives 0, 1 and 2.
            if (! n.downStroke)
                for (int lane = 0; lane < sc; ++lane)
                    if (noteAt (lane, n.begin) != nullptr)
                        ++marks.textOffset[b];
        }
    // Runs after the strum loop, which supplies the text offsets. Marks written here replace those
    // of the strum note, and where several strings mark the same step the highest lane wins.
    for (int lane = 0; lane < sc; ++lane)
        for (auto& n : *riff->laneList (lane))
        {
            if (! onGrid (n))
                continue;
            const auto b = (size_t) n.begin;
            drawNote (g, n, stepWidth * n.begin, noteTopY (lane, sc, hasStrumLane), width (n), lane, marks.textOffset[b]);
            // Set for string notes alone; paintArticulations uses it to see where a run goes on or
            // ends.
            marks.noteBegins[b] = true;
            if (n.articulation != 0)
                marks.articulation[b] = n.articulation;
            if (n.legato != 0)
                marks.legato[b] = n.legato;
            if (n.bendType != 0)
                marks.bendType[b] = n.bendType;
            if (n.vibratoPercentage > 0)
                marks.vibrato[b] = true;
            if (auto* strum = strumAt (n.begin))
                marks.textOffset[b] += strum->downStroke ? 1 : -1;
        }
    for (auto& n : *riff->laneList (KVRiffer::fxLane))
        if (onGrid (n))
            drawNote (g, n, stepWidth * n.begin, 117, width (n), -1, 0);
}

// The search is case-sensitive and finds a key anywhere in the text, so reordering the table can
// change the picture of an acronym that contains two keys. Returns -1 when no key fits.
int KVRiffMapV2::articulationMarkerIndex (const juce::String& acronym)
{
    for (int i = 0; i < (int) std::size (riffGridArticulationMarkers); ++i)
        if (acronym.contains (riffGridArticulationMarkers[i].key))
            return i;
    return -1;
}

void KVRiffMapV2::paintArticulations (juce::Graphics& g, const StepMarks& marks)
{
    const int steps = getStepCount();
    for (int s = 0; s < steps; ++s)
    {
        const int a = marks.articulation[(size_t) s];
        if (a == 0)
            continue;
        // An index outside the table gives an empty acronym, which matches no marker; the dashed
        // run is still drawn.
        const auto acronym = juce::isPositiveAndBelow (a, (int) std::size (KTGRiffer::articulationAcronyms_))
                                 ? KTGRiffer::articulationAcronyms_[a] : juce::String();
        if (const int marker = articulationMarkerIndex (acronym); marker >= 0)
            g.drawImageAt (articulationMarkers[(size_t) marker], stepWidth * s, 21);

        // The run of notes with this articulation: later steps where a string
        // note begins, up to the first one that plays another articulation.
        g.setColour (beatColour);
        int e = s;
        for (int k = s + 1; k < steps; ++k)
        {
            if (! marks.noteBegins[(size_t) k])
                continue;
            // A string note with articulation 0 ends the run as well, while steps on which no
            // string note begins are passed over.
            if (marks.articulation[(size_t) k] != a)
                break;
            e = k;
        }
        if (e > s)
        {
            const juce::Line<float> run ((float) (stepWidth * s + 20), 27.0f, (float) (stepWidth * e + 28), 27.0f);
            const float dashes[] = { 5.0f, 3.0f };
            g.drawDashedLine (run, dashes, 2, 1.5f);
            g.fillRect (stepWidth * e + 30, 23, 1, 8);
            // Skips the steps already covered by the line, so the marker is not repeated inside
            // its own run. With the same articulation at 0, 4 and 8 and another at 12, the line
            // goes from 0 to 8 and the scan continues at 9.
            s = e;
        }
    }
}

void KVRiffMapV2::paintStepMarkers (juce::Graphics& g, const StepMarks& marks)
{
    const auto pick = [] (int value) { return (size_t) (value == 1 ? 0 : value == 2 ? 1 : 2); };
    for (int s = 0; s < getStepCount(); ++s)
    {
        const auto i = (size_t) s;
        if (marks.legato[i] != 0)
            g.drawImageAt (legatoMarkers[pick (marks.legato[i])], stepWidth * s + 17, 21);
        if (marks.bendType[i] != 0)
            g.drawImageAt (bendMarkers[pick (marks.bendType[i])], stepWidth * s, 7);
        if (marks.vibrato[i])
            g.drawImageAt (vibratoMarker, stepWidth * s + 17, 7);
    }
}

// Paints one note body with its text. lane matters to the text of string notes only, so strum and
// FX notes pass -1. The body is a pixel narrower than the note's width, which leaves a gap to the
// next one.
void KVRiffMapV2::drawNote (juce::Graphics& g, const KVRiffNote& n, int x, int y, int width, int lane, int textOffset)
{
    // playStep gives -1 when the riffer is off, and both ends of the note count as playing.
    const int now = playStep();
    const bool playing = now >= 0 && n.begin <= now && now <= n.end;
    const juce::Rectangle<float> body ((float) x, (float) y, (float) (width - 1), 11.0f);
    g.setColour (noteColour (n.velocity, playing));
    g.fillRoundedRectangle (body, 7.0f);
    // The set finds entries by its own ordering, so the pointer is compared too and the frame
    // appears only if the entry found is this very note.
    if (selectedNotes.count (const_cast<KVRiffNote*> (&n)) > 0 && *selectedNotes.find (const_cast<KVRiffNote*> (&n)) == &n)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (body, 7.0f, 1.0f);
    }
    g.setColour (playing ? juce::Colour (0xFF1E140Au) : juce::Colours::white);
    // Strum notes may use their whole width for the chord name; the others get a fixed 34 pixels.
    const int textWidth = n.kind == KVRiffNote::strumNote ? width : 34;
    g.drawText (noteText (n, lane), x + textOffset + 4, y, textWidth, 12, juce::Justification::centredLeft, true);
}

juce::String KVRiffMapV2::chordName (int root, int type)
{
    // An index outside its table names nothing.
    const auto rootName = juce::isPositiveAndBelow (root, NOTE_NAMES.size()) ? NOTE_NAMES[root] : juce::String();
    const auto typeName = juce::isPositiveAndBelow (type, CHORD_TYPE_NAMES.size()) ? CHORD_TYPE_NAMES[type] : juce::String();
    // Shortens the type for the narrow note body: root C with type min reads Cm, with Maj just C,
    // and a type of add9 becomes (9).
    return rootName
         + typeName.replace ("Maj", "").replace ("min", "m").replace ("add9", "(9)").replace ("add11", "(11)")
               .replace ("add13", "(13)");
}

juce::String KVRiffMapV2::noteText (const KVRiffNote& n, int lane) const
{
    if (n.kind == KVRiffNote::fxNote)
        return juce::isPositiveAndBelow (n.articulation, 9) ? KTGRiffer::fxAcronyms_[n.articulation] : juce::String();
    if (n.kind == KVRiffNote::strumNote)
    {
        bool covered = false;
        // A strum over no string note has no chord to name and shows X. Notes held over from an
        // earlier step count as well, since noteAt looks for coverage.
        for (int l = 0; l < stringCount(); ++l)
            covered = covered || noteAt (l, n.begin) != nullptr;
        if (! covered)
            return "X";
        return chordName (n.chordRoot, n.chordType);
    }
    const auto pitch = [&]
    {
        // Middle C is octave 3 here, so an open note of 40 with fret 20 is MIDI note 60 and reads
        // C3.
        return juce::MidiMessage::getMidiNoteName (riffer.openNote (lane) + n.fret, true, true, 3);
    };
    switch (noteDisplayType)
    {
        case 1: return pitch();
        // The fret is added from two steps up; a note of one step shows its pitch alone.
        case 2: return n.begin < n.end ? pitch() + "," + juce::String (n.fret) : pitch();
        case 3: return juce::String (n.velocity);
        case 4: return juce::String (n.durationPercentage) + "%";
        case 5: return juce::String (n.offVelocity);
        default: return juce::String (n.fret);
    }
}

// Tools and hover ----------------------------------------------------------------------

void KVRiffMapV2::setChosenTool (int tool)
{
    // Keeps what the user picked. The tool that acts is activeTool, which is worked out from this
    // one each time the hover or the modifiers change.
    chosenTool = juce::jlimit (0, 7, tool);
    checkEditToolState();
}

// Derives activeTool from chosenTool, the modifier keys and the hovered note without changing the
// choice, so letting go of a key returns to the chosen tool. It must run after a change to one of
// these inputs.
void KVRiffMapV2::checkEditToolState()
{
    int tool = chosenTool;
    // With Select chosen, Alt and Command split, Alt and Shift stay on Select, and Alt alone
    // copies over a note or draws on an empty cell. Shift alone moves. Without these keys the edge
    // of a note gives the length tool and its middle Select.
    if (chosenTool == selectTool)
    {
        if (altDown)
            tool = cmdDown ? splitTool : shiftDown ? selectTool : hoveredNote != nullptr ? copyMoveTool : drawTool;
        else if (shiftDown && ! cmdDown)
            tool = moveTool;
        else if (hoveredNote != nullptr && ! insideNote)
            tool = lengthTool;
        else
            tool = selectTool;
    }
    else if (chosenTool == drawTool && hoveredNote != nullptr)
        tool = lengthTool;

    if (tool != activeTool)
    {
        activeTool = tool;
        updateMouseCursor();   // at once, also while the mouse stands still and only a modifier changed
        updatePopupMenu();
        sendChangeMessage();
    }
}

void KVRiffMapV2::modifierKeysChanged (const juce::ModifierKeys& m)
{
    shiftDown = m.isShiftDown();
    ctrlDown = m.isCtrlDown();
    altDown = m.isAltDown();
    cmdDown = m.isCommandDown();
    checkEditToolState();
}

void KVRiffMapV2::mouseMove (const juce::MouseEvent& e)
{
    if (! editEnabled)
        return;
    // While a note is held the hover cell stays frozen, because moveSelection keeps the last cell
    // it handled there.
    if (pressedNote == nullptr)
    {
        const auto cell = cellAt (e.x, e.y);
        hoverStep = cell.step;
        hoverLane = cell.lane;
        repaint();
    }
    hoveredNote = noteAt (hoverLane, hoverStep);
    // The middle of a note starts 11 pixels after its left edge and ends 22 pixels into its last
    // step. What lies outside that are the grips which checkEditToolState turns into the length
    // tool.
    if (hoveredNote != nullptr)
        insideNote = stepWidth * hoveredNote->begin + 11 < e.x && e.x < stepWidth * hoveredNote->end + 22;
    checkEditToolState();
}

void KVRiffMapV2::mouseExit (const juce::MouseEvent& e)
{
    // Ends and commits a gesture that is still open. It comes before the resets because mouseUp
    // calls mouseMove, which sets the hover fields again.
    mouseUp (e);
    hoverStep = hoverLane = -1;
    hoveredNote = nullptr;
    repaint();
}

// Press, drag, release ---------------------------------------------------------------------

KVRiffNote* KVRiffMapV2::insertNoteAt (Cell cell, bool ctrl)
{
    // A string note starts with the fret last used on its lane, as kept by mouseDown and
    // setAttribute. The other lanes have no fret and pass -1.
    const bool stringLane = cell.lane < stringCount();
    auto* note = riffer.addNote (cell.step, cell.lane, stringLane ? lastFrets[cell.lane] : -1, riffer.insertVelocity, true);
    if (note == nullptr)
        return nullptr;
    // A new string note changes the chord of a strum that begins on the same step, so that chord
    // is brought up to date.
    if (stringLane)
        if (auto* strum = noteAt (KVRiffer::strumLane, cell.step); strum != nullptr && strum->begin == cell.step)
            riffer.setChord (strum, false);
    // Ctrl at the press makes an up stroke.
    note->downStroke = ! ctrl;
    return note;
}

void KVRiffMapV2::mouseDown (const juce::MouseEvent& e)
{
    if (! editEnabled)
        return;
    grabKeyboardFocus();
    // The state that commitGesture compares with at release, so it has to be copied before the
    // press can change a note.
    if (riffer.editedRiff != nullptr)
        gestureStart = std::make_unique<KVRiff> (*riffer.editedRiff);
    const auto& mods = e.mods;
    if (e.getNumberOfClicks() == 2)
    {
        // A double click on an empty cell inserts a note without changing to the Draw tool. The
        // note stays pressed until mouseUp, which then ends its sound and commits the insertion.
        if (activeTool == selectTool && hoverStep >= 0 && hoverLane >= 0 && hoveredNote == nullptr)
        {
            selectedNotes.clear();
            if (auto* n = insertNoteAt ({ hoverStep, hoverLane }, mods.isCtrlDown()))
            {
                selectedNotes.insert (n);
                pressedNote = n;
                pressedNoteCopy = std::make_unique<KVRiffNote> (*n);
                noteFeedBack (n);
            }
            repaint();
            sendChangeMessage();
        }
        return;
    }
    // Brings the hover, the active tool and insideNote up to the point of the press, since the
    // branches below decide by them.
    mouseMove (e);
    mouseDownPosition = e.getPosition();

    if (mods.isPopupMenu())
    {
        // Gives the menu commands something to act on when nothing was selected; an existing
        // selection is kept. The menu is rebuilt afterwards because its items are enabled by the
        // selection.
        if (hoveredNote != nullptr && selectedNotes.empty())
            selectedNotes.insert (hoveredNote);
        updatePopupMenu();
        // The menu answers later, when this component may be gone, hence the SafePointer. A result
        // of 0 means that it was dismissed.
        popupMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                  [safe = juce::Component::SafePointer<KVRiffMapV2> (this)] (int r)
                                  {
                                      if (safe == nullptr || r == 0)
                                          return;
                                      // Tool items carry 100 plus the tool number, so 103 gives
                                      // tool 3, while edit operations keep their own numbers below
                                      // 100.
                                      if (r >= -99 && r <= 99)
                                          safe->editOperation (r);
                                      else
                                          safe->setChosenTool (r % 100);
                                  });
    }
    else if (hoverStep < 0 || hoverLane < 0)
    {
        // With Command the current selection becomes the base that the rubber band toggles;
        // without it the band starts from nothing.
        if (mods.isCommandDown())
            bandBaseSelection = selectedNotes;
        else
            selectedNotes.clear();
    }
    else if (activeTool == drawTool)
    {
        selectedNotes.clear();
        auto* n = hoveredNote;
        // Pressing on an existing note with the Draw tool takes that note instead of adding one.
        // insertNoteAt may return null, and then nothing is pressed.
        if (n == nullptr && (n = insertNoteAt ({ hoverStep, hoverLane }, mods.isCtrlDown())) != nullptr)
            noteFeedBack (n);
        if (n != nullptr)
        {
            pressedNote = n;
            pressedNoteCopy = std::make_unique<KVRiffNote> (*n);
            // Clearing leftEdgePressed makes dragLength move the end, so a drawn note grows to the
            // right from the pressed step.
            insideNote = leftEdgePressed = false;
            dragAnchor = e.getPosition();
            selectedNotes.insert (n);
        }
    }
    else if (hoveredNote != nullptr)
    {
        auto* n = hoveredNote;
        leftEdgePressed = e.x <= stepWidth * n->begin + 11;
        const bool selected = selectedNotes.count (n) > 0;
        if (! mods.isCommandDown())
        {
            // A plain click on one note of a larger selection keeps the whole group, so that it
            // can be dragged together. With Command a click adds a note, or with the Select tool
            // takes it out again unless it is the last one.
            if (! selected || selectedNotes.size() == 1)
            {
                selectedNotes.clear();
                selectedNotes.insert (n);
            }
        }
        else if (! selected)
            selectedNotes.insert (n);
        else if (activeTool == selectTool && selectedNotes.size() > 1)
            selectedNotes.erase (n);

        pressedNote = n;
        pressedNoteCopy = std::make_unique<KVRiffNote> (*n);
        if (n->kind == KVRiffNote::stringNote && juce::isPositiveAndBelow (n->lane, 6))
            lastFrets[n->lane] = n->fret;
        dragAnchor = e.getPosition();

        if (activeTool == eraseTool)
        {
            // deleteSelectedNotes removes the whole selection and commits it. The snapshot is
            // dropped so that mouseUp does not add a second undo step, and pressedNote is cleared
            // because its note is gone.
            deleteSelectedNotes (false);   // committed at once
            gestureStart.reset();
            pressedNote = nullptr;
        }
        else if (activeTool == splitTool)
        {
            // Unlike erasing, splitting and gluing here leave the commit to mouseUp and its
            // snapshot. pressedNote is cleared so that further dragging does not act on a note
            // that was cut or removed.
            splitAt (hoverStep);
            pressedNote = nullptr;
        }
        else if (activeTool == glueTool)
        {
            glueSelection();
            pressedNote = nullptr;
        }
        if (pressedNote != nullptr && (activeTool == selectTool || activeTool == moveTool))
            noteFeedBack (pressedNote);
    }
    else if (! selectedNotes.empty())
    {
        if (mods.isCommandDown())
            bandBaseSelection = selectedNotes;
        else
            selectedNotes.clear();
    }
    repaint();
    sendChangeMessage();
}

void KVRiffMapV2::mouseDrag (const juce::MouseEvent& e)
{
    if (! editEnabled || ! e.mouseWasDraggedSinceMouseDown())
        return;
    if (pressedNote != nullptr)
    {
        if (activeTool == drawTool || (activeTool == selectTool && insideNote))
        {
            // A vertical drag inside a note changes its fret, sound or chord;
            // the Draw tool's new note also follows the mouse with its end.
            if (! dragAttribute (e) && activeTool == selectTool)
                return;
            if (activeTool == drawTool)
                dragLength (e);
        }
        else if (activeTool == moveTool || activeTool == copyMoveTool)
            moveSelection (e);
        else if (activeTool == lengthTool)
            dragLength (e);
    }
    else if (activeTool != drawTool)
        rubberBand (e);
    // autoScroll expects viewport coordinates, so the scrolled distance is taken off. It starts
    // within 40 pixels of the border and moves by at most 30 pixels at a time.
    if (viewport != nullptr)
        viewport->autoScroll (e.x - viewport->getViewPositionX(), 0, 40, 30);
    repaint();
}

bool KVRiffMapV2::dragAttribute (const juce::MouseEvent& e)
{
    // One unit is 20 pixels, or 4 with Ctrl for fast changes, and up is positive. Dragging 45
    // pixels up gives 2, with Ctrl 11. The division drops the rest, so less than a full unit in
    // either direction does nothing.
    const int d = (dragAnchor.y - e.y) / (e.mods.isCtrlDown() ? 4 : 20);
    if (d == 0 || selectedNotes.empty())
        return false;
    auto* first = *selectedNotes.begin();
    if (first->kind == KVRiffNote::stringNote)
    {
        // The note off names string and fret, so it must be sent before the fret changes, or the
        // old note would not be the one released.
        noteFeedBackOff (pressedNote);
        setAttribute (fretAttr, first->fret + d, false);
    }
    else if (first->kind == KVRiffNote::fxNote)
        setAttribute (articulationAttr, first->articulation + d, false);
    else if (first->kind == KVRiffNote::strumNote)
        setAttribute (chordRootAttr, first->chordRoot + d, false);
    noteFeedBack (first);
    // The next unit is measured from here; without this the same distance would be applied again
    // on each mouse event.
    dragAnchor.y = e.y;
    sendChangeMessage();
    return true;
}

// Tells whether no note but except covers a step from from to to, both included. An empty range,
// with from above to, counts as free.
bool KVRiffMapV2::laneFree (int lane, int from, int to, const KVRiffNote* except) const
{
    for (int k = from; k <= to; ++k)
        if (auto* n = noteAt (lane, k); n != nullptr && n != except)
            return false;
    return true;
}

void KVRiffMapV2::moveSelection (const juce::MouseEvent& e)
{
    const int steps = getStepCount(), sc = stringCount();
    if (e.x >= stepWidth * steps || e.x < 0 || pressedNoteCopy == nullptr)
        return;
    const Cell cell { juce::jmin (e.x / stepWidth, steps), laneOfY (e.y) };
    // Works only when the mouse reaches another cell. hoverLane and hoverStep hold the last cell
    // handled, since mouseMove leaves them alone while a note is pressed.
    if (cell.lane == hoverLane && cell.step == hoverStep)
        return;
    const bool copying = activeTool == copyMoveTool;
    const auto p0 = *pressedNoteCopy;
    // The first move stores copies of the notes at their starting places, with the string notes of
    // selected strums. Later moves measure from these copies, so shifts do not add up and a note
    // shortened on the way gets its length back.
    if (dragNotes.empty())
    {
        enlargeSelectedNotesWithChordNotes();
        for (auto* n : selectedNotes)
            dragNotes.push_back (*n);
        if (copying)
            selectedNotes.clear();
    }
    // The pressed note's begin jumps to the mouse's step wherever it was grabbed: a note from 4 to
    // 7 with the mouse on step 10 moves by 6. The lane changes only if a string note was pressed;
    // strum and FX notes move in time alone.
    const int stepDelta = cell.step - p0.begin;
    int laneDelta = 0;
    if (p0.kind == KVRiffNote::stringNote)
        laneDelta = (cell.lane >= sc ? 0 : cell.lane) - p0.lane;

    // Below the lowest string (FX or strum lane) the note stays on the lowest string.
    // The whole move is checked before anything changes; a string note pushed
    // past the outer strings pulls the lane delta back for every note.
    auto isDragged = [&] (const KVRiffNote* n)
    {
        return ! copying && std::any_of (dragNotes.begin(), dragNotes.end(), [n] (const KVRiffNote& d)
                                         { return d.begin == n->begin && d.end == n->end && d.lane == n->lane; });
    };
    for (size_t i = 0; i < dragNotes.size(); ++i)
    {
        const auto& d = dragNotes[i];
        const int t = d.begin + stepDelta;
        int lane = d.lane;
        if (d.kind == KVRiffNote::stringNote)
        {
            lane = d.lane + laneDelta;
            if (lane < 0 || lane >= sc)
            {
                // With six strings, notes on lanes 3 and 4 and a delta of 2, lane 4 would reach 6,
                // so the delta drops to 1 and the notes land on 4 and 5. Setting i to the largest
                // size_t makes ++i wrap to 0, and the check starts over with the new delta. This
                // ends, because the delta only shrinks towards 0, where the stored lanes fit.
                laneDelta = juce::jlimit (0, sc - 1, lane) - d.lane;
                i = (size_t) -1;
                continue;
            }
        }
        if (t < 0 || t >= steps)
            return;
        if (auto* occupant = noteAt (lane, t); occupant != nullptr && ! isDragged (occupant))
            return;
    }

    // Copied by value because deleteSelectedNotes frees the pressed note, while the sound of its
    // old fret and string must still be ended below.
    const KVRiffNote before = pressedNote != nullptr ? *pressedNote : p0;
    if (copying)
        selectedNotes.clear();
    else
        deleteSelectedNotes (true);
    pressedNote = nullptr;
    for (const auto& d : dragNotes)
    {
        const int t = d.begin + stepDelta;
        const int lane = d.kind == KVRiffNote::stringNote ? d.lane + laneDelta : d.lane;
        // The values passed are placeholders, since the stored copy overwrites the note at once.
        // Lane, begin and end are then set again, as the copy brings its old position.
        auto* n = riffer.addNote (t, lane, -1, -1, false);
        if (n == nullptr)
            continue;
        *n = d;
        n->lane = lane;
        n->begin = n->end = t;
        // Grows the note towards its stored length and stops at the end of the riff or at another
        // note. With 16 steps, a four step note dropped on 14 covers 14 and 15.
        while (n->end - n->begin < d.end - d.begin && n->end + 1 < steps)
        {
            auto* next = noteAt (lane, n->end + 1);
            if (next != nullptr && ! (! copying && isDragged (next)))
                break;
            ++n->end;
        }
        if (d.kind == KVRiffNote::stringNote && lane != d.lane)
            n->fret = fretOnLane (riffer.openNote (d.lane) + d.fret, riffer.openNote (lane), laneDelta);
        selectedNotes.insert (n);
        // Finds the new note that stands for the pressed one by its starting place. If it could
        // not be added, pressedNote stays null.
        if (d.begin == p0.begin && d.end == p0.end && d.lane == p0.lane)
            pressedNote = n;
    }
    if (pressedNote != nullptr && pressedNote->lane != before.lane)
    {
        noteFeedBackOff (&before);
        noteFeedBack (pressedNote);
    }
    hoverLane = cell.lane;
    hoverStep = cell.step;
    sendChangeMessage();
}

void KVRiffMapV2::dragLength (const juce::MouseEvent& e)
{
    auto* p = pressedNote;
    if (p == nullptr || pressedNoteCopy == nullptr)
        return;
    const int steps = getStepCount();
    // Up to one step width left of the grid still counts as step 0; anything further out is
    // ignored.
    if (e.x <= -stepWidth)
        return;
    const int step = e.x < 0 ? 0 : e.x / stepWidth;
    if (step >= steps)
        return;
    if (leftEdgePressed && step <= p->end)
    {
        const int delta = step - p->begin;
        enlargeSelectedNotesWithChordNotes();
        // The whole selection is tested before a note changes, so it moves as one or not at all. A
        // begin may not pass its own end or step 0, and the steps gained on the left must be free.
        for (auto* s : selectedNotes)
            if (s->begin + delta > s->end || s->begin + delta < 0
                || (delta < 0 && ! laneFree (s->lane, s->begin + delta, s->begin - 1, s)))
                return;
        for (auto* s : selectedNotes)
            s->begin += delta;
    }
    else if (! leftEdgePressed && step >= p->begin)
    {
        const int delta = step - p->end;
        enlargeSelectedNotesWithChordNotes();
        // The same test for the end: dragging a note from 4 to 7 out to step 9 needs steps 8 and 9
        // free in its lane.
        for (auto* s : selectedNotes)
            if (s->end + delta < s->begin || s->end + delta >= steps
                || (delta > 0 && ! laneFree (s->lane, s->end + 1, s->end + delta, s)))
            {
                // When a short chord note blocks the shortening, the pressed strum still follows
                // alone. A strum from 0 to 7 dragged to step 3 has a delta of -4, which a string
                // note from 0 to 1 cannot take, so just the strum ends at 3.
                if (delta < 0 && p->kind == KVRiffNote::strumNote && p->end + delta >= p->begin)
                    p->end += delta;
                return;
            }
        for (auto* s : selectedNotes)
            s->end += delta;
    }
    // The selection is ordered by begin; re-sort it after begins moved.
    Selection resorted (selectedNotes.begin(), selectedNotes.end());
    selectedNotes.swap (resorted);
    sendChangeMessage();
}

void KVRiffMapV2::rubberBand (const juce::MouseEvent& e)
{
    const auto now = e.getPosition();
    auto band = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (mouseDownPosition.x, now.x),
                                                          juce::jmin (mouseDownPosition.y, now.y),
                                                          juce::jmax (mouseDownPosition.x, now.x),
                                                          juce::jmax (mouseDownPosition.y, now.y));
    bandRect = band.getIntersection (getLocalBounds().reduced (0, 0).withTrimmedRight (1).withTrimmedBottom (1));
    const int steps = getStepCount();
    const Cell start { juce::jlimit (0, steps, mouseDownPosition.x / stepWidth), laneOfY (mouseDownPosition.y) };
    const Cell current { juce::jlimit (0, steps, now.x / stepWidth), laneOfY (now.y) };
    // The frame follows each pixel, but the selection is worked out again only when the mouse
    // enters another cell.
    if (current == bandCell)
        return;
    bandCell = current;

    std::vector<int> lanes;
    const int sc = stringCount();
    const auto isString = [sc] (int l) { return l < sc; };
    if (start.lane == KVRiffer::fxLane || current.lane == KVRiffer::fxLane)
        lanes.push_back (KVRiffer::fxLane);
    if (start.lane == KVRiffer::strumLane || current.lane == KVRiffer::strumLane)
        lanes.push_back (KVRiffer::strumLane);
    if (isString (start.lane) && isString (current.lane))
        for (int l = juce::jmin (start.lane, current.lane); l <= juce::jmax (start.lane, current.lane); ++l)
            lanes.push_back (l);
    else if (isString (start.lane) || isString (current.lane))
    {
        // A band from a string down to the FX or strum lane takes in the strings from that one to
        // the lowest. If it reaches the strum lane the FX lane in between is added: from lane 2
        // this gives strum, 0, 1, 2 and FX.
        const int a = isString (start.lane) ? start.lane : current.lane;
        const int other = isString (start.lane) ? current.lane : start.lane;
        for (int l = 0; l <= a; ++l)
            lanes.push_back (l);
        if (other == KVRiffer::strumLane && std::find (lanes.begin(), lanes.end(), KVRiffer::fxLane) == lanes.end())
            lanes.push_back (KVRiffer::fxLane);
    }

    // Starts from the base each time, so a band that shrinks gives back what it had taken in.
    selectedNotes = bandBaseSelection;
    for (int lane : lanes)
        for (int k = juce::jmin (start.step, current.step); k <= juce::jmax (start.step, current.step);)
        {
            auto* n = noteAt (lane, k);
            if (n == nullptr)
            {
                ++k;
                continue;
            }
            // Toggles against the base: notes selected before the band are removed, others are
            // added.
            if (selectedNotes.erase (n) == 0)
                selectedNotes.insert (n);
            // Jumps past the note, as a second visit on its next step would toggle it back.
            k = n->end + 1;
        }
    sendChangeMessage();
}

void KVRiffMapV2::mouseUp (const juce::MouseEvent& e)
{
    if (! editEnabled)
        return;
    if (pressedNote != nullptr)
    {
        // String and strum notes are ended together by the release message that a null note stands
        // for. An FX note was started as a plain MIDI note and needs its own note off.
        if (feedbackOn() && pressedNote->kind != KVRiffNote::fxNote)
            noteFeedBackOff (nullptr);
        else if (feedbackOn() && controller != nullptr)
        {
            KVMidiEvent off;
            off.status = 0x80;
            off.data1 = (uint8_t) riffer.getFxNote (pressedNote->articulation);
            off.data2 = (uint8_t) (pressedNote->velocity & 0xFF);
            controller->postMidiEvent (off);
        }
        dragNotes.clear();
        pressedNote = nullptr;
    }
    else
    {
        bandRect = {};
        if (! e.mods.isCommandDown())
            bandBaseSelection.clear();
    }
    updatePopupMenu();
    commitGesture();
    // Runs last, since mouseMove skips the hover update while a note is still pressed.
    mouseMove (e);
}

void KVRiffMapV2::commitGesture()
{
    // One undo step for the whole gesture, and only when it left the notes
    // different from what they were at the press (a drag brought back to its
    // origin changes nothing).
    const auto start = std::move (gestureStart);
    // The snapshot was moved out of the member above, so a second mouseUp, such as the one from
    // mouseExit, finds none and adds no undo step.
    if (start != nullptr && riffer.editedRiff != nullptr && ! sameNotes (*start, *riffer.editedRiff))
        riffer.riffModified();
}

bool KVRiffMapV2::sameNotes (const KVRiff& a, const KVRiff& b)
{
    // The grid never relies on the order of a lane's list, and a move takes
    // notes out and puts them back, so the lanes are compared in step order.
    const auto ordered = [] (const std::list<KVRiffNote>& notes)
    {
        std::vector<const KVRiffNote*> v;
        for (auto& n : notes)
            v.push_back (&n);
        std::sort (v.begin(), v.end(), [] (const KVRiffNote* x, const KVRiffNote* y)
                   { return std::tie (x->begin, x->end) < std::tie (y->begin, y->end); });
        return v;
    };
    for (size_t list = 0; list < a.lanes.size(); ++list)
    {
        const auto x = ordered (a.lanes[list]), y = ordered (b.lanes[list]);
        // The form of std::equal with both end iterators also reports a difference when the lanes
        // hold unequal numbers of notes.
        if (! std::equal (x.begin(), x.end(), y.begin(), y.end(), [] (const KVRiffNote* m, const KVRiffNote* n) { return *m == *n; }))
            return false;
    }
    return true;
}

// Edit operations ---------------------------------------------------------------------

void KVRiffMapV2::setAttribute (Attribute attribute, int value, bool absolute)
{
    // Applies value to the selection. It does not commit; during a drag the undo step comes from
    // mouseUp.
    if (! editEnabled || selectedNotes.empty())
        return;
    // Relative changes are measured against the first note as it was before
    // any note moved, so every selected note moves by the same amount.
    const KVRiffNote firstBefore = **selectedNotes.begin();
    const auto* first = &firstBefore;
    for (auto* n : selectedNotes)
    {
        switch (attribute)
        {
            case fretAttr:
                // value is the target for the first note, and the others keep their distance: with
                // frets 3 and 5, a value of 6 gives 6 and 8. The limit works on each note alone,
                // so distances shrink at 0 and 22.
                n->fret = juce::jlimit (0, 22, n->fret + value - first->fret);
                if (juce::isPositiveAndBelow (n->lane, 6))
                    lastFrets[n->lane] = n->fret;
                if (auto* strum = noteAt (KVRiffer::strumLane, n->begin); strum != nullptr && strum->begin == n->begin)
                    riffer.setChord (strum, false);
                break;
            case velocityAttr:
                // An absolute value goes to the whole selection unchanged. Otherwise velocities
                // 100 and 60 with a value of 110 become 110 and 70.
                n->velocity = absolute ? value : juce::jlimit (0, 127, n->velocity + value - first->velocity);
                break;
            case offVelocityAttr:
                n->offVelocity = juce::jlimit (0, 127, n->offVelocity + value - first->offVelocity);
                break;
            case articulationAttr:
                // FX notes are held to 0 to 8, the range for which noteText has an acronym.
                n->articulation = n->kind == KVRiffNote::fxNote ? juce::jlimit (0, 8, value) : value;
                break;
            case legatoAttr:
                n->legato = value;
                break;
            default:
                setNoteAttribute (*n, firstBefore, attribute, value);
                break;
        }
        if (n->kind == KVRiffNote::strumNote)
            passOnToChordNotes (*n, attribute);
    }
    repaint();
}

void KVRiffMapV2::setNoteAttribute (KVRiffNote& n, const KVRiffNote& first, Attribute attribute, int value)
{
    // Relative attributes move every selected note by the first one's change.
    switch (attribute)
    {
        case expressionAttr: n.expressionPosition = juce::jlimit (1, 99, value); break;
        case vibratoAttr:
            n.vibratoPercentage = juce::jlimit (0, 100, n.vibratoPercentage + value - first.vibratoPercentage);
            break;
        case vibratoTypeAttr: n.vibratoType = value; break;
        case bendTypeAttr: n.setBendType (value); break;
        case durationAttr:
            n.durationPercentage = juce::jlimit (1, 100, n.durationPercentage + value - first.durationPercentage);
            break;
        case strumDirectionAttr: n.downStroke = value == 0; break;
        case strumTimeAttr: n.strumTime = juce::jlimit (1, 1000, n.strumTime + value - first.strumTime); break;
        case chordRootAttr:
        case chordTypeAttr:
        case chordPositionAttr:
            // The root moves by the first note's change and stops at 11 instead of wrapping: root
            // 10 raised by 3 stays at 11. Type and position are taken as given.
            if (attribute == chordRootAttr)
                n.chordRoot = juce::jlimit (0, 11, n.chordRoot + value - first.chordRoot);
            else if (attribute == chordTypeAttr)
                n.chordType = value;
            else
                n.chordPosition = value;
            if (attribute != chordPositionAttr && n.chordPosition == 3)
                n.chordPosition = 0;   // a user fingering does not survive another chord
            // The chord itself was edited here, so setChord is passed true; the calls that follow
            // a change to a string note pass false.
            if (n.kind == KVRiffNote::strumNote)
                riffer.setChord (&n, true);
            break;
        default: break;
    }
}

void KVRiffMapV2::passOnToChordNotes (const KVRiffNote& strum, Attribute attribute)
{
    if (attribute != velocityAttr && attribute != articulationAttr && attribute != legatoAttr)
        return;
    // Reaches only string notes that begin with the strum; a note held over from an earlier step
    // keeps its own values.
    for (int lane = 0; lane < juce::jmin (stringCount(), KVRiffer::maxStrings); ++lane)
        if (auto* n = noteAt (lane, strum.begin); n != nullptr && n->begin == strum.begin)
        {
            if (attribute == velocityAttr)
                n->velocity = strum.velocity;
            else if (attribute == articulationAttr)
                n->articulation = strum.articulation;
            else
                n->legato = strum.legato;
        }
}

void KVRiffMapV2::editOperation (int op)
{
    if (! editEnabled)
        return;
    switch (op)
    {
        case undoOp: undoRedo (false); break;
        case redoOp: undoRedo (true); break;
        // The copy must come first, because deleting empties the selection.
        case cutOp: copyToClipboard(); deleteSelectedNotes (false); break;
        case copyOp: copyToClipboard(); break;
        // Goes through the clipboard, so duplicating replaces what was copied before.
        case duplicateOp: copyToClipboard(); paste (true); break;
        case pasteOp: paste (false); break;
        case deleteOp: deleteSelectedNotes (false); break;
        case clearAllOp:
            if (riffer.editedRiff != nullptr && riffer.editedRiff->clear())
                clearSelection();
            riffer.riffModified();
            break;
        case newRiffOp:
            if (riffer.editedRiff != nullptr)
            {
                riffer.editedRiff->clear();
                riffer.editedRiff->measures = 1;
                riffer.editedRiff->name = "Untitled Riff";
            }
            clearSelection();
            riffer.riffInital (true);
            break;
        case selectAllOp: selectAll(); sendChangeMessage(); break;
        case extendOp: extendToNext(); break;
        case restrictOp: restrictToNextOnset(); break;
        default: break;
    }
    repaint();
}

void KVRiffMapV2::undoRedo (bool redo)
{
    // The history entry replaces every note the selection and the press point at.
    hoveredNote = pressedNote = nullptr;
    dragNotes.clear();
    // Without the snapshot a later mouseUp cannot commit the restored notes as a new edit.
    gestureStart.reset();
    // A false result from the riffer is answered with an alert.
    if (! (redo ? riffer.redo() : riffer.undo()))
        alert();
    clearSelection();
}

void KVRiffMapV2::deleteSelectedNotes (bool keepUncommitted)
{
    // The pointers move to a list and the set is emptied before notes are freed, so the set does
    // not hold or compare dead notes. pressedNote is not touched here; callers in the middle of a
    // press clear it themselves.
    const std::vector<KVRiffNote*> doomed (selectedNotes.begin(), selectedNotes.end());
    selectedNotes.clear();
    for (auto* n : doomed)
    {
        // Read in advance, since the note is gone after removeNote and the strum lookup still
        // needs its step.
        const int begin = n->begin, lane = n->lane;
        const bool stringNote = n->kind == KVRiffNote::stringNote;
        if (n == hoveredNote)
            hoveredNote = nullptr;
        riffer.removeNote (begin, lane, false);
        if (stringNote)
            if (auto* strum = noteAt (KVRiffer::strumLane, begin))
                riffer.setChord (strum, false);
    }
    clearSelection();
    // moveSelection passes true, because it puts the notes back right away and the gesture is
    // committed as a whole at release.
    if (! keepUncommitted)
        riffer.riffModified();
}

void KVRiffMapV2::selectAll()
{
    selectedNotes.clear();
    if (riffer.editedRiff == nullptr)
        return;
    for (int lane = 0; lane < stringCount(); ++lane)
        for (auto& n : *riffer.editedRiff->laneList (lane))
            selectedNotes.insert (&n);
    for (int lane : { (int) KVRiffer::fxLane, (int) KVRiffer::strumLane })
        for (auto& n : *riffer.editedRiff->laneList (lane))
            selectedNotes.insert (&n);
}

void KVRiffMapV2::enlargeSelectedNotesWithChordNotes()
{
    // Gathered apart, so that the loop does not walk over a set that is growing.
    Selection added;
    for (auto* s : selectedNotes)
        if (s->kind == KVRiffNote::strumNote)
            for (int i = 0; i < stringCount(); ++i)
                if (auto* x = noteAt (i, s->begin); x != nullptr && x->begin == s->begin)
                    added.insert (x);
    selectedNotes.insert (added.begin(), added.end());
}

void KVRiffMapV2::extendToNext()
{
    const int steps = getStepCount(), perMeasure = juce::jmax (1, (int) riffer.stepsPerMeasure);
    // Extends each note to the step before the next note on its lane, even in a later measure;
    // with no such note it stops at the end of a measure. With 16 steps to a measure, a note from
    // 4 to 5 ends at 9 if the next begins at 10, at 19 if it begins at 20, and at 15 if there is
    // none.
    for (auto* n : selectedNotes)
        for (int k = n->end + 1; k < steps; ++k)
        {
            if (noteAt (n->lane, k) != nullptr)
            {
                n->end = k - 1;
                break;
            }
            if (k - n->begin < perMeasure && (k + 1) % perMeasure == 0)
                n->end = k;
        }
    riffer.riffModified();
}

void KVRiffMapV2::restrictToNextOnset()
{
    for (auto* n : selectedNotes)
    {
        if (n->kind != KVRiffNote::stringNote)
            continue;
        // Cuts the note just before the next onset on any string: a note from 0 to 7 with another
        // string starting at 4 ends at 3. Notes that were already sounding do not count as an
        // onset.
        for (int k = n->begin; k < n->end; ++k)
        {
            bool onset = false;
            for (int l = 0; l < stringCount() && ! onset; ++l)
                if (auto* x = noteAt (l, k + 1))
                    onset = x->begin == k + 1;
            if (onset)
            {
                n->end = k;
                break;
            }
        }
    }
    riffer.riffModified();
}

void KVRiffMapV2::copyToClipboard()
{
    enlargeSelectedNotesWithChordNotes();
    clipboard.clear();
    // Stored by value, so the clipboard outlives deletion or undo of the notes it came from.
    for (auto* n : selectedNotes)
        clipboard.push_back (*n);
}

void KVRiffMapV2::paste (bool duplicate)
{
    if (clipboard.empty())
        return;
    clearSelection();
    const auto* e = &clipboard.front();
    int lastEnd = e->end;
    for (auto& c : clipboard)
    {
        if (c.begin < e->begin)
            e = &c;
        lastEnd = juce::jmax (lastEnd, (int) c.end);
    }
    // The earliest copied note lands on the target and the others keep their distance to it.
    // Copies from 0 to 3 and 4 to 7 are duplicated with an offset of 8, to 8 to 11 and 12 to 15.
    const int target = duplicate ? lastEnd + 1 : hoverStep;
    if (target == e->begin && noteAt (e->lane, e->begin) != nullptr)
        return;
    const int offset = target - e->begin, steps = getStepCount();
    // Checked for the whole clipboard before a note is placed. Without a hovered step the target
    // is -1, which fails here as well.
    for (auto& c : clipboard)
        if (c.begin + offset < 0 || c.begin + offset >= steps)
        {
            alert();
            return;
        }
    bool placed = false;
    for (auto& c : clipboard)
    {
        const int t = c.begin + offset;
        KVRiffNote* u = noteAt (c.lane, t);
        if (u != nullptr)
        {
            // Read before the occupant is shortened, as the pasted note may not reach past this
            // end. A four step note pasted on step 4 of a note from 2 to 6 leaves that one with 2
            // to 3 and takes 4 to 6 itself.
            const int occupantEnd = u->end;
            if (u->begin < t)
            {
                u->end = t - 1;
                u = riffer.addNote (t, c.lane, 0, 0, false);
            }
            if (u == nullptr)
                continue;
            *u = c;
            u->begin = t;
            u->end = juce::jmin (occupantEnd, t + c.end - c.begin);
            if (u->kind == KVRiffNote::strumNote && u->chordRoot == -1)
                riffer.setChord (u, false);   // a chord not yet known is read from the strings it lands on
        }
        else
        {
            u = riffer.addNote (t, c.lane, 0, 0, false);
            if (u == nullptr)
                continue;
            *u = c;
            u->begin = u->end = t;
            // On a free step the note grows to its copied length but stops before another note or
            // the end of the riff.
            while (u->end - u->begin < c.end - c.begin && u->end + 1 < steps && noteAt (c.lane, u->end + 1) == nullptr)
                ++u->end;
        }
        // Inserted after begin has its final value, because the selection is ordered by it.
        selectedNotes.insert (u);
        placed = true;
    }
    if (placed)
        riffer.riffModified();
    sendChangeMessage();
}

void KVRiffMapV2::splitAt (int s)
{
    // The loop below changes the selection, so it walks over a copy.
    const std::vector<KVRiffNote*> notes (selectedNotes.begin(), selectedNotes.end());
    auto splitOne = [this, s] (KVRiffNote* n) -> KVRiffNote*
    {
        // The copy keeps the old end, so the right part gets it along with the other fields. A
        // note from 2 to 6 split at 4 becomes 2 to 3 and 4 to 6.
        const KVRiffNote old = *n;
        n->end = s - 1;
        auto* r = riffer.addNote (s, old.lane, old.fret, old.velocity, false);
        if (r != nullptr)
        {
            *r = old;
            r->begin = s;
        }
        return r;
    };
    for (auto* n : notes)
    {
        // The step must lie after the note's begin, or the left part would be empty. A string note
        // already cut along with its strum now ends at s - 1 and is not cut a second time.
        if (! (n->begin < s && s <= n->end))
            continue;
        // The left part leaves the selection and the right part takes its place, so a following
        // split acts on the right part.
        selectedNotes.erase (n);
        // Splitting a strum also splits the string notes under it, selected or not; just those
        // that were selected stay in the selection.
        if (n->kind == KVRiffNote::strumNote)
            for (int l = 0; l < stringCount(); ++l)
                if (auto* x = noteAt (l, n->begin); x != nullptr && x->begin < s && s <= x->end)
                {
                    const bool wasSelected = selectedNotes.erase (x) > 0;
                    if (auto* r = splitOne (x); r != nullptr && wasSelected)
                        selectedNotes.insert (r);
                }
        if (auto* r = splitOne (n))
            selectedNotes.insert (r);
    }
}

void KVRiffMapV2::glueSelection()
{
    const int steps = getStepCount();
    for (int lane = 0; lane < stringCount(); ++lane)
    {
        std::vector<KVRiffNote*> taken;
        for (auto* n : selectedNotes)
            if (n->lane == lane && n->kind == KVRiffNote::stringNote)
                taken.push_back (n);
        // Taken out before notes are removed, so the selection keeps no pointer to a deleted one.
        // The glued note does not return to it.
        for (auto* n : taken)
            selectedNotes.erase (n);
        // A single note is joined with the next one on its lane across any gap: 0 to 1 and 6 to 7
        // become 0 to 7. The neighbour's end is read before its removal, and the note grows only
        // afterwards, so the two do not overlap when removeNote looks for step k.
        if (taken.size() == 1)
        {
            auto* g = taken.front();
            for (int k = g->end + 1; k < steps; ++k)
                if (auto* x = noteAt (lane, k))
                {
                    const int end = x->end;
                    riffer.removeNote (k, lane, true);
                    g->end = end;
                    break;
                }
        }
        else if (taken.size() > 1)
        {
            auto* first = taken.front();
            int end = first->end;
            std::vector<int> begins;
            // With several notes the first survives and takes the furthest end. The begins are
            // collected so that removal works by step and lane instead of through pointers to
            // notes already freed.
            for (auto* n : taken)
            {
                end = juce::jmax (end, (int) n->end);
                if (n != first)
                    begins.push_back (n->begin);
            }
            for (int b : begins)
                riffer.removeNote (b, lane, true);
            first->end = end;
        }
    }
    // The hovered note may be one of those removed; the next mouseMove finds it anew.
    hoveredNote = nullptr;
}

// Menus and keys ---------------------------------------------------------------------

void KVRiffMapV2::updatePopupMenu()
{
    popupMenu = std::make_unique<juce::PopupMenu>();
    popupMenu->setLookAndFeel (&KVLookAndFeelV1::getDefault());   // the skin draws the icons' frames
    const bool any = ! selectedNotes.empty();
    const juce::String cmd = "(Cmd + ";
    auto add = [this] (int op, const juce::String& text, bool enabled)
    {
        popupMenu->addItem (op, text, enabled, false, editIcon (op));
    };
    add (undoOp, "Undo " + cmd + "Z)", true);
    add (redoOp, "Redo " + cmd + "Shift + Z)", true);
    popupMenu->addSeparator();
    add (cutOp, "Cut " + cmd + "X)", any);
    add (copyOp, "Copy " + cmd + "C)", any);
    add (duplicateOp, "Duplicate " + cmd + "D)", any);
    add (pasteOp, "Paste " + cmd + "V)", ! clipboard.empty());
    add (deleteOp, "Delete (Delete)", any);
    add (clearAllOp, "Clear All " + cmd + "Delete)", true);
    popupMenu->addSeparator();
    const juce::String laneWord = hoverLane == KVRiffer::strumLane ? "Strum " : hoverLane == KVRiffer::fxLane ? "FX "
                                : hoverLane == -1 ? " " : "Notes ";
    add (selectAllOp, "Select All " + laneWord + cmd + "A)", true);
    // Copied before the tool items are added, so editMenu holds the edit commands alone.
    editMenu = *popupMenu;
    popupMenu->addSeparator();
    const std::pair<int, const char*> tools[] = { { 0, "Select (1)" }, { 1, "Move (2)(Shift)" }, { 2, "Draw (6)(Alt)" },
                                                  { 3, "Erase (5)" }, { 6, "Split (3)(Cmd + Alt)" }, { 7, "Glue (4)" } };
    for (auto& [tool, text] : tools)
        popupMenu->addItem (100 + tool, text, true, activeTool == tool, toolIcon (tool));
}

// Handles shortcuts and the tool digits. Each path returns false, even for a key that was used, so
// JUCE also offers the key to the parent components.
bool KVRiffMapV2::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const int code = key.getKeyCode();
    const bool deleteKey = code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey;
    if (mods.isCommandDown())
    {
        // With Command held the text character need not be the plain letter, so the key code is
        // compared as well.
        const int kc = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
        if (c == 'a' || kc == 'a')
        {
            if (editEnabled)
            {
                selectAll();
                repaint();
            }
            sendChangeMessage();
            return false;
        }
        if (c == 'c' || kc == 'c') { editOperation (copyOp); return false; }
        if (c == 'd' || kc == 'd') { editOperation (duplicateOp); return false; }
        if (c == 'v' || kc == 'v') { editOperation (pasteOp); return false; }
        if (c == 'x' || kc == 'x') { editOperation (cutOp); return false; }
        if (c == 'z' || kc == 'z')
        {
            if (editEnabled)
                undoRedo (mods.isShiftDown());
            repaint();
            sendChangeMessage();
            return false;
        }
        if (deleteKey) { editOperation (clearAllOp); return false; }
    }
    else if (deleteKey && ! selectedNotes.empty())
    {
        if (editEnabled)
        {
            deleteSelectedNotes (false);
            repaint();
        }
        return false;
    }
    // Indexed by the digit less one, in the order that the menu texts announce: key 3 gives index
    // 2, the Split tool.
    static const int toolOfDigit[] = { selectTool, moveTool, splitTool, glueTool, eraseTool, drawTool };
    int digit = -1;
    if (code >= '1' && code <= '6')
        digit = code - '1';
    else if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad6)
        digit = code - juce::KeyPress::numberPad1;
    if (digit >= 0)
        chosenTool = toolOfDigit[digit];
    checkEditToolState();
    return false;
}

// MIDI file drop ---------------------------------------------------------------------

bool KVRiffMapV2::isMidiFilePath (const juce::String& path)
{
    // Judges by the extension alone, in either case, and does not open the file.
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return ext == ".mid" || ext == ".midi";
}

bool KVRiffMapV2::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file counts, and a playing riffer refuses the drag.
    return ! riffer.isOn() && ! files.isEmpty() && isMidiFilePath (files[0]);
}

void KVRiffMapV2::fileDragMove (const juce::StringArray&, int x, int y)
{
    const int perMeasure = juce::jmax (1, (int) riffer.stepsPerMeasure);
    // With 16 steps to a measure a mouse on step 20 gives measure 1, the second one. Left or right
    // of the steps gives -1.
    const int measure = x < 0 || x >= stepWidth * getStepCount() ? -1 : x / (stepWidth * perMeasure);
    const int area = y > 116 && hasStrumLane ? (int) KVRiffer::strumLane : y < 43 ? -1 : 0;
    if (measure != dropMeasure || area != dropArea)
    {
        dropMeasure = measure;
        dropArea = area;
        repaint();
    }
}

void KVRiffMapV2::fileDragExit (const juce::StringArray&)
{
    // Resetting the measure is enough, since both paint and filesDropped need a valid measure as
    // well as a valid area.
    dropMeasure = -1;
    repaint();
}

void KVRiffMapV2::filesDropped (const juce::StringArray& files, int, int)
{
    // The target comes from the last fileDragMove, not from the drop position. The riffer is asked
    // again because it may have started during the drag.
    if (riffer.isOn() || dropMeasure == -1 || dropArea == -1 || files.isEmpty() || ! isMidiFilePath (files[0]))
        return;
    // Conversion may replace the notes, so the pointers to them are dropped first.
    hoveredNote = pressedNote = nullptr;
    selectedNotes.clear();
    if (riffer.convertMidiToRiff (files[0], dropMeasure, dropArea == KVRiffer::strumLane, 0, false))
        riffer.riffInital (true);
    dropMeasure = dropArea = -1;
    clearSelection();
}

// Audition ---------------------------------------------------------------------

void KVRiffMapV2::noteFeedBack (const KVRiffNote* n)
{
    if (! feedbackOn() || n == nullptr || controller == nullptr)
        return;
    if (n->kind == KVRiffNote::fxNote)
    {
        // An FX sound is a plain MIDI note. The note off goes out ahead of the note on, so a sound
        // still running is started afresh.
        KVMidiEvent e;
        e.data1 = (uint8_t) riffer.getFxNote (n->articulation);
        e.data2 = (uint8_t) (n->velocity & 0xFF);
        e.status = 0x80;
        controller->postMidiEvent (e);
        e.status = 0x90;
        controller->postMidiEvent (e);
        return;
    }
    // The key switch for the articulation is pressed and released before the note, so that it is
    // already in effect when the note starts.
    KVMidiEvent keySwitch;
    keySwitch.data1 = (uint8_t) riffer.getArticulationKeyswitch (n->articulation, true, false);
    keySwitch.data2 = 80;
    keySwitch.status = 0x90;
    controller->postMidiEvent (keySwitch);
    keySwitch.status = 0x80;
    controller->postMidiEvent (keySwitch);
    if (n->kind == KVRiffNote::strumNote)
    {
        // The callback gets the first selected note, or null when nothing is selected, and not the
        // note passed in.
        if (strumClickCallback)
            strumClickCallback (selectedNotes.empty() ? nullptr : *selectedNotes.begin());
        return;
    }
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext.string = n->lane;
    msg.ext.fret = n->fret;
    msg.ext.velocity = n->velocity;
    controller->postCtrlMsg (msg);
}

void KVRiffMapV2::noteFeedBackOff (const KVRiffNote* n)
{
    if (controller == nullptr)
        return;
    KVCtrlMsg msg;
    // A null note asks for the release of whatever is sounding. feedbackOn is not tested here, so
    // a note can still be ended after feedback was switched off.
    msg.type = n != nullptr ? KVCtrlMsg::NoteOff : KVCtrlMsg::ReleaseAllShort;
    if (n != nullptr)
    {
        msg.ext.velocity = n->offVelocity;
        msg.ext.string = n->lane;
        msg.ext.fret = n->fret;
    }
    controller->postCtrlMsg (msg);
}
