/*
 * Lets the mouse edit the EQ's bands over their drawn response, and keeps no band values of its
 * own. The drag and double-click handlers turn pixels into values and write them through the
 * plugin API; refresh() then re-reads the parameters, rebuilds the point centres, the band
 * responses and their sum, and repaints. The frequency grid made in the constructor must exist
 * before refresh() runs. A drag's state is set in mouseDown() and ends in mouseUp(). Change
 * messages tell listeners of a new selection or an edited band.
 */
#include "ui/pages/fx/EQControlPanel.h"

#include "fx/EQParamsRange.h"
#include "fx/KVEQV1.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/FXRoundPoint.h"

#include <cmath>

namespace
{
// The point colours' first entry is the summed curve's; band b takes entry b + 1.
juce::Colour summedCurveColour() { return juce::Colour (FXRoundPoint::pointColors_[0]); }
constexpr juce::uint32 summedAreaArgb = 0x1700b0ec;
constexpr float r = (float) EQControlPanel::pointRadius;
// Both scales leave a margin of pointRadius. Vertically 187 pixels span 36 dB: y = 9 is +18 dB and
// y = 196 is -18 dB, about 0.19 dB a pixel. Horizontally the log frequency range spans x = 9 to
// 1010.
constexpr float xScale = (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / (1019.0f - 2.0f * r);
constexpr float xOffset = EQParamsRange::minFreqInLog10 - r * xScale;
constexpr float yScale = -36.0f / (205.0f - 2.0f * r);
constexpr float yOffset = 18.0f - r * yScale;
// A cut has no gain to edit: its point stays on the 0 dB row and drags leave its gain parameter
// alone.
bool isCut (int type) { return type == EQControlPanel::lowCut || type == EQControlPanel::highCut; }
} // namespace

float EQControlPanel::pixelToFrequency (float x) { return std::pow (10.0f, x * xScale + xOffset); }
float EQControlPanel::frequencyToPixel (float f) { return (std::log10 (f) - xOffset) / xScale + 1.0f; }
float EQControlPanel::pixelToDb (float y) { return y * yScale + yOffset; }
float EQControlPanel::dbToPixel (float db) { return (db - yOffset) / yScale; }

juce::Point<int> EQControlPanel::pointFor (float frequency, float gain, int type)
{
    // The limits keep a whole point inside the panel whatever the parameters hold. A gain of -18
    // dB, for example, computes to y = 196 and is held at 195.
    const int x = juce::jlimit (pointRadius, 1019 - pointRadius, juce::roundToInt (frequencyToPixel (frequency)));
    const int y = isCut (type) ? zeroDbY() : juce::jlimit (pointRadius, 204 - pointRadius, juce::roundToInt (dbToPixel (gain)));
    return { x, y };
}

juce::Colour EQControlPanel::bandColour (int band)
{
    return juce::Colour (FXRoundPoint::pointColors_[(size_t) juce::jlimit (0, bands - 1, band) + 1]);
}

juce::Rectangle<int> EQControlPanel::soloRegion (float f, float q, int type)
{
    float lo = 20.0f, hi = 20000.0f;
    if (type == lowCut || type == lowShelf)
        hi = f;
    else if (type == highShelf || type == highCut)
        lo = f;
    else
    {
        // The peak's band edges: lo * hi = f^2 and hi - lo = f / q.
        const float a = f / juce::jmax (0.1f, q);
        // Solving both conditions for lo gives this root, and hi follows from the product. For f =
        // 1000 and q = 1, a is 1000, lo about 618 and hi about 1618.
        lo = (std::sqrt (a * a + 4.0f * f * f) - a) * 0.5f;
        hi = juce::jmin (20000.0f, f * f / lo);
    }
    const float xlo = juce::jlimit (r, 1019.0f - r, frequencyToPixel (lo));
    const float xhi = juce::jlimit (r, 1019.0f - r, frequencyToPixel (hi));
    return { (int) xlo, (int) r, (int) (xhi - xlo + 1.0f), (int) (205.0f - 2.0f * r) };
}

int EQControlPanel::soloBand() const
{
    // The result is -1 without a unit, for an index outside 0 to 7, and for a solo on a band that
    // is not activated.
    const int s = eq != nullptr ? eq->getSoloIndex() : -1;
    return juce::isPositiveAndBelow (s, bands) && isActivated (s) ? s : -1;
}

EQControlPanel::EQControlPanel (KVPluginExtAPI* api, KVParameterList* list, KVEQV1* e)
    : pluginAPI (api), paramList (list), eq (e)
{
    // The curve's grid, 20 Hz to 20 kHz in equal log steps, in radians per sample at the unit's rate.
    const float rate = eq != nullptr && eq->getSampleRate() > 0.0f ? eq->getSampleRate() : 44100.0f;
    for (int i = 0; i < curvePoints; ++i)
    {
        const float lf = EQParamsRange::minFreqInLog10
                         + (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) * (float) i / (curvePoints - 1);
        // Held just below half the rate. At 32000 Hz the limit is 15680 Hz, so grid points above
        // it repeat that response, while curveX keeps their own place on the scale.
        const float f = juce::jmin (std::pow (10.0f, lf), rate * 0.49f);
        angularFreqs.push_back (juce::MathConstants<float>::twoPi * f / rate);
        curveX.push_back (frequencyToPixel (std::pow (10.0f, lf)));
    }
    for (int b = 0; b < bands; ++b)
    {
        pointImages[(size_t) b] = FXRoundPoint::pointImage (b + 1);
        if (isActivated (b))
            selectedBand = b;
    }
    setSize (width, height);
    refresh();
}

float EQControlPanel::param (int id, int band) const
{
    // Parameters lie in blocks of eight consecutive ids, one per band: gainId + 2 is 101, the gain
    // of band 2. Without a list the value is 0, so no band counts as activated.
    return paramList != nullptr ? paramList->getParameter (id + band) : 0.0f;
}

void EQControlPanel::write (int id, int band, float value)
{
    if (pluginAPI != nullptr)
        pluginAPI->setParameterFromGUI (id + band, value, nullptr);
}

bool EQControlPanel::isActivated (int band) const { return param (activatedId, band) > 0.5f; }

void EQControlPanel::refresh()
{
    // A selected band that has been deactivated hands over to the highest activated one, or to -1
    // when none is left.
    if (selectedBand >= 0 && ! isActivated (selectedBand))
    {
        selectedBand = -1;
        for (int b = 0; b < bands; ++b)
            if (isActivated (b))
                selectedBand = b;
        sendChangeMessage();
    }
    summed.assign ((size_t) curvePoints, 0.0f);
    for (int b = 0; b < bands; ++b)
    {
        centres[(size_t) b] = pointFor (param (freqId, b), param (gainId, b), (int) param (typeId, b));
        auto& response = responses[(size_t) b];
        if (! isActivated (b) || eq == nullptr)
        {
            // Emptied so that paint() does not stroke a curve left from before.
            response.clear();
            continue;
        }
        // Read under the unit's own lock, which the audio thread only tries.
        eq->getBandResponse (b, angularFreqs, response);
        // A band switched off keeps its own curve but stays out of the sum. Adding decibels
        // multiplies gains: +6 and -2 dB give +4. Non-finite values add 0, so one bad point cannot
        // spoil the sum.
        if (param (enabledId, b) > 0.5f)
            for (size_t i = 0; i < summed.size() && i < response.size(); ++i)
                summed[i] += std::isfinite (response[i]) ? juce::jmax (-100.0f, response[i]) : 0.0f;
    }
    repaint();
}

juce::Path EQControlPanel::curveOf (const std::vector<float>& db) const
{
    // A response leaving the panel's dB range is cut, not clamped.
    juce::Path p;
    // With -2 a curve visible from index 0 starts a sub-path there; -1 would look like a drawn
    // neighbour.
    int last = -2;
    for (int i = 0; i < (int) db.size(); ++i)
    {
        const float y = dbToPixel (db[(size_t) i]);
        // The negated test skips NaN as well. Half a pixel of slack admits levels up to about 18.1
        // dB either way.
        if (! (y >= r - 0.5f && y <= 205.0f - r + 0.5f))
            continue;
        // A gap in the indices means the curve was outside in between, so the line restarts
        // instead of bridging it.
        if (i - last > 1)
            p.startNewSubPath (curveX[(size_t) i], y);
        else
            p.lineTo (curveX[(size_t) i], y);
        last = i;
    }
    return p;
}

int EQControlPanel::hitTest (juce::Point<int> m) const
{
    for (int b = 0; b < bands; ++b)
        if (isActivated (b)
            && juce::Rectangle<int> (centres[(size_t) b].x - pointRadius, centres[(size_t) b].y - pointRadius, pointSize,
                                     pointSize).contains (m))
            return b;
    return -1;
}

void EQControlPanel::select (int band)
{
    // Mouse moves over one point arrive here again and again; without this test they would all
    // repaint and notify.
    if (band == selectedBand)
        return;
    selectedBand = band;
    repaint();
    sendChangeMessage();
}

void EQControlPanel::mouseMove (const juce::MouseEvent& e)
{
    if (const int b = hitTest (e.getPosition()); b >= 0)
        select (b);
}

void EQControlPanel::mouseDown (const juce::MouseEvent& e)
{
    pressPos = e.getPosition();
    dragBand = hitTest (pressPos);
    if (dragBand < 0)
        return;
    // A press that no hover came before still selects what it grabs.
    select (dragBand);
    // Ctrl and Shift drags apply the whole offset since the press to these start values, so
    // rounding does not pile up from step to step.
    dragStartQ = param (qId, dragBand);
    dragStartGain = param (gainId, dragBand);
    // All three gestures open together because the modifier keys can change in mid-drag. mouseUp()
    // must close the same three.
    if (paramList != nullptr)
        for (int id : { gainId, freqId, qId })
            paramList->beginParameterChangeGesture (id + dragBand);
}

void EQControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0)
        return;
    const int b = dragBand;
    const int type = (int) param (typeId, b);
    const auto offset = e.getPosition() - pressPos;
    // Ctrl wins over Shift. Shift on a soloed band falls through to the last branch, which then
    // writes the frequency alone.
    if (e.mods.isCommandDown())
    {
        write (qId, b, qForDrag (dragStartQ, offset.y));
    }
    else if (e.mods.isShiftDown() && b != soloBand())
    {
        // Up is a negative offset, so 10 pixels up add 3.6 dB to the gain at the press.
        if (! isCut (type))
            write (gainId, b, juce::jlimit (-18.0f, 18.0f, dragStartGain - 0.36f * (float) offset.y));
    }
    else
    {
        // The sum is the pointer's own position, so the centre moves to the pointer and does not
        // keep the distance at which it was grabbed.
        const int x = juce::jlimit (pointRadius, 1019 - pointRadius, pressPos.x + offset.x);
        const int y = juce::jlimit (pointRadius, 204 - pointRadius, pressPos.y + offset.y);
        write (freqId, b, pixelToFrequency ((float) x));
        // A soloed band is heard alone at its own level: dragging it only tunes it.
        if (! isCut (type) && b != soloBand())
            write (gainId, b, juce::jlimit (-18.0f, 18.0f, pixelToDb ((float) y)));
    }
    refresh();
    sendChangeMessage();
}

