#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdlib>

namespace kittest
{
/** Distinct solid colours, one per frame of a test strip. */
inline juce::Colour frameColour (int index)
{
    static const std::array<juce::uint32, 12> colours { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff,
                                                         0xff00ffff, 0xff800000, 0xff008000, 0xff000080, 0xff808000,
                                                         0xff800080, 0xff008080 };
    return juce::Colour (colours[(size_t) index % colours.size()]);
}

/** A strip of frames of the given size, frame i filled with frameColour (i % 12)
    and, for strips longer than 12, a grey level that tells the frames apart. */
inline juce::Image strip (int width, int height, int frames)
{
    juce::Image image (juce::Image::ARGB, width, height * frames, true, juce::SoftwareImageType());
    for (int i = 0; i < frames; ++i)
    {
        const auto colour = frames <= 12 ? frameColour (i) : juce::Colour::greyLevel ((float) i / (float) (frames - 1));
        image.clear ({ 0, i * height, width, height }, colour);
    }
    return image;
}

/** Paints a component (with its children) into an image of its size. */
inline juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Whether two pictures have the same size and the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Which frame of a strip made by strip() shows at a point; -1 for transparent, -2 for no match. */
inline int frameAt (const juce::Image& painted, int x, int y, int frames = 12)
{
    const auto pixel = painted.getPixelAt (x, y);
    if (pixel.getAlpha() == 0)
        return -1;
    for (int i = 0; i < juce::jmin (frames, 12); ++i)
        if (pixel.getARGB() == frameColour (i).getARGB())
            return i;
    return -2;
}

inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                               juce::Point<float> downAt, bool dragged = false, int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), clicks, dragged);
}

inline juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                               juce::Point<float> at = { 5.0f, 5.0f })
{
    return mouse (c, at, mods, at);
}

inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

inline void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace kittest
