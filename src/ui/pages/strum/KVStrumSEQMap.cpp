/*
 * Draws and edits the sequencer's current pattern as a grid, where a note's row is its place in
 * strumSEQNotes_ and its columns run from begin to end, both included. Mouse positions become a
 * hover cell; a press takes the note there or makes one, and grab() records the note, its pattern
 * and the starting velocity for the drags that follow. Edits repaint, send a change message and
 * notify the sequencer. The pattern pointer can be null or change between events, so handlers
 * fetch it again through pattern().
 */
#include "ui/pages/strum/KVStrumSEQMap.h"

#include "generators/KVSequencer.h"

// The order is the row order and the length must stay equal to numRows. Index 8, note 71, is the
// first string row and has to match firstStringRow.
const std::vector<int> KVStrumSEQMap::strumSEQNotes_ { 83, 81, 79, 78, 77, 76, 74, 72, 71, 69, 67, 65, 64, 62 };

const std::map<int, juce::String> KVStrumSEQMap::artNames_ {
    { 83, "U.Stroke" }, { 81, "D.Stroke" }, { 79, "D.Stroke" }, { 78, "Mute" },   { 77, "Mute" },
    { 76, "U.Stroke" }, { 74, "D.Stroke" }, { 72, "D.Stroke" }, { 71, "Single" }, { 69, "Single" },
    { 67, "Single" },   { 65, "Single" },   { 64, "Single" },   { 62, "Single" }
};

KVStrumSEQMap::KVStrumSEQMap (KVSequencer& s, int* velocity, const juce::Image& divider, juce::Label* readout)
    : sequencer (s), defaultVelocity (velocity), dividerImage (divider), readoutLabel (readout)
{
    // At least one column is kept when there are no steps. With 16 steps the grid is 288 by 224
    // pixels.
    setSize (juce::jmax (1, stepCount()) * cellWidth, numRows * cellHeight);
}

KVStrumSEQMap::~KVStrumSEQMap() = default;

int KVStrumSEQMap::rowOf (int note)
{
    for (size_t r = 0; r < strumSEQNotes_.size(); ++r)
        if (strumSEQNotes_[r] == note)
            return (int) r;
    return -1;
}

juce::Colour KVStrumSEQMap::velocityColour (int velocity)
{
    // Louder notes shift from blue to red: velocity 100 gives red 200 and blue 55. The mask keeps
    // red in one byte, so the scale holds up to 127 and would start over at 128.
    const auto red = (juce::uint32) ((2 * velocity) & 0xff);
    return juce::Colour (0xd4000000u | (red << 16) | (255u - red));
}

std::vector<int> KVStrumSEQMap::dividerPositions (int timeSignature)
{
    // Beats of a measure: 72 pixels (four sixteenths) for straight signatures,
    // 54 (three triplet sixteenths) for the triplet ones.
    static const int counts[6] = { 3, 4, 4, 4, 5, 4 };
    static const int spacings[6] = { 72, 72, 72, 72, 54, 54 };
    std::vector<int> xs;
    if (timeSignature < 0 || timeSignature >= 6)
        return xs;
    // The loop starts at 1 and stops before the count, so only inner beat borders are listed:
    // index 0 gives 71 and 143.
    for (int k = 1; k < counts[timeSignature]; ++k)
        xs.push_back (k * spacings[timeSignature] - 1);
    return xs;
}

int KVStrumSEQMap::dragVelocity (int atDown, int yAtDown, int y, bool fine)
{
    // y grows downwards, so moving up raises the velocity. From 90, a drag up by 20 pixels gives
    // 110, or 94 with Shift; with Shift, less than 5 pixels changes nothing.
    return juce::jlimit (1, 127, atDown + (yAtDown - y) / (fine ? 5 : 1));
}

int KVStrumSEQMap::currentStep (double hitIndex, int steps)
{
    if (steps <= 0)
        return -1;
    // Hit indices count from 1 and wrap: with 16 steps, 1 and 17 both give step 0. An index below
    // 1 gives -1, since the remainder keeps its sign, and then no note matches.
    return ((int) hitIndex - 1) % steps;
}

int KVStrumSEQMap::stepCount() const
{
    return sequencer.stepsPerCycle;
}

juce::Rectangle<int> KVStrumSEQMap::gridBoundsAt (juce::Point<int> topLeft) const
{
    return { topLeft.x, topLeft.y, stepCount() * cellWidth, numRows * cellHeight };
}

KVSEQPattern* KVStrumSEQMap::pattern() const
{
    return sequencer.pattern;
}

