#pragma once

/** The preset kinds. */
enum PresetType
{
    instrumentPreset = 0,
    compressorPreset = 1,
    delayPreset = 2,
    eqPreset = 3,
    reverbPreset = 4,
    fxRackPreset = 5,
    tuningPreset = 6,
    chordBankPreset = 7,
    strumPatternPreset = 8,
    riffPreset = 9,
    ampPreset = 10,
    numPresetTypes = 11
};
