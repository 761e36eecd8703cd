/*
 * Holds four pedals of which one is active, inside a processor that can itself be switched in and
 * out. A board can copy another's switch, pedal choice and knobs with takeSettingsFrom, and
 * takeOverAtOnce then makes the result hold without fades.
 */
#include "amp/heads/KVGuitarPedalModule.h"

#include <algorithm>
#include <array>

const juce::StringArray KVGuitarPedalModule::pedalTypeStrings_ { "delux", "champ", "ts808", "bossHm2" };

// The node order defines the pedal index and must match pedalTypeStrings_.
KVGuitarPedalModule::KVGuitarPedalModule()
    : pedalNodes (std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { &deluxe, &champ, &ts808, &bossHm2 }))
{
    pedalNodes->setActiveNode (0);
    addSubProcessor (pedalNodes.get());
}

void KVGuitarPedalModule::setPedalType (int index)
{
    if (index == pedalType.load())
        return;
    const int clamped = std::clamp (index, 0, numPedals - 1);
    pedalType.store (clamped);
    // Catches out-of-range requests: with pedal 3 active, index 9 passes the first test but clamps
    // to 3, so no switch is started.
    if (pedalNodes->getActiveIndex() != clamped)
        pedalNodes->setActiveNode (clamped);
}

void KVGuitarPedalModule::settlePedals()
{
    constexpr double settleSeconds = 0.5;
    // At 44100 Hz this is 22050 samples per pedal, so the sample rate must be set beforehand.
    const int total = (int) (settleSeconds * getSampleRate());
    std::array<float, maxFrame> left {}, right {};
    float* const channels[2] = { left.data(), right.data() };
    for (AmpProcessor* pedal : { static_cast<AmpProcessor*> (&deluxe), static_cast<AmpProcessor*> (&champ),
                                 static_cast<AmpProcessor*> (&ts808), static_cast<AmpProcessor*> (&bossHm2) })
        for (int done = 0; done < total; done += maxFrame)
        {
            // Cleared on every pass, since the pedal writes its output into the same buffers.
            left.fill (0.0f);
            right.fill (0.0f);
            pedal->process (std::min (maxFrame, total - done), channels);
        }
}

namespace
{
void copyKnob (SingleValueControl& to, const SingleValueControl& from)
{
    if (to.getValue() != from.getValue())
        to.setValue (from.getValue());
}
} // namespace

void KVGuitarPedalModule::takeSettingsFrom (const KVGuitarPedalModule& other)
{
    setEnabled (other.isEnabled());
    setPedalType (other.getPedalType());
    // The knobs are listed by hand; one added to a pedal must be added here to be carried over.
    copyKnob (deluxe.drive, other.deluxe.drive);
    copyKnob (deluxe.level, other.deluxe.level);
    copyKnob (champ.drive, other.champ.drive);
    copyKnob (champ.level, other.champ.level);
    copyKnob (ts808.tone, other.ts808.tone);
    copyKnob (ts808.drive, other.ts808.drive);
    copyKnob (ts808.level, other.ts808.level);
    copyKnob (bossHm2.dist, other.bossHm2.dist);
    copyKnob (bossHm2.level, other.bossHm2.level);
    copyKnob (bossHm2.bass, other.bossHm2.bass);
    copyKnob (bossHm2.treble, other.bossHm2.treble);
}

void KVGuitarPedalModule::takeOverAtOnce()
{
    // Two separate transitions are ended: the board's own switch, then the change between pedals.
    SwitchableAmpProcessor::takeOverAtOnce();
    pedalNodes->takeOverAtOnce();
}
