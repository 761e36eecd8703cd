#pragma once

#include <juce_core/juce_core.h>

/** What the preset and state documents need of the parameter list: the
    parameters by id with their short names, the conversions of their values
    to and from the texts the documents hold, and the hooks around a load.

    The product parameter list implements it (its parameter dispatch behind
    setValue, convertParameterToString behind valueToText, and so on); tests
    implement it with a fake. The caller's thread: message thread or the host's
    state thread, never the audio thread. */
class KVParameterAccess
{
public:
    virtual ~KVParameterAccess() = default;

    virtual int getNumParameters() const = 0;
    virtual juce::String getShortName (int id) const = 0;
    virtual float getValue (int id) const = 0;

    /** Applies a value read from a document through the full parameter
        dispatch (and refreshes the parameter's widgets). */
    virtual void setValue (int id, float value) = 0;

    /** The id whose short name equals the name ignoring case, or -1. The
        default scans every parameter; the parameter list answers from its map. */
    virtual int findIdIgnoringCase (const juce::String& name) const;

    /** A value as the state document and amplifier presets write it: the
        default is the general number format with six significant digits; the
        parameter list writes its choice parameters as names. */
    virtual juce::String valueToText (int id, float value) const;

    /** The value of a "Value" text from a state document or amplifier preset:
        the default reads a number (0 when the text is not one); the parameter
        list reads its choice parameters as names. */
    virtual float textToValue (int id, const juce::String& text) const;

    // Hooks around loads; each defaults to nothing.
    /** An EQ block starts and ends: rebuild the EQ filters once, at the end. */
    virtual void beginEQBlock() {}
    virtual void endEQBlock() {}
    /** A reverb block starts, names the user impulse response, and ends:
        reprocess and reload the current response once, at the end. */
    virtual void beginReverbBlock() {}
    virtual void setUserImpulseResponse (const juce::String& /*path*/) {}
    virtual juce::String getUserImpulseResponse() const { return {}; }
    virtual void endReverbBlock() {}
    /** An amplifier preset starts and ends (the loading flag, the channel update). */
    virtual void beginAmpPreset() {}
    virtual void endAmpPreset() {}

    /** "%g": six significant digits ("0.5", "120", "1e-05", "1.23457e+06", "-3"). */
    static juce::String formatGeneral (double value);
};
