/*
 * Reads an impulse response from kept WAVE bytes or a user's file and derives gain-shaped and
 * shelved copies of it. Processing is a chain: the raw frames, the room-sized copy, then one shelf
 * and the other on top of it. The applied flags and bothShelvesCopy record which copy is current
 * and which shelf ran last, so that a change can often redo a single stage. A new room size
 * rewrites just the sized copy, so shelves already applied must be run again before currentCopy or
 * copyProcessed reflects it.
 */
#include "fx/KVIRData.h"

#include <algorithm>
#include <cmath>
#include <limits>

KVIRData::KVIRData (const char* data, int size, int lead)
    : waveData (size > 0 ? data : nullptr), waveSize (size), reservedLead (lead)
{
}

// The stream reads the bytes in place, so whoever passed them must keep them valid until this
// returns.
void KVIRData::decode()
{
    if (waveData == nullptr)
        return;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (waveData, (size_t) waveSize, false), true));
    // Cleared even when no reader could be made, so bytes that fail to parse are not tried again.
    waveData = nullptr;
    if (reader != nullptr)
        init (*reader);
}

std::unique_ptr<KVIRData> KVIRData::loadUserFile (const juce::File& file, int lead, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The impulse response \"" + file.getFullPathName() + "\" does not exist or is not a file.";
        return {};
    }
    if (file.getSize() > maxFileBytes)
    {
        error = "The impulse response \"" + file.getFileName() + "\" is larger than "
                + juce::String (maxFileBytes / (1024 * 1024)) + " MB.";
        return {};
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "The impulse response \"" + file.getFileName() + "\" is not a readable WAVE file.";
        return {};
    }
    if (reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
    {
        error = "The impulse response \"" + file.getFileName() + "\" holds no audio.";
        return {};
    }
    // At 48000 Hz the limit is 960000 frames; exactly that many still pass.
    if ((double) reader->lengthInSamples > maxSeconds * reader->sampleRate)
    {
        error = "The impulse response \"" + file.getFileName() + "\" is longer than "
                + juce::String ((int) maxSeconds) + " seconds.";
        return {};
    }
    // With null bytes, a later decode() does nothing.
    auto response = std::make_unique<KVIRData> (nullptr, 0, lead);
    response->init (*reader);
    response->name = file.getFullPathName();
    return response;
}

void KVIRData::init (juce::AudioFormatReader& reader)
{
    responseRate = (float) reader.sampleRate;
    // Leaves room for the lead, so reservedLead + frames cannot overflow an int.
    const int frames = (int) std::min<juce::int64> (reader.lengthInSamples, std::numeric_limits<int>::max() - reservedLead);
    // The processed copies are made when a setting first needs them: most
    // instances keep most responses as they are.
    raw.setSize (2, reservedLead + frames);
    // setSize does not clear new memory, and the lead has to be silent.
    raw.clear();
    // A mono file fills both channels.
    reader.read (&raw, reservedLead, frames, 0, true, true);
}

bool KVIRData::isMade (const juce::AudioBuffer<float>& copy) const
{
    // Copies start with no frames, so a length equal to the response's marks one that has been
    // made.
    return copy.getNumSamples() == raw.getNumSamples();
}

const juce::AudioBuffer<float>& KVIRData::madeOrRaw (const juce::AudioBuffer<float>& copy) const
{
    return isMade (copy) ? copy : raw;   // a copy never made is the response as read
}

void KVIRData::prepareCopy (juce::AudioBuffer<float>& copy)
{
    if (isMade (copy))
        return;
    copy.setSize (2, raw.getNumSamples());
    copy.clear();   // the lead stays silent
}

void KVIRData::setRoomSize (int size)
{
    roomSize = size;
    applyRoomSizing();
}

void KVIRData::applyRoomSizing()
{
    const int n = getNumFrames();
    if (n <= 0)
        return;
    const int h = roomSize;
    prepareCopy (sized);
    for (int c = 0; c < 2; ++c)
    {
        const float* source = raw.getReadPointer (c, reservedLead);
        float* copy = sized.getWritePointer (c, reservedLead);
        if (h == 100)
        {
            juce::FloatVectorOperations::copy (copy, source, n);
            continue;
        }
        if (h < 75)
        {
            // The head grows from 5% of the frames at size 0 towards all of them near 75: 1000
            // frames at size 0 give 50. The upper clamp comes last, so at least one frame is left
            // for the tail loop.
            int head = (int) ((double) n * (h * 0.95 / 75.0 + 0.05));
            head = head <= 1 ? 2 : head;
            head = head >= n ? n - 1 : head;
            const float step = 0.063095726f / (float) (head - 1);
            float e = 1.0f;
            for (int i = 0; i < head; ++i, e += step)
                copy[i] = source[i] * e;
            for (int i = head; i < n; ++i)
                copy[i] = source[i] * 0.063095726f;
            continue;
        }
        // Above 100 the gain climbs linearly to 1 + (h - 100) * 3.98 / 50 on the last frame, about
        // 4.98 at size 150. A single frame keeps gain 1, as n - 1 would be zero.
        const float t = h < 100 ? 0.063095726f : 3.9810717f;
        const float d = h < 100 ? 25.0f : 50.0f;
        const float step = n > 1 ? (float) std::abs (h - 100) * t / d / (float) (n - 1) : 0.0f;
        float e = 1.0f;
        for (int i = 0; i < n; ++i, e += step)
            copy[i] = source[i] * e;
    }
}

