/*
 * Draws the envelope and edits its five consecutive parameters through handles and number fields.
 * The value in each point is the source: paint derives the positions from it, so a change needs
 * only a repaint. Drags and resets set the number field silently and write the parameter
 * themselves, while an edit in the field arrives through sliderValueChanged. Hovering selects the
 * stage that a later press or drag works on. Subclasses supply the level mapping and the curve's
 * shape.
 */
#include "ui/foundation/KVEnvelopeCurve.h"

#include "params/KVParam.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

#include <cmath>

KVEnvelopeCurve::KVEnvelopeCurve (KVPluginExtAPI* api, KVParameterList* l, int firstIndex, const Design& d)
    : MultiParametersAutomationControl (l, firstIndex, firstIndex + numStages - 1), design (d), extApi (api)
{
    for (int i = 0; i < numStages; ++i)
        handleImages[(size_t) i] = KVPictures::get (design.handles[(size_t) i]);
    if (handleImages[0].isValid())
        handleWidth = handleImages[0].getWidth();
    // Half the width rounded up: 15 gives 8.
    handleRadius = (handleWidth + 1) / 2;
    for (auto* key : design.nameKeys)
        stageNames.add (juce::translate (key));

    for (int i = 0; i < numStages; ++i)
    {
        auto& p = points[(size_t) i];
        p.y = design.fixedHeights[(size_t) i];
        if (auto* param = l != nullptr ? l->getParam (firstIndex + i) : nullptr)
        {
            // The range ends are cut to whole numbers, so a minimum of 0.5 counts as 0 here.
            p.rangeLow = (float) (int) param->minValue;
            p.rangeHigh = (float) (int) param->maxValue;
            p.value = l->getParameter (firstIndex + i);
        }
    }

    stageLabel.setBorderSize ({ 0, 0, 0, 0 });
    stageLabel.setJustificationType (juce::Justification::centredLeft);
    stageLabel.setText (stageNames[0], juce::dontSendNotification);
    stageLabel.setFont (KVLookAndFeelWhite::textFont());
    stageLabel.setColour (juce::Label::textColourId, KVLookAndFeelWhite::textColour_);
    addAndMakeVisible (stageLabel);

    for (int i = 0; i < numStages; ++i)
    {
        auto slider = std::make_unique<KVTextSlider> (this, juce::Image(), l, firstIndex + i, design.intervals[(size_t) i],
                                                      design.units[(size_t) i]);
        slider->setTooltip ({});
        slider->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        addChildComponent (*slider);
        slider->setVisible (i == 0);
        valueSliders[(size_t) i] = std::move (slider);
    }
    // No handle is highlighted yet, though the first stage's name and field already show.
    selectedHandle = -1;
}

KVEnvelopeCurve::~KVEnvelopeCurve()
{
    // The look-and-feel is shared and not owned here, so each slider lets go of it before it is
    // destroyed.
    for (auto& slider : valueSliders)
        slider->setLookAndFeel (nullptr);
}

void KVEnvelopeCurve::updatePositionFromValue()
{
    float previousX = 0.0f;
    for (int i = 0; i < numStages; ++i)
    {
        auto& p = points[(size_t) i];
        if (! isTimeStage (i))
        {
            // The level handle has no time of its own and sits one handle width after the previous
            // point.
            p.x = previousX + (float) handleWidth;
        }
        else
        {
            const float span = p.rangeHigh - p.rangeLow;
            const float normal = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (p.value - p.rangeLow) / span) : 0.0f;
            // With a 15-pixel handle, a later stage at 1/16 of its range has a fourth root of 0.5
            // and lands 15 + 105 * 0.5 = 67.5 pixels after the previous point.
            p.x = previousX + (float) minOffset (i) + (float) (maxOffsetValue - minOffset (i)) * std::pow (normal, 0.25f);
        }
        previousX = p.x;
    }
    // The level stage must not be the first, since the point before it is moved to the same
    // height.
    const int level = design.levelStage;
    const float h = heightForLevel (points[(size_t) level]);
    points[(size_t) level].y = h;
    points[(size_t) level - 1].y = h;   // the decay ends on the sustain level
}

void KVEnvelopeCurve::update()
{
    for (int i = 0; i < numStages; ++i)
        points[(size_t) i].value = multiList->getParameter (firstId + i);
    repaint();
}

void KVEnvelopeCurve::sliderValueChanged (juce::Slider* s)
{
    for (int i = 0; i < numStages; ++i)
    {
        if (valueSliders[(size_t) i].get() != s)
            continue;
        points[(size_t) i].value = (float) s->getValue();
        if (extApi != nullptr)
            extApi->setParameterFromGUI (firstId + i, points[(size_t) i].value, valueSliders[(size_t) i].get());
    }
}

