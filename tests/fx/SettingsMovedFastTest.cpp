// Effects settings moved every block, by host automation or by learned
// controllers that send several values a block, are built once with their
// latest value: when the moves stop, at most the reverb response under way
// and one with the latest values are left to build, however many values were
// sent and however busy the build worker is, the rack then plays the last
// values, and the number of reverb responses built stays far below the
// number of values sent. (How soon after the moves the last values play,
// LiveEffectsMoved measures.)

#include "fx/KVFxModuleV1.h"
#include "params/LocalParameters.h"
#include "support/ProcessorFixture.h"
#include "support/RackNoiseAnswer.h"
#include "support/StalledWorker.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace movedFast
{
constexpr double rate = 48000.0;

/** The four settings moved, each by its own learned controller (or host parameter). */
struct Control
{
    int controller, id;
};
constexpr Control controls[] = { { 20, 198 }, { 21, 199 }, { 22, 83 }, { 23, 65 } };   // reverb type and size, EQ band 1 frequency, compressor threshold

/** A control's position (0..127) at the step-th move: sweeps that differ per control. */
int position (int control, int step)
{
    return (step * 5 + control * 37) % 128;
}

enum class Source { hostAutomation, learnedControllers };

/** One processor as a session holds it: the reverb on (its default), the EQ
    on with its first band lifted, the compressor on at a steep ratio, and the
    four controls learned. Blocks are processed on the calling thread, which
    is the audio thread and the build worker's single producer. */
class Session
{
public:
    explicit Session (int blockFrames) : block (blockFrames)
    {
        fixture.prepare (rate, block);
        for (auto [id, value] : { std::pair { 73, 1.0f }, { 99, 9.0f }, { 61, 1.0f }, { 66, 8.0f } })
        {
            fixture.processor->setParameterFromGUI (id, value, nullptr);
            playAndWait();
        }
        auto& list = fixture.processor->getParameterList();
        for (const auto& c : controls)
            list.midiControllerMap[(size_t) (4 + c.controller)] = c.id;
    }

    KVFxModuleV1& rack() { return *fixture.processor->getParameterList().fxRack; }
    KVBuildWorker& worker() { return *fixture.processor->getParameterList().buildWorker; }

    /** One block in which each control moves through the given positions, as its source sends them. */
    void move (Source source, const std::vector<std::array<int, 4>>& positions)
    {
        juce::MidiBuffer midi;
        for (size_t k = 0; k < positions.size(); ++k)
            for (size_t c = 0; c < 4; ++c)
            {
                const int p = positions[k][c];
                if (source == Source::learnedControllers)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, controls[c].controller, p),
                                   (int) ((k * (size_t) block) / positions.size()));
                else
                    automate (controls[c].id, (float) p / 127.0f);
            }
        fixture.process (block, midi);
    }

    void play() { fixture.process (block); }

    /** A block, then the builds it asked for. */
    void playAndWait()
    {
        play();
        worker().waitUntilIdle();
    }

    /** Blocks enough for fades and crossfades to end, each waiting for its builds. */
    void settle()
    {
        for (int b = 0; b < (int) (0.5 * rate) / block + 1; ++b)
            playAndWait();
    }

private:
    /** The host's automation of a parameter it sees; the editor's write of one it does not (the reverb type). */
    void automate (int id, float normalised)
    {
        for (auto* p : fixture.processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == juce::String (id))
            {
                ranged->setValueNotifyingHost (normalised);
                return;
            }
        const auto* parameter = fixture.processor->getParameterList().getParam (id);
        fixture.processor->setParameterFromGUI (id, parameter->convertFromNormValue (normalised), nullptr);
    }

    ProcessorFixture fixture;
    int block;
};

/** The pace of a host's audio callback: each block is due when the previous
    one has played, so the build worker gets the time it has in a session. */
class HostPace
{
public:
    explicit HostPace (int blockFrames) : block (blockFrames) {}

    void waitForNextBlock()
    {
        const auto due = start + std::chrono::duration<double> ((double) frames / rate);
        std::this_thread::sleep_until (std::chrono::time_point_cast<std::chrono::steady_clock::duration> (due));
        latest = std::max (latest, std::chrono::duration<double> (std::chrono::steady_clock::now() - due).count());
        frames += block;
    }

    /** Whether every block started within a quarter of a second of its
        time: not so when the machine cannot render the session in real time
        (a sanitizer's build), and then no host would play it. */
    bool keptPace() const { return latest < 0.25; }

private:
    const int block;
    double latest = 0.0;   // seconds the latest block started after its time
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    juce::int64 frames = 0;
};

/** Work of other instances and other units on the build worker: as on a
    loaded machine, the worker has only part of its time for this rack. */
void occupyWorker (KVBuildWorker& worker, double seconds)
{
    worker.post ([seconds] { std::this_thread::sleep_for (std::chrono::duration<double> (seconds)); });
}

/** The positions of one block's moves: valuesPerBlock of them per control, continuing the sweeps. */
std::vector<std::array<int, 4>> blockMoves (int& step, int valuesPerBlock)
{
    std::vector<std::array<int, 4>> moves ((size_t) valuesPerBlock);
    for (auto& m : moves)
    {
        for (int c = 0; c < 4; ++c)
            m[(size_t) c] = position (c, step);
        ++step;
    }
    return moves;
}
} // namespace movedFast

