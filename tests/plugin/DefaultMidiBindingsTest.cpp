// A started instance answers the pitch wheel, the modulation wheel, volume,
// pan and the hold pedal without any learning: start-up loads the default
// instrument preset, which replaces the controller map, and must leave them.

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

TEST (DefaultMidiBindings, AStartedProcessorAnswersTheFiveDefaultControllers)
{
    ProcessorFixture fixture;
    fixture.prepare (44100.0, 256);
    fixture.process (256);
    auto& list = fixture.processor->getParameterList();

    // Each source moves its parameter away from the default, to an end of its range.
    const struct { const char* source; juce::MidiMessage message; int parameterId; float expected; } cases[] = {
        { "pitch wheel", juce::MidiMessage::pitchWheel (1, 0), 16, -1.0f },
        { "modulation wheel (controller 1)", juce::MidiMessage::controllerEvent (1, 1, 127), 17, 1.0f },
        { "volume (controller 7)", juce::MidiMessage::controllerEvent (1, 7, 127), 2, 2.0f },
        { "pan (controller 10)", juce::MidiMessage::controllerEvent (1, 10, 0), 3, -100.0f },
        { "hold pedal (controller 64)", juce::MidiMessage::controllerEvent (1, 64, 127), 307, 1.0f },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (list.getParameter (c.parameterId), c.expected) << c.source << ": not at its default";
        juce::MidiBuffer midi;
        midi.addEvent (c.message, 17);
        fixture.process (256, midi);
        EXPECT_FLOAT_EQ (list.getParameter (c.parameterId), c.expected) << c.source;
    }

    // Nothing else is bound: the expression pedal (controller 11) stays free.
    EXPECT_EQ (list.midiControllerMap[4 + 11], -1);
}
