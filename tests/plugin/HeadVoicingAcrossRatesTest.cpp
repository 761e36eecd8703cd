// Every head sounds the same whatever the session's rate: the same chord
// through each head and channel at 44.1, 48 and 96 kHz has the same
// spectral centroid, within what the rates' own filters explain.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

namespace
{
struct Voicing
{
    const char* name;
    int head;
    int channelId;      // -1: the head has no channel switch
    float channel;
};

const Voicing voicings[] = {
    { "57 Tweed", 0, -1, 0.0f },
    { "65 Twang", 1, -1, 0.0f },
    { "Jazz 120", 2, -1, 0.0f },
    { "Lead 800", 3, -1, 0.0f },
    { "Metal Treble ch1", 4, 237, 0.0f },
    { "Metal Treble ch2", 4, 237, 1.0f },
    { "Metal Treble ch3", 4, 237, 2.0f },
    { "Mesa Double ch1", 5, 259, 0.0f },
    { "Mesa Double ch2", 5, 259, 1.0f },
    { "Mesa Double ch3", 5, 259, 2.0f },
};

/** The chord's spectral centroid through the head (or with the amplifier
    rack off, for a null voicing), up to 8 kHz: above it the rates' converters
    and band limits differ. */
double centroidAt (const Voicing* v, double hostRate)
{
    ListeningRig rig (hostRate);
    if (v == nullptr)
        rig.fromHost (205, 0.0f);
    else
        rig.fromEditor (206, (float) v->head);
    if (v != nullptr && v->channelId >= 0)
        rig.fromHost (v->channelId, v->channel);
    rig.render (0.5);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    const auto chord = rig.render (1.5);
    return listening::centroidHz (listening::powerSpectrum (chord), rig.rate, 8000.0);
}
} // namespace

TEST (HeadVoicingAcrossRates, EveryHeadAndChannelKeepsItsVoicingAtEveryRate)
{
    // The guitar itself is played at each engine rate: each head's centroid
    // is taken against the dry guitar's at the same rate.
    const double rates[] = { 48000.0, 44100.0, 96000.0 };
    double dry[3];
    for (int r = 0; r < 3; ++r)
        dry[r] = centroidAt (nullptr, rates[r]);

    for (const auto& v : voicings)
    {
        const double reference = centroidAt (&v, rates[0]) / dry[0];
        for (int r = 1; r < 3; ++r)
        {
            const double voicing = centroidAt (&v, rates[r]) / dry[r];
            // The most driven heads' harmonics reach furthest towards the
            // rates' band limits: within 11 %.
            EXPECT_NEAR (voicing / reference, 1.0, 0.11)
                << v.name << " at " << rates[r] << " Hz: centroid " << voicing << " times the dry guitar's, against "
                << reference << " at 48 kHz";
        }
    }
}
