#pragma once

// Whether the texts a window shows can be read: every visible widget that
// writes a text is painted twice inside its window, once as shown and once
// with its text taken away; the pixels that differ are the text, and what the
// second picture has there is what lies behind it. The contrast ratio of the
// two (relative luminance, (lighter + 0.05) / (darker + 0.05)) is taken at the
// text's core: the strongest tenth of its pixels, so that anti-aliased edges
// do not count against a text that reads well.

#include "ui/foundation/KVTextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace legibility
{
constexpr double minimumContrast = 3.0;

inline double linear (juce::uint8 value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

inline double luminance (juce::Colour c)
{
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

inline double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** What the window shows inside an area of its own, over the window's background colour. */
inline juce::Image render (juce::Component& window, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (window.findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f));
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (area);
    window.paintEntireComponent (g, true);
    return image;
}

/** Takes a widget's text away while it lives; active() is false for a widget
    that shows no text of its own. */
class HiddenText
{
public:
    explicit HiddenText (juce::Component& c) : component (c)
    {
        if (auto* field = dynamic_cast<KVTextSlider*> (&c))
        {
            hadColour = field->hasColourOverride;
            colour = field->colourOverride;
            field->colourOverride = juce::Colours::transparentBlack;
            field->hasColourOverride = true;
            field->repaint();   // a cached picture of it or of a parent is drawn again
            active = true;
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isBeingEdited())
        {
            text = label->getText();
            active = text.isNotEmpty();
            if (active)
                label->setText ({}, juce::dontSendNotification);
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        {
            // Blanks, not an empty text: an empty editor would show its hint instead.
            text = editor->getText();
            active = text.isNotEmpty();
            if (active)
                editor->setText (juce::String::repeatedString (" ", text.length()), false);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
        {
            text = button->getButtonText();
            active = text.isNotEmpty();
            if (active)
                button->setButtonText ({});
        }
    }

    ~HiddenText()
    {
        if (! active)
            return;
        if (auto* field = dynamic_cast<KVTextSlider*> (&component))
        {
            field->colourOverride = colour;
            field->hasColourOverride = hadColour;
            field->repaint();
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&component))
            label->setText (text, juce::dontSendNotification);
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
            editor->setText (text, false);
        else if (auto* button = dynamic_cast<juce::Button*> (&component))
            button->setButtonText (text);
    }

    bool isActive() const { return active; }

private:
    juce::Component& component;
    juce::String text;
    juce::Colour colour;
    bool hadColour = false;
    bool active = false;
};

/** A widget whose text does not read. */
struct Finding
{
    juce::String widget;
    double ratio;
};

/** The contrast of a text's core against what lies behind it; 0 when no pixel
    of the text shows. */
inline double textContrast (const juce::Image& shown, const juce::Image& behind)
{
    std::vector<double> ratios;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = behind.getPixelAt (x, y);
            if (a != b)
                ratios.push_back (contrast (a, b));
        }
    if (ratios.empty())
        return 0.0;
    const auto core = ratios.begin() + (std::ptrdiff_t) (ratios.size() * 9 / 10);
    std::nth_element (ratios.begin(), core, ratios.end());
    return *core;
}

inline juce::String describe (juce::Component& c)
{
    juce::String text;
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        text = label->getText();
    else if (auto* button = dynamic_cast<juce::Button*> (&c))
        text = button->getButtonText();
    else if (auto* field = dynamic_cast<KVTextSlider*> (&c))
        text = field->valueText();
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        text = editor->getText();
    const auto parent = c.getParentComponent() != nullptr ? c.getParentComponent()->getName() : juce::String();
    return juce::String (typeid (c).name()) + " \"" + text + "\" named \"" + c.getName() + "\" in \"" + parent + "\" at "
           + c.getBounds().toString();
}

/** Whether a widget writes its text itself, to be read: labels, text fields,
    value fields and text buttons. Other buttons draw pictures and keep their
    text for screen readers, as does a label transparent in every part that
    takes no clicks (JUCE's alert box reads its message out through one). */
inline bool writesItsText (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
    {
        bool clicks = false, childClicks = false;
        label->getInterceptsMouseClicks (clicks, childClicks);
        const bool unseen = label->findColour (juce::Label::textColourId).isTransparent()
                            && label->findColour (juce::Label::backgroundColourId).isTransparent()
                            && label->findColour (juce::Label::outlineColourId).isTransparent();
        return ! (unseen && ! clicks);
    }
    return dynamic_cast<juce::Label*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr
           || dynamic_cast<KVTextSlider*> (&c) != nullptr || dynamic_cast<juce::TextButton*> (&c) != nullptr;
}

/** Whether the widget's text shows in its place once nothing lies in front
    of it (every later sibling of it and of its parents made transparent for
    the moment): a text that does is covered on purpose, by a page in front
    of it; one that still draws no pixel cannot be seen at all. */
inline bool showsWithNothingInFront (juce::Component& window, juce::Component& c, juce::Rectangle<int> area)
{
    // An opaque sibling in front clips its area out of what lies behind it
    // whatever its alpha: it is made see-through for the moment too.
    struct Front { juce::Component* component; float alpha; bool opaque; };
    std::vector<Front> front;
    for (auto* node = &c; node != &window && node->getParentComponent() != nullptr; node = node->getParentComponent())
    {
        auto* parent = node->getParentComponent();
        for (int i = parent->getIndexOfChildComponent (node) + 1; i < parent->getNumChildComponents(); ++i)
        {
            auto* sibling = parent->getChildComponent (i);
            front.push_back ({ sibling, sibling->getAlpha(), sibling->isOpaque() });
            sibling->setAlpha (0.0f);
            sibling->setOpaque (false);
        }
    }
    const auto shown = render (window, area);
    juce::Image behind;
    {
        HiddenText hidden (c);
        behind = render (window, area);
    }
    for (const auto& f : front)
    {
        f.component->setOpaque (f.opaque);
        f.component->setAlpha (f.alpha);
    }
    return textContrast (shown, behind) > 0.0;
}

/** Checks the widget and what it contains; area is where it shows in the
    window (clipped by its parents). A text meant to be read that draws no
    pixel at all (a transparent colour, an empty font) fails with ratio 0; one
    hidden by something in front of it is not judged. */
inline void check (juce::Component& window, juce::Component& c, juce::Rectangle<int> area, std::vector<Finding>& out)
{
    // A disabled widget is greyed on purpose and asks nothing of the reader.
    if ((&c != &window && ! c.isVisible()) || area.isEmpty() || c.getAlpha() <= 0.0f || ! c.isEnabled())
        return;
    // A combo box that shows its items as pictures keeps its text transparent on purpose.
    const bool pictureBox = dynamic_cast<juce::ComboBox*> (c.getParentComponent()) != nullptr
                            && c.getParentComponent()->findColour (juce::ComboBox::textColourId).isTransparent();
    if (&c != &window && ! pictureBox)
    {
        const auto shown = render (window, area);
        juce::Image behind;
        {
            HiddenText hidden (c);
            if (hidden.isActive())
                behind = render (window, area);
        }
        if (behind.isValid())
        {
            const double ratio = textContrast (shown, behind);
            if (ratio > 0.0 && ratio < minimumContrast)
                out.push_back ({ describe (c), ratio });
            else if (ratio == 0.0 && writesItsText (c) && ! showsWithNothingInFront (window, c, area))
                out.push_back ({ describe (c), ratio });
        }
    }
    for (auto* child : c.getChildren())
        check (window, *child, area.getIntersection (window.getLocalArea (child, child->getLocalBounds())), out);
}
} // namespace legibility

namespace legibility
{
/** Every widget of the window whose text does not read. */
inline std::vector<Finding> unreadable (juce::Component& window)
{
    std::vector<Finding> out;
    check (window, window, window.getLocalBounds(), out);
    return out;
}

inline juce::String report (const std::vector<Finding>& findings)
{
    juce::String text;
    for (const auto& f : findings)
        text << f.widget << ": " << juce::String (f.ratio, 2) << ":1\n";
    return text;
}
} // namespace legibility
