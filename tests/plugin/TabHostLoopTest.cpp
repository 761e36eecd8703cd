// A tab that follows the host's transport, with the host looping: when the
// play head jumps back, the tab plays again from the new position, note for
// note as it played there the first time.

#include "control/LocalCtrlModule.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabhostloop
{
constexpr double framesPerQuarter = 24000.0;   // 120 bpm at 48 kHz
constexpr int block = 480;   // the loop points fall on block starts, as a host loops

/** A processor whose tab follows the host, its notes recorded; the host's play head moved by the test. */
struct LoopingHost
{
    LoopingHost()
    {
        auto& list = fixture.processor->getParameterList();
        loaded = fixture.processor->getCtrlModule().getTabPlayer().load (list.defaultTabPath);
        list.setParameter (411, 1.0f);   // the tab follows the host
        fixture.prepare (48000.0, block);
        recorder = &fixture.record();
        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        fixture.processor->setPlayHead (&head);
    }

    ~LoopingHost() { fixture.processor->setPlayHead (nullptr); }

    /** Plays from a host quarter to another; returns the note starts, in
        quarters from `from`, of the notes that began in that stretch. */
    std::vector<double> play (double from, double to)
    {
        std::vector<double> starts;
        for (double frame = from * framesPerQuarter; frame < to * framesPerQuarter; frame += block)
        {
            const auto seen = recorder->ctrlTypes.size();
            head.info.setPpqPosition (frame / framesPerQuarter);
            fixture.process (block);
            for (size_t i = seen; i < recorder->ctrlTypes.size(); ++i)
                if (recorder->ctrlTypes[i] == (int) KVCtrlMsg::NoteOn)
                    starts.push_back ((frame + recorder->ctrlFrames[i]) / framesPerQuarter - from);
        }
        return starts;
    }

    ProcessorFixture fixture;
    RecordingControlModule* recorder = nullptr;
    FakePlayHead head;
    bool loaded = false;
};

TEST (TabHostLoop, AJumpBackPlaysTheSongAgainFromTheNewPosition)
{
    const struct { const char* what; double loopStart, loopEnd; } loops[] = {
        { "back to the start", 0.0, 8.0 },
        { "a loop of two bars from bar 2", 4.0, 12.0 },
    };
    for (const auto& loop : loops)
    {
        SCOPED_TRACE (loop.what);
        LoopingHost host;
        ASSERT_TRUE (host.loaded);
        if (loop.loopStart > 0.0)
            host.play (0.0, loop.loopStart);
        const auto first = host.play (loop.loopStart, loop.loopEnd);
        ASSERT_GT (first.size(), 8u) << "the tab plays along";

        // The play head jumps back to the loop's start, twice.
        for (int pass = 2; pass <= 3; ++pass)
        {
            const auto again = host.play (loop.loopStart, loop.loopEnd);
            auto text = [] (const std::vector<double>& starts)
            {
                juce::String t;
                for (double q : starts)
                    t << juce::String (q, 4) << " ";
                return t.toStdString();
            };
            ASSERT_EQ (again.size(), first.size()) << "pass " << pass << "\nfirst: " << text (first) << "\nagain: " << text (again);
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_NEAR (again[i], first[i], 1.5 / framesPerQuarter) << "pass " << pass << ", note " << i;
        }
    }
}
} // namespace tabhostloop
