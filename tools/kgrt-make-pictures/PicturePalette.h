#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours every painter of the kit's pictures shares. */
namespace palette
{
inline const juce::Colour amber (0xffeb9b0f);
inline const juce::Colour blue (0xff00b0ec);
inline const juce::Colour capLight (0xff5a6068);
inline const juce::Colour capDark (0xff202327);
inline const juce::Colour rim (0xff0c0d0f);
} // namespace palette