KVSEQNote* KVStrumSEQMap::noteAt (int column, int row) const
{
    auto* p = pattern();
    if (p == nullptr || row < 0 || row >= numRows)
        return nullptr;
    for (auto& n : p->notes)
        if (n.note == strumSEQNotes_[(size_t) row] && n.begin <= column && column <= n.end)
            return &n;
    return nullptr;
}

juce::String KVStrumSEQMap::readoutText() const
{
    if (hoverColumn < 0 || hoverRow < 0 || hoverRow >= numRows)
        return {};
    const auto it = artNames_.find (strumSEQNotes_[(size_t) hoverRow]);
    juce::String text = it != artNames_.end() ? it->second : juce::String();
    // Over a note the text reads like "D.Stroke | Vel: 90"; over an empty cell it is the name
    // alone.
    if (const auto* n = noteAt (hoverColumn, hoverRow))
        text << " | Vel: " << n->velocity;
    return text;
}

void KVStrumSEQMap::dropGrab()
{
    draggedNote = nullptr;
    draggedPattern = nullptr;
}

KVSEQNote* KVStrumSEQMap::liveDraggedNote()
{
    // The current pattern can change under a drag (a pattern key switch, the
    // host automating the pattern index, a load): the grab then ends.
    auto* p = pattern();
    if (draggedNote == nullptr || p == nullptr || p != draggedPattern)
    {
        dropGrab();
        return nullptr;
    }
    // Only addresses are compared, so a note already removed from the list is never read through
    // the old pointer.
    for (auto& n : p->notes)
        if (&n == draggedNote)
            return draggedNote;
    dropGrab();
    return nullptr;
}

void KVStrumSEQMap::edited()
{
    repaint();
    sendChangeMessage();
    sequencer.notifyPatternChanged();
}

void KVStrumSEQMap::hoverAt (juce::Point<int> position)
{
    // Negative positions are caught before dividing, because -5 / 18 is 0 in C++ and would count
    // as the first column.
    const int column = position.x >= 0 ? position.x / cellWidth : -1;
    const int row = position.y >= 0 ? position.y / cellHeight : -1;
    if (column != hoverColumn || row != hoverRow)
    {
        hoverColumn = column;
        hoverRow = row;
        repaint();
    }
}

void KVStrumSEQMap::mouseMove (const juce::MouseEvent& e)
{
    if (draggedNote == nullptr)
        hoverAt (e.getPosition());
}

void KVStrumSEQMap::mouseExit (const juce::MouseEvent&)
{
    // A drag that leaves the grid keeps its hover cell, so the read-out stays on the dragged note;
    // mouseUp() sets the cell again.
    if (draggedNote != nullptr)
        return;
    hoverColumn = hoverRow = -1;
    repaint();
}

// The pattern must not be null; mouseDown() checks that. For a new note at column 4, a note from 2
// to 6 is cut to 2 to 3, one starting at 4 is removed and one starting at 5 stays. When the click
// is on a string row, notes on string rows are left alone, so strings can sound together.
void KVStrumSEQMap::makeRoom (int column, int row)
{
    auto& notes = pattern()->notes;
    const bool stringClick = isStringRow (row);
    for (auto it = notes.begin(); it != notes.end();)
    {
        if (stringClick && isStringRow (rowOf (it->note)))
        {
            ++it;
            continue;
        }
        if (it->begin == column)
        {
            it = notes.erase (it);
            continue;
        }
        if (it->begin < column && it->end >= column)
            it->end = column - 1;
        ++it;
    }
}

// The velocity and height at the press are kept so that each drag step is computed from the same
// start and does not add up.
void KVStrumSEQMap::grab (KVSEQNote* note, int y)
{
    draggedNote = note;
    draggedPattern = pattern();
    mouseDownY = y;
    velocityAtDown = note->velocity;
}

void KVStrumSEQMap::mouseDown (const juce::MouseEvent& e)
{
    hoverAt (e.getPosition());
    const int c = hoverColumn, r = hoverRow;
    auto* p = pattern();
    if (c < 0 || r < 0 || r >= numRows || p == nullptr || ! isEnabled())
        return;

    if (auto* covering = noteAt (c, r))
    {
        grab (covering, e.getPosition().y);
        return;
    }

    // Room is made before the note is added, as makeRoom() would otherwise remove the new note,
    // which starts in this very column.
    makeRoom (c, r);
    KVSEQNote note;
    note.note = strumSEQNotes_[(size_t) r];
    note.velocity = defaultVelocity != nullptr ? *defaultVelocity : 90;
    note.begin = c;
    note.end = c;
    p->notes.push_back (note);
    edited();
    // The grab must point at the element in the list, not at the local copy, so it follows
    // push_back().
    grab (&p->notes.back(), e.getPosition().y);
}

