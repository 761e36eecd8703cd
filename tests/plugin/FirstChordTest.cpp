// A new instance sounds from its first sample as it does later on: whatever
// head, channel and mode a project chose before the audio starts, and what is
// switched on when it is built (the amplifier rack, microphone 1), plays from
// the first block as it will a second later, not faded or ramped in from
// another level or voicing; with the rack off too, the first notes keep their
// pick attack. An instance that plays nothing is silent from its first sample.

#include "support/ListeningRig.h"
#include "support/TriodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace firstchord
{
constexpr int idAmpEnabled = 205, idAmpType = 206;
constexpr int idTripleChannel = 237, idDoubleChannel = 259;
// The modes of channels 1, 2 and 3 of the triple and the double head.
constexpr int tripleModeIds[] = { 258, 257, 256 }, doubleModeIds[] = { 280, 279, 278 };
constexpr int modesPerChannel[] = { 2, 3, 3 };

struct Voicing
{
    std::string name;
    std::vector<std::pair<int, float>> settings;
};

/** The rack off; every head; the two channel heads in every channel and mode. */
std::vector<Voicing> everyVoicing()
{
    std::vector<Voicing> all { { "rack off", { { idAmpEnabled, 0.0f } } } };
    const char* heads[] = { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800" };
    for (int h = 0; h < 4; ++h)
        all.push_back ({ heads[h], { { idAmpType, (float) h } } });
    for (int h : { 4, 5 })
        for (int channel = 0; channel < 3; ++channel)
            for (int mode = 0; mode < modesPerChannel[channel]; ++mode)
            {
                const int modeId = (h == 4 ? tripleModeIds : doubleModeIds)[channel];
                all.push_back ({ std::string (h == 4 ? "Metal Treble" : "Mesa Double") + " ch" + std::to_string (channel + 1)
                                     + " mode " + std::to_string (mode),
                                 { { idAmpType, (float) h },
                                   { h == 4 ? idTripleChannel : idDoubleChannel, (float) channel },
                                   { modeId, (float) mode } } });
            }
    return all;
}

/** The chord as an instance renders it after `silence` seconds of running,
    with the voicing set as a project restores it, before the host prepares. */
std::vector<float> chordAfter (double hostRate, double silence, const Voicing& voicing)
{
    ListeningRig rig (hostRate, false, 512, false);
    rig.fromEditor (idAmpEnabled, 1.0f);
    for (const auto& [id, value] : voicing.settings)
        rig.fromEditor (id, value);
    rig.prepare();
    if (silence > 0.0)
        rig.render (silence);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    return rig.render (0.6);
}

double db (double level) { return 20.0 * std::log10 (level + 1.0e-12); }

/** The spectral centroid of the first 4096 samples (85 to 93 ms). */
double openingCentroid (const std::vector<float>& x, double rate)
{
    const std::vector<float> opening (x.begin(), x.begin() + 4096);
    return listening::centroidHz (listening::powerSpectrum (opening), rate);
}

TEST (FirstChord, EveryHeadChannelAndModeChosenBeforeTheAudioStartsSoundsAsLaterFromItsFirstBlock)
{
    for (double rate : { 48000.0, 44100.0 })
        for (const auto& voicing : everyVoicing())
        {
            SCOPED_TRACE (voicing.name + ", " + std::to_string ((int) rate) + " Hz");
            const auto first = chordAfter (rate, 0.0, voicing);
            const auto later = chordAfter (rate, 1.0, voicing);
            ASSERT_EQ (first.size(), later.size());

            // The opening 50 ms as loud and as bright, and the pick attack
            // (the first 10 ms) as loud.
            const size_t step = (size_t) (0.05 * rate), attack = (size_t) (0.01 * rate);
            const double firstDb = db (listening::rms (first, 0, step)), laterDb = db (listening::rms (later, 0, step));
            EXPECT_NEAR (firstDb, laterDb, 0.3) << "opening level, dBFS";
            EXPECT_NEAR (db (listening::rms (first, 0, attack)), db (listening::rms (later, 0, attack)), 0.5) << "pick attack, dBFS";
            const double firstHz = openingCentroid (first, rate), laterHz = openingCentroid (later, rate);
            EXPECT_NEAR (firstHz / laterHz, 1.0, 0.05) << "opening centroid " << firstHz << " vs " << laterHz << " Hz";

            // Per 50 ms from the first sample over the rack's fade and
            // beyond, the difference is far below the chord.
            for (size_t from = 0; from + step <= first.size(); from += step)
            {
                std::vector<float> difference (step);
                for (size_t i = 0; i < step; ++i)
                    difference[i] = first[from + i] - later[from + i];
                const double chord = listening::rms (later, from, from + step);
                ASSERT_GT (chord, 1.0e-3) << "the chord sounds";
                EXPECT_LT (listening::rms (difference) / chord, 0.03) << "from " << (double) from / rate << " s";
            }
        }
}

/** The loudest sample of either output channel over blocks of silence with no notes. */
double silentPeakDb (ListeningRig& rig, double seconds)
{
    return db (rig.silentPeak (seconds));
}

// A project opened (or a state loaded) before the audio starts builds its
// head at the host's rate; from the first sample on, nothing plays and
// nothing is heard, the double head's stages included, which rest at
// another point with their tables than without, and the pedals a mode
// switches on, whose filters' first samples the drive would lift. The same
// when the host prepares the instance again at another rate, and when it
// restores the project into an instance it has prepared.
TEST (FirstChord, AnInstanceThatPlaysNothingIsSilentFromItsFirstSample)
{
    constexpr double silentDb = -120.0;
    triodetables::makeWarm();
    const std::pair<double, double> rates[] = { { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 44100.0 } };
    for (const auto& [rate, nextRate] : rates)
        for (const auto& voicing : everyVoicing())
        {
            SCOPED_TRACE (voicing.name + ", " + std::to_string ((int) rate) + " Hz");
            ListeningRig rig (rate, true, 512, false);
            rig.fromEditor (idAmpEnabled, 1.0f);
            for (const auto& [id, value] : voicing.settings)
                rig.fromEditor (id, value);
            juce::MemoryBlock state;
            rig.processor().getStateInformation (state);
            rig.prepare();
            EXPECT_LT (silentPeakDb (rig, 0.5), silentDb) << "peak, dBFS";

            // The project restored, on the host's state thread, into an
            // instance the host has prepared.
            ListeningRig restored (rate, true, 512, true);
            std::thread host ([&] { restored.processor().setStateInformation (state.getData(), (int) state.getSize()); });
            host.join();
            restored.processor().waitForLoadingThread();
            EXPECT_LT (silentPeakDb (restored, 0.5), silentDb) << "peak, restored after the preparation, dBFS";

            rig.processor().releaseResources();
            rig.rate = nextRate;
            rig.prepare();
            EXPECT_LT (silentPeakDb (rig, 0.5), silentDb) << "peak after a new preparation at " << nextRate << " Hz, dBFS";
        }
}
} // namespace firstchord
