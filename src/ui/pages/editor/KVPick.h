#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plectrum beside the strings in strum mode: it sweeps across them with
    each strummed stroke and jumps to the string that played last. */
class KVPick : public juce::Component
{
public:
    static constexpr int pickX_[6] = { 0, 3, 5, 7, 9, 11 };
    static constexpr int pickY_[6] = { 67, 53, 41, 28, 15, 2 };

    KVPick();
    ~KVPick() override;

    /** The picture's box for string position p (clamped to the six strings). */
    static juce::Rectangle<int> boxFor (int p);

    /** A down stroke (lowest string to highest) or an up stroke, gliding for glideMs. */
    void stroke (bool down, int glideMs);
    /** Puts the pick at a string at once. */
    void moveTo (int string);

    void resized() override;

    int position = 0;
    std::unique_ptr<juce::ImageComponent> pickImage;
    juce::ComponentAnimator animator;
};
