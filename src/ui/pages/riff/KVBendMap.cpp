/*
 * Edits the bend points of one note in a small window that can itself be dragged by its lower
 * strip. A press goes to pickPoint, which sets selectedPoint, or else starts a window move;
 * mouseDrag follows whichever began and mouseUp ends both. dragPoint writes straight into the
 * riff's note and sends a change message. Picking, dragging and painting fetch the note through
 * getNote, because the stored pointer may be stale.
 */
#include "ui/pages/riff/KVBendMap.h"

#include "ui/foundation/KVPictures.h"

namespace
{
constexpr double minGap = 0.02;             // closest two points may come, in note lengths
constexpr int rowValues[] = { 4, 3, 2, 1, 0 };
const juce::Colour curveColour (0xff00b0ec);
constexpr int lanesOfARiff = 8;               // strings, FX and strum
} // namespace

KVBendMap::KVBendMap (KVBendMap** slot, const KVRiff* r, KVRiffNote* n)
    : backgroundImage (KVPictures::get ("bendMapBackground")), riff (r), note (n), ownerSlot (slot)
{
    closeButton = std::make_unique<FXClickButton> (this, KVPictures::get ("firstGenCloseStrip"));
    addAndMakeVisible (*closeButton);
    // setSize calls resized, which places closeButton, so the button must exist by now.
    setSize (width, height);
}

KVBendMap::~KVBendMap() = default;

void KVBendMap::setNote (KVRiffNote* n)
{
    note = n;
    // The index referred to the old note's points.
    selectedPoint = -1;
    repaint();
}

KVRiffNote* KVBendMap::getNote() const
{
    // The note is used only while it is still one of the riff's string notes;
    // undo and loading replace the riff's notes under the window.
    if (note == nullptr || riff == nullptr)
        return nullptr;
    // Only addresses are compared, so a stale pointer is not dereferenced; the kind is read from
    // the list's own entry.
    for (int lane = 0; lane < lanesOfARiff; ++lane)
        if (const auto* list = riff->laneList (lane))
            for (const auto& n : *list)
                if (&n == note)
                    return n.kind == KVRiffNote::stringNote ? note : nullptr;
    return nullptr;
}

// A drag can ask for 1 to 4 but never 0. dragPoint takes -1 as no change of height.
int KVBendMap::valueForDrag (int y)
{
    if (y < 41 || y > 157)
        return -1;
    const int r = juce::jmax (0, (y - 53) / 26);
    return r < 4 ? 4 - r : -1;
}

void KVBendMap::mouseDown (const juce::MouseEvent& e)
{
    pickPoint (e.x, e.y);
    // Points win over the window: row 0 lies at 151, so a press at 154 on one of its points picks
    // the point.
    if (selectedPoint < 0 && e.y >= 152)
    {
        dragger.startDraggingComponent (this, e);
        movingWindow = true;
    }
}

void KVBendMap::pickPoint (int x, int y)
{
    selectedPoint = -1;
    auto* n = getNote();
    if (n == nullptr || y < 41 || n->bendPoints.empty())
        return;
    const double t = (x - curveLeft) / (double) curveWidth;
    for (int value : rowValues)
    {
        // Rows are 26 pixels apart, so a reach of 5 matches one row at most. Across, 0.02 of 340
        // pixels is 6.8: a point at 0.5, drawn at x 204, is caught from 198 to 210.
        if (std::abs (y - rowY (value)) > 5)
            continue;
        for (size_t i = 0; i < n->bendPoints.size(); ++i)
        {
            const auto& p = n->bendPoints[i];
            if (p.value == value && std::abs (t - p.position) <= minGap)
            {
                selectedPoint = (int) i;
                return;
            }
        }
    }
}

void KVBendMap::mouseDrag (const juce::MouseEvent& e)
{
    if (movingWindow)
    {
        dragger.dragComponent (this, e, nullptr);
        return;
    }
    dragPoint (e.x, e.y);
}

bool KVBendMap::valueMayChange (int bendType, int index) const
{
    switch (bendType)
    {
        case 1: return index == 1;                 // the peak of a bend
        case 2: return index == 1 || index == 2;   // the plateau of a bend and release
        case 3: return index == 0;                 // the start of a release
        default: return false;
    }
}