void KVEnvelopeCurve::paint (juce::Graphics& g)
{
    // Positions chain from left to right, so one changed time shifts all later points; they are
    // placed anew before drawing.
    updatePositionFromValue();
    g.setColour (juce::Colour (0xffd4d4d4));
    g.fillRect (originX, originY - 1, 503, 1);

    const auto& start = points[0];
    // The curve continues from whole pixels, as each level below takes exactly one pixel column.
    const float ox = (float) (int) (start.x + originX), oy = (float) (int) (originY - start.y);
    juce::Path curve;
    curve.startNewSubPath (start.x + originX, originY - start.y);
    curve.lineTo (ox, oy);
    const auto levels = curveLevels();
    for (size_t i = 0; i < levels.size(); ++i)
        curve.lineTo (ox + (float) i, oy - levelHeight * (float) levels[i]);
    g.setColour (juce::Colour (0xff00b0ee));
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    for (int i = 0; i < numStages; ++i)
    {
        const auto& p = points[(size_t) i];
        const float r = (float) handleRadius;
        if (i == selectedHandle)
        {
            g.setColour (juce::Colour (0xffd4d4d4));
            const float travel = (float) (maxOffsetValue - minOffset (i));
            juce::Rectangle<float> track;
            // The level track starts at originY - levelHeight = 16, plus half a pixel for a sharp
            // outline.
            if (! isTimeStage (i))
                track = { (float) (int) (p.x + originX) - r + 5.5f, 16.5f, 4.0f, levelHeight };
            else if (i == 0)
                track = { r + originX + 0.5f, originY - p.y - r + 5.5f, travel, 4.0f };
            else
                track = { points[(size_t) i - 1].x + originX + (float) minOffset (i) + 0.5f, originY - p.y - r + 5.5f, travel, 4.0f };
            g.drawRoundedRectangle (track, 2.0f, 1.0f);
        }
        const auto& picture = handleImages[(size_t) i];
        const int size = picture.getWidth();
        // The picture's width is also the height of a frame; the selected handle uses the lower
        // frame.
        if (picture.isValid())
            g.drawImage (picture, (int) (p.x + originX - r), (int) (originY - p.y - r), size, size, 0,
                         i == selectedHandle ? size : 0, size, size);
    }
}

void KVEnvelopeCurve::resized()
{
    const int h = getHeight();
    // The design counts y from the bottom edge, so -20 in a height of 150 becomes 130.
    stageLabel.setBounds (design.labelBounds.withY (h + design.labelBounds.getY()));
    for (auto& slider : valueSliders)
        slider->setBounds (design.sliderBounds.withY (h + design.sliderBounds.getY()));
}

void KVEnvelopeCurve::selectStage (int i)
{
    selectedHandle = i;
    stageLabel.setText (stageNames[i], juce::dontSendNotification);
    for (int j = 0; j < numStages; ++j)
        valueSliders[(size_t) j]->setVisible (j == i);
    repaint();
}

void KVEnvelopeCurve::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Converts to curve coordinates, where y grows upwards from the base line.
    const float cx = e.position.x - originX, cy = originY - e.position.y;
    for (int i = 0; i < numStages; ++i)
    {
        const auto& p = points[(size_t) i];
        // Where handles overlap, the earlier stage wins because the search stops at the first hit.
        if (std::abs (cx - p.x) <= handleRadius && std::abs (cy - p.y) <= handleRadius)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            lastMouse = e.position;
            // The grab point within the handle is kept so that the handle does not jump to the
            // mouse when a drag begins.
            dragOffsetX = (int) (cx - p.x);
            dragOffsetY = (int) (cy - p.y);
            selectStage (i);
            return;
        }
    }
    if (selectedHandle != -1)
        repaint();
    // Only the highlight goes; the last stage's name and number field stay visible.
    selectedHandle = -1;
}

void KVEnvelopeCurve::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isCtrlDown() || multiList == nullptr)
        return;
    for (int j = 0; j < numStages; ++j)
    {
        // With no handle selected, no stage is skipped and all five are reset.
        if (selectedHandle != -1 && j != selectedHandle)
            continue;
        auto* param = multiList->getParam (firstId + j);
        if (param == nullptr)
            continue;
        const float d = param->defaultValue;
        points[(size_t) j].value = d;
        valueSliders[(size_t) j]->setValue (d, juce::dontSendNotification);
        if (extApi != nullptr)
            extApi->setParameterFromGUI (firstId + j, d, valueSliders[(size_t) j].get());
    }
    updatePositionFromValue();
    repaint();
}

void KVEnvelopeCurve::mouseDrag (const juce::MouseEvent& e)
{
    // JUCE sends no mouseMove while a button is held, so the selected handle stays the same
    // throughout a drag.
    if (selectedHandle < 0 || e.position == lastMouse)
        return;
    const int k = selectedHandle;
    auto& p = points[(size_t) k];
    float v = 0.0f;
    if (! isTimeStage (k))
    {
        const float y = juce::jlimit (0.0f, levelHeight, (originY - e.position.y) - (float) dragOffsetY);
        // The preceding point moves too, as it ends on this level.
        p.y = points[(size_t) k - 1].y = y;
        v = levelForHeight (y);
    }
    else
    {
        const float previousX = k == 0 ? 0.0f : points[(size_t) k - 1].x;
        // These limits match the ones in updatePositionFromValue, so the handle stays under the
        // mouse when paint places it again.
        const float low = previousX + (float) minOffset (k), high = previousX + (float) maxOffsetValue;
        p.x = juce::jlimit (low, high, e.position.x - (float) dragOffsetX - originX);
        const float n = (p.x - low) / (high - low);
        // The fourth power undoes the fourth root of the placement: halfway along, a range of 0 to
        // 1000 gives 62.5.
        v = p.rangeLow + (p.rangeHigh - p.rangeLow) * n * n * n * n;
    }
    p.value = v;
    valueSliders[(size_t) k]->setValue (v, juce::dontSendNotification);
    const auto shown = (float) valueSliders[(size_t) k]->getValue();   // rounded to the field's step
    // Movement within one step of the field sends nothing to the parameter, and the point keeps
    // its unrounded value.
    if (extApi != nullptr && shown != multiList->getParameter (firstId + k))
    {
        p.value = shown;
        extApi->setParameterFromGUI (firstId + k, shown, valueSliders[(size_t) k].get());
    }
}