// A note that begins after the dragged one and no later than the column stops the extension. With
// a note at column 6, a note from 2 can be drawn to 5 but not to 6.
bool KVStrumSEQMap::extensionBlocked (const KVSEQNote& dragged, int column) const
{
    const int draggedRow = rowOf (dragged.note);
    for (const auto& n : pattern()->notes)
    {
        if (&n == &dragged || n.begin <= dragged.begin || n.begin > column)
            continue;
        const int row = rowOf (n.note);
        // Several strings may sound at once: another string never stops a string note.
        if (isStringRow (draggedRow) && isStringRow (row) && row != draggedRow)
            continue;
        return true;
    }
    return false;
}

void KVStrumSEQMap::mouseDrag (const juce::MouseEvent& e)
{
    auto* d = liveDraggedNote();
    if (d == nullptr)
        return;
    const auto pos = e.getPosition();
    const int c = pos.x >= 0 ? pos.x / cellWidth : -1;
    if (pos.x < 0 || c >= stepCount() || ! isEnabled())
        return;

    // The end follows the pointer back as far as the note's first column; further left it stays
    // where it was. To the right it moves only if nothing blocks the way, while the velocity below
    // changes in either case.
    if (c <= d->end)
    {
        if (c >= d->begin)
            d->end = c;
    }
    else if (! extensionBlocked (*d, c))
    {
        d->end = c;
    }
    d->velocity = dragVelocity (velocityAtDown, mouseDownY, pos.y, e.mods.isShiftDown());
    // Only the column is updated: the row stays on the note, since vertical movement means
    // velocity here.
    hoverColumn = c;
    edited();
}

void KVStrumSEQMap::mouseUp (const juce::MouseEvent& e)
{
    dropGrab();
    hoverAt (e.getPosition());
}

// The presses of a double-click reach mouseDown() first, so on an empty cell a note is placed and
// then removed here. Notes that makeRoom() cut for it stay cut.
void KVStrumSEQMap::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* p = pattern();
    if (hoverColumn < 0 || hoverRow < 0 || hoverRow >= numRows || ! isEnabled() || p == nullptr || p->notes.empty())
        return;
    const auto* target = noteAt (hoverColumn, hoverRow);
    if (target == nullptr)
        return;
    // The grab is released before the note is deleted, so draggedNote cannot point at freed
    // memory.
    if (draggedNote == target)
        dropGrab();
    p->notes.remove_if ([target] (const KVSEQNote& n) { return &n == target; });
    sequencer.notifyPatternChanged();
    repaint();
    sendChangeMessage();
}

void KVStrumSEQMap::paint (juce::Graphics& g)
{
    for (int x : dividerPositions (sequencer.timeSignature))
        g.drawImageAt (dividerImage, x, 0);

    const int steps = stepCount();
    const auto* p = pattern();
    if (p != nullptr && steps > 0)
    {
        const bool running = sequencer.isOn();
        const int playingStep = running ? currentStep (sequencer.hitIndex, steps) : -1;
        for (const auto& n : p->notes)
        {
            const int row = rowOf (n.note);
            // Notes outside the row table or past the cycle are not drawn but stay in the pattern.
            if (row < 0 || n.begin >= steps)
                continue;
            const int x0 = cellWidth * n.begin, y0 = cellHeight * row;
            // The span counts the columns after the first, cut at the last step. A note from 2 to
            // 4 has span 2 and a fill 43 pixels wide; a single-step note has span 0 and a fill of
            // 7.
            const int span = juce::jmin (n.end, steps - 1) - n.begin;
            g.setColour (juce::Colours::black);
            g.drawRect (x0 + 4, y0 + 3, cellWidth * span + 9, 9, 1);
            g.drawRect (x0 + 5, y0 + 4, cellWidth * span + 9, 9, 1);
            const bool playing = running && n.begin <= playingStep && playingStep <= n.end;
            g.setColour (playing ? juce::Colour (0xb3ffffff) : velocityColour (n.velocity));
            g.fillRect (x0 + 5, y0 + 4, cellWidth * span + 7, 7);
        }
    }

    // The read-out is refreshed while painting, so the repaint after a hover change or an edit
    // updates it. Without a hover cell the label keeps its last text.
    if (readoutLabel != nullptr && hoverColumn >= 0 && hoverRow >= 0 && hoverRow < numRows)
        readoutLabel->setText (readoutText(), juce::dontSendNotification);
}