void KVBendMap::dragPoint (int x, int y)
{
    auto* n = getNote();
    if (n == nullptr || ! juce::isPositiveAndBelow (selectedPoint, (int) n->bendPoints.size()))
        return;
    auto& points = n->bendPoints;
    const size_t i = (size_t) selectedPoint;
    double position = points[i].position;
    int value = points[i].value;

    // Time and height are judged apart: a drag beyond the curve's sides can still change the
    // height, and a refused height still lets the point move in time.
    if (x >= curveLeft && x <= curveLeft + curveWidth)
    {
        // A point neither crosses nor crowds a neighbour; a refused move leaves it where it was.
        const double t = (x - curveLeft) / (double) curveWidth;
        // With the previous point at 0.5, x 210 gives t 0.518 and is refused, while x 211 gives
        // 0.521 and is accepted.
        const bool crowdsBefore = i > 0 && points[i - 1].position >= t - minGap;
        const bool crowdsAfter = i + 1 < points.size() && points[i + 1].position <= t + minGap;
        if (! crowdsBefore && ! crowdsAfter)
            position = t;
    }
    const int candidate = valueForDrag (y);
    if (candidate > 0 && valueMayChange (n->bendType, selectedPoint))
        value = candidate;

    if (position == points[i].position && value == points[i].value)
        return;
    // The plateau of a bend and release rises and falls as one; its ends only move in time.
    if (n->bendType == 2 && (selectedPoint == 1 || selectedPoint == 2) && points.size() > 2)
        points[1].value = points[2].value = value;
    else
        points[i].value = value;
    points[i].position = position;
    sendChangeMessage();
    repaint();
}

void KVBendMap::mouseUp (const juce::MouseEvent&)
{
    selectedPoint = -1;
    movingWindow = false;
}

void KVBendMap::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    const auto* n = getNote();
    if (n == nullptr || n->bendPoints.empty())
        return;
    const auto& points = n->bendPoints;
    auto X = [&] (size_t i) { return (float) (curveLeft + curveWidth * points[i].position); };
    auto Y = [&] (size_t i) { return (float) rowY (points[i].value); };
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setColour (curveColour);
    g.drawLine ((float) curveLeft, Y (0), X (0), Y (0), 2.0f);
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i + 1 == points.size())
            g.drawLine (X (i), Y (i), (float) (curveLeft + curveWidth), Y (i), 2.0f);
        else if (points[i].value == points[i + 1].value)
            g.drawLine (X (i), Y (i), X (i + 1), Y (i + 1), 2.0f);
        else
        {
            // A quarter ellipse: a rise leaves the point flat and arrives steep, a fall the other way round.
            const bool rising = points[i].value < points[i + 1].value;
            // Angles run clockwise from twelve o'clock. A rise is centred above this point and
            // sweeps from three o'clock, the next point, to six, this one. A fall is centred above
            // the next point and sweeps from six, the next point, to nine, this one.
            const float cx = rising ? X (i) : X (i + 1), cy = rising ? Y (i + 1) : Y (i);
            const float rx = X (i + 1) - X (i), ry = std::abs (Y (i) - Y (i + 1));
            juce::Path arc;
            arc.addCentredArc (cx, cy, rx, ry, 0.0f, rising ? juce::MathConstants<float>::halfPi : juce::MathConstants<float>::pi,
                               rising ? juce::MathConstants<float>::pi : 1.5f * juce::MathConstants<float>::pi, true);
            g.strokePath (arc, stroke);
        }
        g.fillEllipse (X (i) - 2.0f, Y (i) - 2.0f, 5.0f, 5.0f);
    }
}

void KVBendMap::resized()
{
    closeButton->setBounds (349, 154, 26, 26);
}

void KVBendMap::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;
    // The slot is cleared first so that the page keeps no dangling pointer. The window must have
    // been created with new, and no member may be touched after the delete.
    if (ownerSlot != nullptr)
        *ownerSlot = nullptr;
    delete this;
}
