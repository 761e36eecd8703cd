// What a guitarist hears when the double head is chosen while a chord rings:
// the head's choice brings a pedal (its channel 3 in mode 0 plays through
// the HM2), and the head itself arrives only once it is built and its
// tables are in. Until the head takes over, the old head plays exactly what
// it played with no choice, through its own pedal; from the takeover on,
// the output is what a bounce gives that makes the same choice at that
// moment (a bounce makes every change at once): the old pedal and head
// crossfade to the new ones together. Chosen from the editor and by a
// learned controller (the way a host's automation reaches the head choice).

#include "amp/heads/KVGuitarAmpModels.h"
#include "support/ListeningRig.h"
#include "support/TriodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <thread>

namespace headchoiceheard
{
constexpr int idAmpEnabled = 205, idAmpType = 206, idLead800Pedal = 236;
constexpr int lead800 = 3, doubleHead = 5;
constexpr int choiceController = 20;
constexpr int choiceControllerRow = 4 + choiceController;

enum class ChosenBy { editor, choiceController };

struct HeardCase
{
    const char* name;
    ChosenBy by;
    double rate;
    int block;
};

const HeardCase heardCases[] {
    { "from the editor, 48 kHz, 256", ChosenBy::editor, 48000.0, 256 },
    { "by a learned controller, 44.1 kHz, 128", ChosenBy::choiceController, 44100.0, 128 },
    { "by a learned controller, 48 kHz, 512", ChosenBy::choiceController, 48000.0, 512 },
};

constexpr double chordSeconds = 0.4;      // the chord rings before the choice
constexpr double afterTakeoverSeconds = 1.0;
constexpr double takeoverLimitSeconds = 30.0;

/** The Lead 800 with its pedal on, a chord held, blocks as a sound card
    asks for them (live) or as fast as a bounce runs (offline); both channels
    of every block are kept. */
class ChordRender
{
public:
    ChordRender (const HeardCase& c, bool live) : rig (c.rate, false, c.block, false), live (live)
    {
        auto& processor = rig.processor();
        processor.setNonRealtime (! live);
        rig.fromEditor (idAmpEnabled, 1.0f);
        rig.fromEditor (idAmpType, (float) lead800);
        rig.fromHost (idLead800Pedal, 1.0f);
        processor.getParameterList().setControllerRow (choiceControllerRow, idAmpType);
        rig.prepare();
        rig.noteOn ({ 40, 47, 52 }, 100);
    }

    /** One block; `choose` first when asked. Returns whether the double
        head had taken over by its end. */
    bool block (ChosenBy by, bool choose)
    {
        if (live)
        {
            std::this_thread::sleep_until (due);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (rig.block / rig.rate));
        }
        if (choose)
            makeChoice (by);
        juce::AudioBuffer<float> buffer (2, rig.block);
        buffer.clear();
        rig.processBlockInto (buffer);
        for (int i = 0; i < rig.block; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
        auto& rack = *rig.processor().getParameterList().ampRack;
        return rack.getAmpType() == doubleHead && rack.getWaitingHead() < 0;
    }

    void finish() { rig.processor().waitForLoadingThread(); }

    int blocksFor (double seconds) const { return (int) std::ceil (seconds * rig.rate / rig.block); }
    int frames (int blocks) const { return 2 * blocks * rig.block; }   // interleaved samples

    ListeningRig rig;
    std::vector<float> out;   // interleaved left, right

private:
    void makeChoice (ChosenBy by)
    {
        if (by == ChosenBy::editor)
            rig.fromEditor (idAmpType, (float) doubleHead);   // off the audio thread: applied at the next block
        else
            rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, choiceController, 127), 0);
    }

    bool live;
    std::chrono::steady_clock::time_point due = std::chrono::steady_clock::now();
};

float peak (const std::vector<float>& s, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (s[i]));
    return p;
}

float worstDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = from; i < to; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (a[i] != b[i])
            return i;
    return to;
}


TEST (HeadChoiceHeard, TheDoubleHeadsPedalArrivesWithTheHeadAndSoundsAsABounceOfTheChoice)
{
    triodetables::makeWarm();
    for (const auto& c : heardCases)
    {
        SCOPED_TRACE (c.name);

        // Live, the double head chosen once the chord rings.
        ChordRender chosen (c, true);
        const int choiceBlock = chosen.blocksFor (chordSeconds);
        int takeoverBlock = -1;
        for (int b = 0; b < choiceBlock + chosen.blocksFor (takeoverLimitSeconds) && takeoverBlock < 0; ++b)
            if (chosen.block (c.by, b == choiceBlock))
                takeoverBlock = b;
        ASSERT_GE (takeoverBlock, 0) << "the double head never took over";
        const int totalBlocks = takeoverBlock + chosen.blocksFor (afterTakeoverSeconds);
        for (int b = takeoverBlock + 1; b < totalBlocks; ++b)
            chosen.block (c.by, false);
        chosen.finish();

        // Live, no choice.
        ChordRender unchanged (c, true);
        for (int b = 0; b < totalBlocks; ++b)
            unchanged.block (c.by, false);
        unchanged.finish();

        // A bounce that makes the choice in the takeover's block.
        ChordRender bounce (c, false);
        for (int b = 0; b < totalBlocks; ++b)
            bounce.block (c.by, b == takeoverBlock);
        bounce.finish();

        const size_t takeover = (size_t) chosen.frames (takeoverBlock), end = (size_t) chosen.frames (totalBlocks);
        const float level = peak (bounce.out, takeover, end);
        const size_t firstChange = firstDifference (chosen.out, unchanged.out, 0, takeover);
        // Live and offline play the same notes through the same rack: what
        // they differ by with no choice at all is the floor of the comparison.
        const float floor = worstDifference (bounce.out, unchanged.out, 0, takeover) / level;
        const float beforeTakeover = worstDifference (chosen.out, unchanged.out, 0, takeover) / level;
        const float afterTakeover = worstDifference (chosen.out, bounce.out, takeover, end) / level;
        std::cout << "[ heard    ] " << c.name << ": chosen at block " << choiceBlock << ", took over at block "
                  << takeoverBlock << "; first sample unlike no choice: "
                  << (firstChange < takeover ? std::to_string (firstChange / 2) + " (worst difference " + std::to_string (beforeTakeover) + " of the peak)" : std::string ("none"))
                  << "; worst difference after takeover from the bounce " << afterTakeover
                  << " of its peak (live against bounce with no choice: " << floor << ")" << std::endl;

        ASSERT_GT (level, 1.0e-3f) << "the chord is heard after the takeover";
        EXPECT_GT (takeoverBlock, choiceBlock) << "the head waits to be ready: the old head plays on meanwhile";
        EXPECT_EQ (firstChange, takeover) << "until the takeover the old head plays as with no choice";
        const size_t apart = firstDifference (chosen.out, bounce.out, takeover, end);
        const size_t fade = std::min (end, takeover + (size_t) chosen.frames (chosen.blocksFor (0.1)));
        EXPECT_LT (afterTakeover, 1.0e-4f)
            << "from the takeover the choice sounds as a bounce of it; they part " << (apart - takeover) / 2
            << " frames after the takeover block's start; peaks over the first 0.1 s: live " << peak (chosen.out, takeover, fade)
            << ", bounce " << peak (bounce.out, takeover, fade);
    }
}
} // namespace headchoiceheard
