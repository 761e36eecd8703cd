// A session restored by a host and bounced at once plays its cabinet,
// microphones and room from the first block, whichever the host calls
// first, the state or prepareToPlay: a note struck on the first frame
// sounds as the same note struck a second later. The state's other values,
// which reach the engine with the end of the first block when the state
// comes after prepareToPlay, are those the instance already runs with: taken
// again they leave the note as it sounds.

#include "support/ListeningRig.h"
#include "support/SoundsAlike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int idMic1 = 281, idCabinet = 283, idMic1Mute = 431, idRoomMute = 433;
constexpr int idDoubling = 9;
constexpr int asSaved = -1;   // the cabinet: the state as the instance saves it

struct RestoreCase
{
    const char* name;
    int cabinet, microphone;   // cabinet asSaved: nothing set
    bool room;           // the room alone, else the first microphone alone
    bool stateFirst;     // the state before prepareToPlay, else after it
    double rate;
    int block;
    bool doubling = false;   // the instance (and so its state) doubles
};

// The note's first 300 ms: the first block and the blocks after the
// state's other values reached the engine.
const RestoreCase cases[] = {
    { "4x12-60A, state then prepare, 44.1 kHz / 4096", 3, 0, false, true, 44100.0, 4096 },
    { "2x12-65T, state then prepare, 44.1 kHz / 1024", 1, 2, false, true, 44100.0, 1024 },
    { "room, state then prepare, 44.1 kHz / 512", 0, 1, true, true, 44100.0, 512 },
    { "4x12-60A, prepare then state, 44.1 kHz / 4096", 3, 0, false, false, 44100.0, 4096 },
    { "2x12-65T, prepare then state, 48 kHz / 4096", 1, 2, false, false, 48000.0, 4096 },
    { "room, prepare then state, 44.1 kHz / 4096", 0, 1, true, false, 44100.0, 4096 },
    { "room, prepare then state, 96 kHz / 4096", 0, 1, true, false, 96000.0, 4096 },
    { "as saved, prepare then state, 44.1 kHz / 1024", asSaved, 0, false, false, 44100.0, 1024 },
    { "4x12-60A, prepare then state, 44.1 kHz / 1024", 3, 0, false, false, 44100.0, 1024 },
    { "doubling as saved, prepare then state, 44.1 kHz / 512", asSaved, 0, false, false, 44100.0, 512, true },
};

/** The processor's own state with the case's cabinet, microphone and
    channels; the values as the state writes them. */
juce::MemoryBlock restoredState (Kgrt3AudioProcessor& processor, const RestoreCase& c)
{
    auto& list = processor.getParameterList();
    struct Value { const char* name; int id; float value; };
    const Value values[] = { { "AMP-Cabinet Type Index", idCabinet, (float) c.cabinet },
                             { "AMP-Cabinet Mic1 Index", idMic1, (float) c.microphone },
                             { "AMP-Cabinet Mic1 Mute", idMic1Mute, c.room ? 1.0f : 0.0f },
                             { "AMP-Cabinet Room Mute", idRoomMute, c.room ? 0.0f : 1.0f } };
    auto xml = list.saveState();
    juce::MemoryBlock block;
    if (c.cabinet == asSaved)
    {
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }
    int set = 0;
    for (auto* child : xml->getChildIterator())
        for (const auto& v : values)
            if (child->hasTagName ("Parameter") && child->getStringAttribute ("Name") == v.name)
            {
                child->setAttribute ("Value", list.convertParameterToString (v.id, v.value));
                ++set;
            }
    EXPECT_EQ (set, 4) << "the state holds the cabinet's parameters";
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** The first 300 ms of an open E struck after `silenceSeconds` (whole
    blocks) of a session restored as the case says. */
std::vector<float> noteStart (const RestoreCase& c, double silenceSeconds)
{
    ListeningRig rig (c.rate, false, c.block, false);
    if (c.doubling)
        rig.fromEditor (idDoubling, 1.0f);
    if (! c.stateFirst)
        rig.prepare();
    auto& processor = rig.processor();
    const auto state = restoredState (processor, c);
    // The host's state thread.
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    if (c.stateFirst)
        rig.prepare();
    processor.waitForLoadingThread();

    if (silenceSeconds > 0.0)
        rig.render (silenceSeconds);
    rig.noteOn ({ 52 }, 100);
    auto played = rig.render (0.3);
    played.resize ((size_t) (0.3 * c.rate));
    return played;
}
} // namespace

TEST (RestoredCabinetFirstBlock, ANoteOnTheFirstFrameSoundsAsTheSameNoteLater)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        soundsalike::expectSoundsAsTheLaterNote (noteStart (c, 0.0), noteStart (c, 1.0));
    }
}
