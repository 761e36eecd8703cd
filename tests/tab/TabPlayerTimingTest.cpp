// The tab player playing along with a host: beats and the effect modules
// they start keep the host's grid to the frame, whatever the host's blocks.

#include "TabPlayerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct Blocks
{
    const char* name;
    int size;
    bool random;
};

/** Frames of every note-on the player sent, counted from its start, when
    it is started at `startFrame` of a host that plays from quarter 0 in the
    given blocks: each block hands its first frame's host position to the
    running clocks, and the player starts at its frame's quarter. */
std::vector<int> noteOnFrames (const Blocks& blocks, int startFrame, int totalFrames)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 8, 8, 8, 8, 4, 4 }, { 4, 4, 4, 4 } });
    auto& tremolo = song->tracks[0].measures[0].beats[4].voices[0].notes[0];
    tremolo.effect.tremoloPicking = true;
    tremolo.effect.tremoloPickingDuration.value = 16;
    if (! f.player.setSong (std::move (song)))
        return {};

    juce::Random random (7);
    for (int blockStart = 0; blockStart < totalFrames;)
    {
        const int size = blocks.random ? 1 + random.nextInt (blocks.size) : blocks.size;
        const int end = std::min (totalFrames, blockStart + size);
        const double hostQuarter = blockStart * f.quartersPerFrame;
        {
            for (auto* clock : f.instrument.clocks)
                clock->setPpqStart (hostQuarter);
        }
        for (int frame = blockStart; frame < end; ++frame)
        {
            f.frame = frame - startFrame;
            if (frame == startFrame)
            {
                f.player.turnOn (1.0, 1.0, &f.quartersPerFrame, hostQuarter + (frame - blockStart) * f.quartersPerFrame,
                                 true, false, true);
                f.instrument.addClock (&f.player);
            }
            f.instrument.tickClocks();
        }
        blockStart = end;
    }

    std::vector<int> frames;
    for (const auto& sent : f.control.notesOn())
        frames.push_back (sent.frame);
    return frames;
}
} // namespace

TEST (TabPlayerTiming, BeatsAndTheirModulesKeepTheHostGridForEveryBlockPattern)
{
    // 120 bpm at 44100 Hz: an eighth note is 11025 frames, a sixteenth 5512.5.
    const int startFrame = 3001;   // inside a block for every pattern below
    const int total = startFrame + 8 * 22050;
    const std::vector<int> beats { 0, 11025, 22050, 33075, 44100, 66150, 88200, 110250, 132300, 154350 };

    const auto reference = noteOnFrames ({ "64", 64, false }, startFrame, total);
    for (int beat : beats)
        EXPECT_NE (std::find (reference.begin(), reference.end(), beat), reference.end()) << "beat at " << beat;
    // The tremolo-picked quarter note repeats every sixteenth until the next beat.
    for (int k = 1; k < 4; ++k)
    {
        const int repeat = 44100 + (int) std::ceil (k * 5512.5);
        EXPECT_NE (std::find (reference.begin(), reference.end(), repeat), reference.end()) << "repeat " << k;
    }
    EXPECT_EQ (reference.size(), beats.size() + 3);

    for (const auto& blocks : { Blocks { "512", 512, false }, Blocks { "4096", 4096, false },
                                Blocks { "random up to 4096", 4096, true } })
        EXPECT_EQ (noteOnFrames (blocks, startFrame, total), reference) << blocks.name;
}