void KVIRData::shelve (BiquadFilter& shelf, juce::AudioBuffer<float>& target, bool otherApplied)
{
    shelf.reset();
    prepareCopy (target);
    // With the other shelf applied its copy is the input, which stacks the two; otherwise the
    // unshelved response is. The target is never its own source, so a shelf can be rerun without
    // filtering twice.
    const auto& otherCopy = &target == &lowShelved ? highShelved : lowShelved;
    const auto& source = madeOrRaw (otherApplied ? otherCopy : (roomSize == 100 ? raw : sized));
    if (shelf.getNumChannels() != 2)
        return;
    const int n = getNumFrames();
    for (int c = 0; c < 2; ++c)
    {
        const float* in = source.getReadPointer (c, reservedLead);
        float* out = target.getWritePointer (c, reservedLead);
        auto section = shelf.getSection (c);   // a working copy: the filter keeps its own state untouched
        for (int i = 0; i < n; ++i)
            out[i] = (float) section.tick ((double) in[i]);
    }
}

void KVIRData::applyLSFilter (BiquadFilter& shelf)
{
    shelve (shelf, lowShelved, highShelfApplied);
    lowShelfApplied = true;
}

void KVIRData::applyHSFilter (BiquadFilter& shelf)
{
    shelve (shelf, highShelved, lowShelfApplied);
    highShelfApplied = true;
}

void KVIRData::setFilterStatus (BiquadFilter& low, bool lowOn, BiquadFilter& high, bool highOn)
{
    // Taken before L and H run, since both set the flags.
    const bool lowNow = lowShelfApplied, highNow = highShelfApplied;
    auto L = [&] { applyLSFilter (low); };
    auto H = [&] { applyHSFilter (high); };

    if (! lowNow && ! highNow)
    {
        if (lowOn && highOn) { L(); H(); bothShelvesCopy = 3; }
        else if (lowOn) L();
        else if (highOn) H();
    }
    else if (lowNow && ! highNow)
    {
        // The low flag goes down before H() so that H() reads the unshelved response; with both on
        // it stays up, and H() stacks on the low copy already made.
        if (! lowOn && ! highOn) lowShelfApplied = false;
        else if (lowOn && ! highOn) setFilterCoeff (low, high, true);
        else if (! lowOn && highOn) { lowShelfApplied = false; H(); }
        else { H(); bothShelvesCopy = 3; }
    }
    else if (! lowNow && highNow)
    {
        if (! lowOn && ! highOn) highShelfApplied = false;
        else if (! lowOn && highOn) setFilterCoeff (low, high, false);
        else if (lowOn && ! highOn) { highShelfApplied = false; L(); }
        else { L(); bothShelvesCopy = 2; }
    }
    else
    {
        if (! lowOn && ! highOn) { lowShelfApplied = false; highShelfApplied = false; }
        else if (lowOn && ! highOn)
        {
            highShelfApplied = false;
            // In order 3 the low copy still holds the low shelf alone and is reused; in order 2 it
            // holds both and is rebuilt.
            if (bothShelvesCopy == 2) L();
        }
        else if (! lowOn && highOn)
        {
            lowShelfApplied = false;
            if (bothShelvesCopy == 3) H();
        }
        else
        {
            // Both flags go down first, or L() would filter the high copy, which may already hold
            // the low shelf.
            lowShelfApplied = highShelfApplied = false;
            L();
            H();
            bothShelvesCopy = 3;
        }
    }
}

void KVIRData::setFilterCoeff (BiquadFilter& low, BiquadFilter& high, bool lowChanged)
{
    const bool lowNow = lowShelfApplied, highNow = highShelfApplied;
    if (lowNow && ! highNow)
    {
        if (lowChanged) applyLSFilter (low);
        return;
    }
    if (highNow && ! lowNow)
    {
        if (! lowChanged) applyHSFilter (high);
        return;
    }
    if (! lowNow)
        return;
    // The shelf that ran last can be redone alone from the other's copy. Changing the first one
    // rebuilds both in swapped order, so a sweep of one control costs two passes at first and one
    // for each further value.
    if (bothShelvesCopy == 2)
    {
        if (lowChanged)
            applyLSFilter (low);
        else
        {
            lowShelfApplied = highShelfApplied = false;
            applyLSFilter (low);
            applyHSFilter (high);
            bothShelvesCopy = 3;
        }
        return;
    }
    if (lowChanged)
    {
        lowShelfApplied = highShelfApplied = false;
        applyHSFilter (high);
        applyLSFilter (low);
        bothShelvesCopy = 2;
    }
    else
    {
        applyHSFilter (high);
    }
}

const juce::AudioBuffer<float>& KVIRData::currentCopy() const
{
    // With both shelves on, the copy of the one that ran last is the complete response.
    if (lowShelfApplied && highShelfApplied)
        return madeOrRaw (bothShelvesCopy == 2 ? lowShelved : bothShelvesCopy == 3 ? highShelved : (bothShelvesCopy == 1 ? sized : raw));
    if (lowShelfApplied)
        return madeOrRaw (lowShelved);
    if (highShelfApplied)
        return madeOrRaw (highShelved);
    return madeOrRaw (roomSize == 100 ? raw : sized);
}

// start counts from the beginning of the lead: with a lead of 4800, a start of 4320 puts 480
// silent frames before the response. A start past the end, or a response without frames, gives an
// empty buffer.
juce::AudioBuffer<float> KVIRData::copyProcessed (int start) const
{
    const auto& source = currentCopy();
    start = juce::jmax (0, start);
    const int frames = source.getNumSamples() - start;
    if (frames <= 0 || getNumFrames() <= 0)
        return {};
    juce::AudioBuffer<float> copy (2, frames);
    for (int c = 0; c < 2; ++c)
        copy.copyFrom (c, 0, source, c, start, frames);
    return copy;
}
