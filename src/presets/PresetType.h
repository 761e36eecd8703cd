#pragma once

/** The preset kinds. Each kind with a library has a title, wildcards, a
    settings key and a default folder (see KVPresetManager). */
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
    numPresetTypes = 11,

    // The names the browser pages and dialogs use.
    PRESET_GLOBAL = instrumentPreset,
    PRESET_COMP = compressorPreset,
    PRESET_ECHO = delayPreset,
    PRESET_EQ = eqPreset,
    PRESET_REVERB = reverbPreset,
    PRESET_FX = fxRackPreset,
    PRESET_TUNE = tuningPreset,
    PRESET_CHORD = chordBankPreset,
    PRESET_PATTERN = strumPatternPreset,
    PRESET_RIFF = riffPreset,
    PRESET_AMP = ampPreset
};
