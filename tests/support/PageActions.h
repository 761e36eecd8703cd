#pragma once

// What the riff page and the strum page do to a playing instance, one control
// at a time, for the tests and benchmarks that do it from another thread as
// fast as a thread can while the audio runs. `i` counts the calls.

#include "control/LocalCtrlModule.h"
#include "params/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "shared/KVSharedTables.h"

namespace pageactions
{
/** A riff and pattern 0 with a note on every step of their grids (4/4 in
    sixteenths, 120 bpm), chosen before the instance is prepared. */
inline void loadEveryStep (KNGParameterList& list)
{
    KVRiffData riff;
    riff.name = "Every step";
    riff.measures = 1;
    riff.timeSignature = 2;
    riff.quantize = 2;
    riff.tempo = 120;
    for (int k = 0; k < 64; ++k)
    {
        KVRiffNoteData n;
        n.begin = n.end = k;
        n.fret = 3;
        n.velocity = 100;
        riff.strings[0].push_back (n);
    }
    list.setRiff (riff);

    auto& pattern = list.strumPatterns[0];
    pattern.notes.clear();
    for (int k = 0; k < 16; ++k)
        pattern.notes.push_back ({ 74, 100, k, k });
    pattern.timeSignature = 2;
    pattern.quantize = 2;
    pattern.bpm = 120;
    list.publishPattern (0);
}

/** The riff page: a riff chosen, the time-signature and quantize boxes, the
    measures control and the tempo slider, in turn. */
inline void riffPage (Kgrt3AudioProcessor& processor, int i)
{
    auto& list = processor.getParameterList();
    auto& riffer = processor.getCtrlModule().getRiffer();
    auto& riff = *riffer.editedRiff;
    switch (i % 5)
    {
        case 0:
        {
            // A riff chosen in the browser: the list reads it in, the page follows it.
            auto data = list.getRiffData();
            data.timeSignature = (i / 5) % 2 == 0 ? 5 : 2;
            list.setRiff (data);
            riffer.quantize = riff.quantize;
            riffer.setTimeSignature (riff.timeSignature);
            break;
        }
        case 1: riffer.setTimeSignature ((i / 5) % numTimeSignatures); break;
        case 2:
            riffer.quantize = 1 + (i / 5) % 3;
            riff.quantize = riffer.quantize;
            riffer.setTimeSignature (riffer.timeSignature);
            break;
        case 3:
            riff.measures = 1 + (i / 5) % 4;
            riffer.setTimeSignature (riffer.timeSignature);
            break;
        default:
            riff.tempo = 60 + (i / 5) % 120;
            riffer.applySyncToggle (false, 120.0);
            break;
    }
}

/** The strum page: its BPM field, and a pattern saved (the page takes the
    pattern's own grid and tempo). */
inline void strumPage (Kgrt3AudioProcessor& processor, int i)
{
    auto& sequencer = processor.getCtrlModule().getSequencer();
    auto& pattern = *sequencer.pattern;
    pattern.bpm = 60 + (i / 2) % 120;
    if (i % 2 != 0)
    {
        pattern.timeSignature = (i / 2) % numPatternTimeSignatures;
        pattern.quantize = 1 + (i / 2) % 3;
        sequencer.configure (pattern.timeSignature, pattern.quantize);
    }
    sequencer.setStepAndRewind (sequencer.stepFor (false, 0, 120.0));
}
} // namespace pageactions
