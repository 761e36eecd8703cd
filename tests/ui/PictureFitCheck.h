#pragma once

// Whether every picture a window's widgets draw is whole: each widget paints
// as the window shows it, and every frame it asks of its strip must be in the
// strip and fit inside the widget. A refused frame is a fault, not a blank.

#include "ui/foundation/KVImageControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>
#include <vector>

namespace picturefit
{
struct Finding
{
    juce::String widget;
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> picture;
    int refused;
};

/** The widgets with pictures that a painting of c shows: c itself (painted
    whether or not it is on screen) and its visible descendants. */
inline void collect (juce::Component& c, std::vector<std::pair<juce::Component*, KVImageControl*>>& found)
{
    if (auto* control = dynamic_cast<KVImageControl*> (&c))
        found.emplace_back (&c, control);
    for (auto* child : c.getChildren())
        if (child->isVisible())
            collect (*child, found);
}

/** The widgets of a window that asked for a frame their picture could not give whole. */
inline std::vector<Finding> refused (juce::Component& window)
{
    std::vector<std::pair<juce::Component*, KVImageControl*>> widgets;
    collect (window, widgets);
    for (auto& w : widgets)
        w.second->refusedFrames = 0;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, window.getWidth()), juce::jmax (1, window.getHeight()), true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }
    std::vector<Finding> findings;
    for (auto& [component, control] : widgets)
        if (control->refusedFrames > 0)
        {
            auto* tip = dynamic_cast<juce::TooltipClient*> (component);
            findings.push_back ({ juce::String (typeid (*component).name()) + " \"" + component->getName() + "\" "
                                      + (tip != nullptr ? tip->getTooltip() : juce::String()),
                                  window.getLocalArea (component, component->getLocalBounds()),
                                  control->image.getBounds(), control->refusedFrames });
        }
    return findings;
}

inline juce::String report (const std::vector<Finding>& findings)
{
    juce::String text;
    for (const auto& f : findings)
        text << f.widget << " at " << f.bounds.toString() << " with a picture of " << f.picture.getWidth() << " x "
             << f.picture.getHeight() << ": " << f.refused << " frame(s) refused or cut off\n";
    return text;
}
} // namespace picturefit
