#pragma once

#include "ui/pages/editor/KVMidiKeyboard.h"

/** The viewport around the on-screen keyboard: it applies the keyboard skin
    (whose keys differ in height) and writes the octave numbers under the C keys. */
class KVMidiKeyboardComponent : public juce::Viewport
{
public:
    explicit KVMidiKeyboardComponent (std::unique_ptr<KVMidiKeyboard> keyboard);
    ~KVMidiKeyboardComponent() override;

    void setSkin (int skinId);
    /** The octave numbers and where they go (viewport pixels). */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> octaveLabels() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar*, double) override;

    KVMidiKeyboard& getKeyboard() { return *keyboard; }

private:
    std::unique_ptr<KVMidiKeyboard> keyboard;
};