float EQControlPanel::qForDrag (float startQ, int dy)
{
    // Q lives on a tenth-power scale, so that a pixel is a fine step at low Q and a coarse
    // one at high Q; a hundred pixels up from any Q reach 40, down 0.1.
    const float start = std::pow (juce::jlimit (0.0f, 1.0f, (startQ - 0.1f) / 39.9f), 0.1f);
    // From Q 1, start is about 0.684; 10 pixels up give p = 0.784 and a Q of about 3.6, 10 pixels
    // down about 0.29.
    const float p = juce::jlimit (0.0f, 1.0f, start - 0.01f * (float) dy);
    return 0.1f + 39.9f * std::pow (p, 10.0f);
}

void EQControlPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragBand >= 0 && paramList != nullptr)
        for (int id : { gainId, freqId, qId })
            paramList->endParameterChangeGesture (id + dragBand);
    dragBand = -1;
}

void EQControlPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (hitTest (e.getPosition()) >= 0)
        return;
    int b = 0;
    // Takes the lowest free band; b equals bands when all eight are in use, and nothing is
    // created.
    while (b < bands && isActivated (b))
        ++b;
    const auto at = e.getPosition();
    const juce::Rectangle<int> inside (pointRadius, pointRadius, width - 2 * pointRadius, height - 2 * pointRadius);
    if (b == bands || ! inside.contains (at))
        return;
    const float frequency = pixelToFrequency ((float) at.x);
    bool lowCutInUse = false;
    for (int other = 0; other < bands; ++other)
        lowCutInUse = lowCutInUse || (isActivated (other) && (int) param (typeId, other) == lowCut);
    // Low down the first new band is the rumble cut a guitar track usually wants.
    const bool cut = frequency <= 100.0f && ! lowCutInUse;
    // The band's settings wait while the unit holds its rebuild; the activation builds it once.
    if (eq != nullptr)
        eq->initialized = false;
    write (typeId, b, (float) (cut ? lowCut : peak));
    write (freqId, b, frequency);
    write (gainId, b, cut ? 0.0f : juce::jlimit (-18.0f, 18.0f, pixelToDb ((float) at.y)));
    write (qId, b, 1.0f);
    write (orderId, b, 2.0f);
    write (enabledId, b, 1.0f);
    if (eq != nullptr)
        eq->initialized = true;
    write (activatedId, b, 1.0f);
    // Set after the activation is written, since refresh() drops a selected band that the list
    // does not show as activated.
    selectedBand = b;
    refresh();
    sendChangeMessage();
}

