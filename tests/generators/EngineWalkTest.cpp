#include "GenHarness.h"
#include "generators/KTGRiffer.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVSequencer.h"
#include "generators/KVVodivuzi.h"

#include <gtest/gtest.h>

#include <cmath>

// The generators driven by the instrument's own render loop (its clock walk
// per engine frame), not by the test rig's copy of it.
namespace
{
struct EngineRig
{
    EngineRig()
    {
        rig.control = std::make_unique<RecordingControlModule> (rig.instrument.get(), &frame);
        rig.instrument->controlModule = rig.control.get();
    }

    void render (int frames)
    {
        std::vector<float> buffer ((size_t) frames);
        renderSlice (buffer.data(), frames);
        total += frames;
    }

    /** Renders frame by frame, so the recorder knows the frame of each event. */
    void renderSlice (float* samples, int n)
    {
        for (int f = 0; f < n; ++f)
        {
            frame = total + f + 1;
            float* one[1] = { samples + f };
            rig.instrument->processAudio (one, 1, 1);
        }
    }

    GenRig rig;
    int64_t frame = 0;
    int64_t total = 0;
};

/** The frame (1 = the start) of step k of a player started at quarter 0:
    the first step ten frames after the start, every later one on the grid. */
int64_t firstFrameOfStep (int k, double framesPerStep)
{
    return 1 + (k == 0 ? 10 : (int64_t) std::ceil (k * framesPerStep));
}
} // namespace

TEST (EngineWalk, PatternStepsLandOnTheBeat)
{
    EngineRig e;
    KVSEQPattern pattern;
    pattern.notes = { { 74, 100, 0, 1 }, { 72, 100, 4, 5 }, { 76, 100, 8, 9 }, { 72, 100, 12, 13 } };
    KVSequencer seq (e.rig.instrument.get(), nullptr);
    seq.pattern = &pattern;
    seq.configure (2, 2);
    seq.notifyPatternChanged();
    seq.adoptPattern();
    seq.startPlaying (1.0, &e.rig.quartersPerFrame, 0.0);
    e.render (88200);
    const auto ons = e.rig.midiFrames (0x90);
    ASSERT_EQ (ons.size(), 4u);
    for (size_t k = 0; k < ons.size(); ++k)
        EXPECT_EQ (ons[k], firstFrameOfStep (k, 22050.0)) << k;   // one per quarter note at 120 bpm
    KVEngineRoad::stopClock (e.rig.instrument.get(), &seq);
}

TEST (EngineWalk, RiffNotesLandOnTheirSteps)
{
    EngineRig e;
    KVRiff riff;
    riff.measures = 1;
    KVVodivuzi strummer (e.rig.instrument.get());
    KTGRiffer riffer (e.rig.instrument.get(), &e.rig.api, nullptr, &strummer);
    riffer.editedRiff = &riff;
    riffer.quantize = 3;   // 1/8: a step is an eighth note, 11025 frames
    riffer.setTimeSignature (2);
    for (int s = 0; s < 4; ++s)
        riffer.addNote (s * 2, 0, 3, 100, false);
    riffer.notifyRiffChanged();
    riffer.adoptRiff();
    riffer.startPlaying (true, 120.0, &e.rig.quartersPerFrame, 0.0);
    e.render (90000);
    std::vector<int64_t> ons;
    for (auto& r : e.rig.records())
        if (r.kind == GenRecord::ctrl && r.msg.type == KVCtrlMsg::NoteOn)
            ons.push_back (r.frame);
    ASSERT_EQ (ons.size(), 4u);
    for (size_t k = 0; k < ons.size(); ++k)
        EXPECT_EQ (ons[k], firstFrameOfStep (k, 22050.0)) << k;
    KVEngineRoad::stopClock (e.rig.instrument.get(), &riffer);
}