// Measured in a host before: every intermediate value was built, one after
// another, so the last values played seconds after the moves stopped (and
// a chord struck long after still sounded the wrong room).
TEST (SettingsMovedFast, OnlyTheLatestValuesAreLeftToBuildWhenTheMovesStop)
{
    using namespace movedFast;
    struct Case
    {
        const char* name;
        Source source;
        int valuesPerBlock, blockFrames;
        double movingSeconds;
        bool busyWorker;
    };
    const Case cases[] = {
        { "host automation, a value a block of 256", Source::hostAutomation, 1, 256, 3.0, false },
        { "learned controllers, eight values a block of 512", Source::learnedControllers, 8, 512, 3.0, false },
        { "learned controllers, eight values a block of 32", Source::learnedControllers, 8, 32, 2.0, false },
        { "learned controllers, a value a block of 256, busy worker", Source::learnedControllers, 1, 256, 3.0, true },
        { "learned controllers, eight values a block of 512, busy worker", Source::learnedControllers, 8, 512, 3.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session moved (c.blockFrames);
        const int loadsBefore = moved.rack().reverb.getResponseLoads();
        const double blockSeconds = c.blockFrames / rate;
        const int movingBlocks = (int) (c.movingSeconds / blockSeconds), afterBlocks = (int) (0.5 / blockSeconds);

        HostPace pace (c.blockFrames);
        if (c.busyWorker)
            occupyWorker (moved.worker(), 1.0);   // the worker behind from the start
        int step = 0, loadsSeen = loadsBefore, loadsAtStop = loadsBefore;
        double lastLoadAfterMoves = 0.0;   // seconds of audio after the moves stopped
        std::array<int, 4> last {};
        for (int b = 0; b < movingBlocks + afterBlocks; ++b)
        {
            pace.waitForNextBlock();
            if (c.busyWorker)
                occupyWorker (moved.worker(), 0.5 * blockSeconds);   // half its time taken
            if (b == movingBlocks)
                loadsAtStop = moved.rack().reverb.getResponseLoads();
            if (b < movingBlocks)
            {
                const auto moves = blockMoves (step, c.valuesPerBlock);
                last = moves.back();
                moved.move (c.source, moves);
            }
            else
            {
                moved.play();
                if (moved.rack().reverb.getResponseLoads() != loadsSeen)
                    lastLoadAfterMoves = (b + 1 - movingBlocks) * blockSeconds;
            }
            loadsSeen = moved.rack().reverb.getResponseLoads();
        }
        // How late the last values arrive is the benchmark's to measure (a
        // loaded machine or a sanitizer slows the worker as it likes): here
        // the work left when the moves stopped is counted, and what the rack
        // plays once the worker is through is compared.
        if (! pace.keptPace())
            std::cout << "[ note     ] " << c.name << ": blocks not played in real time" << std::endl;
        moved.settle();
        const auto heard = RackNoiseAnswer::record (moved.rack(), 24);
        moved.worker().waitUntilIdle();
        const int loads = moved.rack().reverb.getResponseLoads() - loadsBefore;
        // Whatever the machine's speed: at most the response in progress
        // when the moves stopped and one with the latest values.
        EXPECT_LE (moved.rack().reverb.getResponseLoads() - loadsAtStop, 2);

        Session reference (c.blockFrames);
        reference.move (c.source, { last });
        reference.settle();
        const auto answer = RackNoiseAnswer::compare (heard, RackNoiseAnswer::record (reference.rack(), 24));
        EXPECT_GT (answer.peak, 1e-3f);
        EXPECT_LT (answer.difference, answer.peak * 1e-3f) << "peak " << answer.peak;
        std::cout << "[ figures  ] " << c.name << ": " << step << " values a control, " << loads
                  << " reverb responses built, the last " << lastLoadAfterMoves << " s after the moves stopped" << std::endl;
    }
}

// However many values wait while the worker is held up, the reverb builds
// one response once it is free, from the latest type and size together.
TEST (SettingsMovedFast, ValuesSentWhileTheWorkerIsHeldUpBuildOneReverbResponse)
{
    using namespace movedFast;
    Session moved (512), reference (512);
    const int loadsBefore = moved.rack().reverb.getResponseLoads();
    int step = 0;
    std::array<int, 4> last {};
    {
        StalledWorker stalled (moved.worker(), 0);
        for (int b = 0; b < 300; ++b)
        {
            const auto moves = blockMoves (step, 8);
            last = moves.back();
            moved.move (Source::learnedControllers, moves);
        }
        stalled.release();
    }
    moved.settle();
    // Two reverb settings moved (type and size), 2,400 values each.
    EXPECT_EQ (moved.rack().reverb.getResponseLoads() - loadsBefore, 1);

    reference.move (Source::learnedControllers, { last });
    reference.settle();
    const auto answer = RackNoiseAnswer::compare (RackNoiseAnswer::record (moved.rack(), 24),
                                                  RackNoiseAnswer::record (reference.rack(), 24));
    EXPECT_GT (answer.peak, 1e-3f);
    EXPECT_LT (answer.difference, answer.peak * 1e-4f) << "peak " << answer.peak;
}