void EQControlPanel::paint (juce::Graphics& g)
{
    const juce::PathStrokeType thin (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (int b = 0; b < bands; ++b)
        if (isActivated (b) && ! responses[(size_t) b].empty())
        {
            g.setColour (bandColour (b).withAlpha ((juce::uint8) (b == selectedBand ? 0xff : 0x7f)));
            g.strokePath (curveOf (responses[(size_t) b]), thin);
        }
    if (! summed.empty())
    {
        // The area under the sum is clamped to the panel where its line is cut.
        juce::Path area;
        for (size_t i = 0; i < summed.size(); ++i)
        {
            const juce::Point<float> p (curveX[i], juce::jlimit (r, 204.0f - r, dbToPixel (summed[i])));
            i == 0 ? area.startNewSubPath (p) : area.lineTo (p);
        }
        // The outline returns along the 0 dB row, so boosts are filled down to it and cuts up to
        // it.
        area.lineTo ((float) width - r, (float) zeroDbY());
        area.lineTo (r, (float) zeroDbY());
        area.closeSubPath();
        g.setColour (juce::Colour (summedAreaArgb));
        g.fillPath (area);
    }
    g.setColour (summedCurveColour());
    g.strokePath (curveOf (summed), juce::PathStrokeType (2.0f));
    if (const int s = soloBand(); s >= 0)
    {
        g.setColour (bandColour (s).withAlpha ((juce::uint8) 0x33));
        g.fillRect (soloRegion (param (freqId, s), param (qId, s), (int) param (typeId, s)));
    }
    for (int b = 0; b < bands; ++b)
    {
        if (! isActivated (b))
            continue;
        const auto c = centres[(size_t) b];
        const auto& image = pointImages[(size_t) b];
        const int frame = b == selectedBand ? 1 : 0;
        if (image.isValid())
            g.drawImage (image, c.x - pointRadius, c.y - pointRadius, pointSize, pointSize, 0, frame * pointSize, pointSize,
                         pointSize);
    }
}
