// Guitar Pro 5 writes with each grace note whether it sounds before the beat
// or on it (bit 0x02 of the grace's flags: on the beat). The reader follows
// that bit, and the player starts a before-the-beat grace ahead of its beat.
// A real file's grace note is read with its bit as written and flipped.

#include "TabPlayerFixture.h"
#include "TabTestFiles.h"
#include "tab/KVTabFileLoader.h"

#include <gtest/gtest.h>

#include <optional>

namespace tabgracegp5
{
struct GraceAt
{
    size_t measure, beat, voice, note;
    KVTabNoteEffect effect;
};

std::unique_ptr<KVTabSong> read (const std::vector<uint8_t>& bytes)
{
    juce::String error;
    return KVTabFileLoader::readData (bytes, "grace.gp5", false, &error);
}

/** The first grace note of the first track. */
std::optional<GraceAt> firstGrace (const KVTabSong& song)
{
    if (song.tracks.empty())
        return std::nullopt;
    const auto& measures = song.tracks.front().measures;
    for (size_t m = 0; m < measures.size(); ++m)
        for (size_t b = 0; b < measures[m].beats.size(); ++b)
            for (size_t v = 0; v < measures[m].beats[b].voices.size(); ++v)
            {
                const auto& notes = measures[m].beats[b].voices[v].notes;
                for (size_t n = 0; n < notes.size(); ++n)
                    if (notes[n].effect.grace)
                        return GraceAt { m, b, v, n, notes[n].effect };
            }
    return std::nullopt;
}

const KVTabNoteEffect& effectAt (const KVTabSong& song, const GraceAt& at)
{
    return song.tracks.front().measures[at.measure].beats[at.beat].voices[at.voice].notes[at.note].effect;
}

/** The offset of the grace's flags byte: the one whose 0x02 bit, flipped, flips what the reader says of that grace. */
std::optional<size_t> flagsOffset (const std::vector<uint8_t>& bytes, const GraceAt& grace)
{
    const auto dynamic = (uint8_t) ((grace.effect.graceVelocity + 1) / 16);
    for (size_t i = 0; i + 4 < bytes.size(); ++i)
    {
        // fret, dynamic, transition, duration, flags
        if (bytes[i] != (uint8_t) grace.effect.graceFret || bytes[i + 1] != dynamic
            || bytes[i + 3] != (uint8_t) grace.effect.graceDuration || (bytes[i + 4] & 0xFC) != 0)
            continue;
        auto flipped = bytes;
        flipped[i + 4] ^= 0x02;
        auto song = read (flipped);
        if (song == nullptr)
            continue;
        const auto again = firstGrace (*song);
        if (again && again->measure == grace.measure && again->beat == grace.beat
            && again->effect.graceOnBeat != grace.effect.graceOnBeat)
            return i + 4;
    }
    return std::nullopt;
}

std::vector<Onset> play (const std::vector<uint8_t>& bytes, double quarters)
{
    TabPlayerFixture f;
    auto song = read (bytes);
    if (song == nullptr || ! f.player.setSong (std::move (song)))
        return {};
    f.start();
    f.run ((int) (onsetFramesPerQuarter * quarters));
    return onsets (f.control);
}

TEST (TabGraceTimingGP5, TheGraceFlagsSayBeforeOrOnTheBeat)
{
    const auto original = TabTestFiles::bytesOf (TabTestFiles::file ("Effects.gp5"));
    auto song = read (original);
    ASSERT_NE (song, nullptr);
    const auto grace = firstGrace (*song);
    ASSERT_TRUE (grace.has_value()) << "the file has a grace note";
    const auto offset = flagsOffset (original, *grace);
    ASSERT_TRUE (offset.has_value()) << "its flags byte is found";

    auto before = original, onBeat = original;
    before[*offset] &= (uint8_t) ~0x02;
    onBeat[*offset] |= 0x02;
    for (const auto& [bytes, expected] : { std::pair (before, false), std::pair (onBeat, true) })
    {
        auto read_ = read (bytes);
        ASSERT_NE (read_, nullptr);
        const auto& effect = effectAt (*read_, *grace);
        EXPECT_TRUE (effect.grace);
        EXPECT_EQ (effect.graceOnBeat, expected);
        EXPECT_EQ (effect.graceFret, grace->effect.graceFret) << "the rest of the grace as written";
        EXPECT_EQ (effect.graceDuration, grace->effect.graceDuration);
    }

    // Played: the first note that differs is the grace, earlier when it comes before the beat.
    const double quarters = 4.0 * (double) (grace->measure + 2);
    const auto early = play (before, quarters), late = play (onBeat, quarters);
    size_t i = 0;
    while (i < early.size() && i < late.size() && early[i].quarter == late[i].quarter && early[i].fret == late[i].fret)
        ++i;
    ASSERT_LT (i, std::min (early.size(), late.size())) << "the flag changes what plays";
    EXPECT_LT (early[i].quarter, late[i].quarter);
}
} // namespace tabgracegp5
