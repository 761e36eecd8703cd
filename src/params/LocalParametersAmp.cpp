// The cases of the parameter dispatch that drive the amplifier rack: the
// rack switch, the head choice, the cabinet and microphone choice and the
// channel mixer with its solos and mutes.
//
// The rack's setters change what the audio thread renders with (knob
// targets, filter designs, the head and cabinet choice), so these cases run
// on the audio thread once the engine runs: a change from another thread
// waits there in order with the others.

#include "params/LocalParameters.h"
#include "amp/graph/FilterDesignScope.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "shared/KVBuildWorker.h"

#include <algorithm>
#include <optional>

namespace
{
enum AmpId : int
{
    idAmpEnabled = 205, idAmpType = 206,
    idFirstTripleKnob = 238, idLastTripleKnob = 255, idFirstDoubleKnob = 260, idLastDoubleKnob = 277,
    idMic1Index = 281, idMic2Index = 282, idCabType = 283,
    idMic1Pan = 284, idRoomPan = 286, idDIDelay = 287, idRackPan = 288,
    idMic1Gain = 289, idDIGain = 292, idRackMaster = 293,
    idMic1Inverted = 294, idDIInverted = 297,
    idFirstSolo = 426, idAllSolo = 430, idFirstMute = 431, idAllMute = 435
};

constexpr int numMixerChannels = 4;

/** The head knob a parameter turns with setValue, or null. */
SingleValueControl* headKnob (KVGuitarAmpModule& rack, int id)
{
    switch (id)
    {
        case 207: return &rack.getModels().amp57D.tone;
        case 208: return &rack.getModels().amp57D.gain;
        case 209: return &rack.getModels().amp57D.master;
        case 211: return &rack.getModels().ampTwin.volume;
        case 212: return &rack.getModels().ampTwin.treble;
        case 213: return &rack.getModels().ampTwin.middle;
        case 214: return &rack.getModels().ampTwin.bass;
        case 218: return &rack.getModels().ampTwin.master;
        case 221: return &rack.getModels().ampJC120.volume;
        case 222: return &rack.getModels().ampJC120.treble;
        case 223: return &rack.getModels().ampJC120.middle;
        case 224: return &rack.getModels().ampJC120.bass;
        case 225: return &rack.getModels().ampJC120.master;
        case 230: return &rack.getModels().ampJCM800.presence;
        case 231: return &rack.getModels().ampJCM800.bass;
        case 232: return &rack.getModels().ampJCM800.middle;
        case 233: return &rack.getModels().ampJCM800.treble;
        case 234: return &rack.getModels().ampJCM800.master;
        case 235: return &rack.getModels().ampJCM800.volume;
        default:  return nullptr;
    }
}
} // namespace

void KNGParameterList::applyAmpChange (int id, float value, bool loading)
{
    store (id, value);
    if (ampRack == nullptr)
        return;
    const float v = getParameter (id);

    // A knob moved in a live session has the filters it moves designed on the
    // build worker; the audio thread takes the designs at a block boundary.
    std::optional<FilterDesignScope> designsElsewhere;
    const bool multiChannelKnob = (id >= idFirstTripleKnob && id <= idLastTripleKnob) || (id >= idFirstDoubleKnob && id <= idLastDoubleKnob);
    if ((headKnob (*ampRack, id) != nullptr || multiChannelKnob) && buildsElsewhere())
        designsElsewhere.emplace (*buildWorker);

    if (id == idAmpEnabled)
        ampRack->setEnabled (v > 0.5f);
    else if (id == idAmpType)
    {
        selectAmpHead ((int) v);
        applyPedalPreset ((int) v);
    }
    else if (id == 210 || id == 219 || id == 236)
    {
        applyPreODSwitch (id, v > 0.5f);
        if (id == 236)   // the JCM800's post-EQ follows its switch whichever head plays
            ampRack->getModels().ampJCM800.postEQ.setEnabled (v > 0.5f);
    }
    else if (id == 216 || id == 217)
        applyChampKnob (id, v);
    else if (id >= 237 && id <= 258)
    {
        applyTripleHeadChange (id, v);
        if ((id == 237 || id >= 256) && (int) getParameter (idAmpType) == 4)
            tripleChannelChanged();
    }
    else if (id == 259 || (id >= 278 && id <= 280))
    {
        applyDoubleHeadChange (id, v);
        if ((int) getParameter (idAmpType) == 5)
            doubleChannelChanged();
    }
    else if (id >= 260 && id <= 277)
        applyDoubleHeadChange (id, v);
    else if (id == 441 || id == 443)
    {
        if ((int) getParameter (idAmpType) == (id == 441 ? 4 : 5))
            ampRack->getPedalModule().setEnabled (v > 0.5f);
    }
    else if (id == 442 || id == 444)
    {
        if ((int) getParameter (idAmpType) == (id == 442 ? 4 : 5))
            ampRack->getPedalModule().setPedalType ((int) v);
    }
    else if (auto* knob = headKnob (*ampRack, id))
        knob->setValue (v);
    else if (id == 215)
        ampRack->getModels().ampTwin.setBright (v > 0.5f);
    else if (id == 220 || (id >= 226 && id <= 229))
        applyJC120Switch (id, v);
    else if (id >= idMic1Index && id <= idDIInverted)
        applyCabinetChange (id, v);
    else if (id >= idFirstSolo && id <= idAllMute)
        applyMixerSwitch (id, loading);
}

// The triple head's ids: the channel (237), then per channel from channel 3
// down presence, master and gain (238..246), bass, mid and treble (247..255),
// then the modes (256..258).
void KNGParameterList::applyTripleHeadChange (int id, float v)
{
    using P = KVGuitarAmpTriple::ParamIndex;
    static constexpr P index[] = {
        P::channel,
        P::ch3Presence, P::ch3Master, P::ch3Gain, P::ch2Presence, P::ch2Master, P::ch2Gain,
        P::ch1Presence, P::ch1Master, P::ch1Gain,
        P::ch3Bass, P::ch3Middle, P::ch3Treble, P::ch2Bass, P::ch2Middle, P::ch2Treble,
        P::ch1Bass, P::ch1Middle, P::ch1Treble,
        P::ch3Mode, P::ch2Mode, P::ch1Mode
    };
    ampRack->getModels().ampTriple.setParam (index[id - 237], v);
}

// The double head's ids run per channel from channel 3 down: presence, master
// and gain (260..268), then bass, mid and treble (269..277), then the modes
// (278..280).
void KNGParameterList::applyDoubleHeadChange (int id, float v)
{
    auto& head = ampRack->getModels().ampDouble;
    if (id == 259)
        head.setChannel ((int) v);
    else if (id >= 278)
        head.setMode (2 - (id - 278), (int) v);
    else if (id >= 269)
    {
        static constexpr KVGuitarAmpDouble::Knob tone[] = { KVGuitarAmpDouble::bass, KVGuitarAmpDouble::mid, KVGuitarAmpDouble::treble };
        head.setKnob (2 - (id - 269) / 3, tone[(id - 269) % 3], v);
    }
    else
    {
        static constexpr KVGuitarAmpDouble::Knob level[] = { KVGuitarAmpDouble::presence, KVGuitarAmpDouble::master, KVGuitarAmpDouble::gain };
        head.setKnob (2 - (id - 260) / 3, level[(id - 260) % 3], v);
    }
}

void KNGParameterList::applyJC120Switch (int id, float v)
{
    auto& head = ampRack->getModels().ampJC120;
    switch (id)
    {
        case 220: head.setBright (v > 0.5f); break;
        case 226: head.setDistortion (v); break;
        case 227: head.setChorusSpeed (v); break;
        case 228: head.setChorusDepth (v); break;
        default:  head.setChorusEnabled ((int) v); break;
    }
}

//==============================================================================
// The pedal board: each head brings its own pre-overdrive pedal.

void KNGParameterList::applyPedalPreset (int type)
{
    auto& board = ampRack->getPedalModule();
    const auto isSet = [this] (int n) { return getParameter (n) > 0.5f; };
    switch (type)
    {
        case 0:
            board.setEnabled (isSet (210));
            board.setPedalType (0);
            board.deluxe.drive.setValue (5.0f);
            board.deluxe.level.setValue (5.0f);
            store (448, 5.0f);
            store (449, 5.0f);
            break;
        case 1:
            board.setEnabled (isSet (219));
            board.setPedalType (1);
            board.champ.drive.setValue (getParameter (216));
            board.champ.level.setValue (getParameter (217));
            break;
        case 2:
            board.setEnabled (false);
            store (438, 0.0f);
            break;
        case 3:
            board.setEnabled (isSet (236));
            board.setPedalType (2);
            board.ts808.tone.setValue (5.0f);
            board.ts808.drive.setValue (10.0f);
            board.ts808.level.setValue (7.5f);
            store (450, 5.0f);
            store (451, 10.0f);
            store (452, 7.5f);
            break;
        case 4:
            tripleChannelChanged();
            break;
        case 5:
            doubleChannelChanged();
            break;
        default:
            break;
    }
}

namespace
{
enum ChannelPedal { noChange, pedalOff, ts808Preset, hm2Preset };
}

void KNGParameterList::tripleChannelChanged()
{
    const int c = (int) getParameter (237);
    const int modeIds[] = { 258, 257, 256 };
    if (c < 0 || c > 2)
        return;
    const int m = (int) getParameter (modeIds[c]);
    int outcome = pedalOff;
    if (c == 0)
        outcome = m == 0 ? ts808Preset : pedalOff;
    else if (m == 0)
        outcome = hm2Preset;
    else if (m == 1)
        outcome = ts808Preset;
    else if (c == 1 && m != 2)
        outcome = noChange;
    applyThreeChannelPedal (outcome, 441, 442);
}

void KNGParameterList::doubleChannelChanged()
{
    const int c = (int) getParameter (259);
    const int modeIds[] = { 280, 279, 278 };
    if (c < 0 || c > 2)
        return;
    const int m = (int) getParameter (modeIds[c]);
    int outcome = pedalOff;
    if (c == 0)
        outcome = m == 1 ? pedalOff : ts808Preset;
    else if (m == 0)
        outcome = hm2Preset;
    else if (m == 1)
        outcome = ts808Preset;
    applyThreeChannelPedal (outcome, 443, 444);
}

void KNGParameterList::applyThreeChannelPedal (int outcome, int switchId, int typeId)
{
    if (ampRack == nullptr || outcome == noChange)
        return;
    auto& board = ampRack->getPedalModule();
    if (outcome == pedalOff)
    {
        board.setEnabled (false);
        store (switchId, 0.0f);
        return;
    }
    board.setEnabled (true);
    if (outcome == ts808Preset)
    {
        board.setPedalType (2);
        board.ts808.tone.setValue (5.0f);
        board.ts808.drive.setValue (10.0f);
        board.ts808.level.setValue (5.0f);
        store (450, 5.0f);
        store (451, 10.0f);
        store (452, 5.0f);
    }
    else
    {
        board.setPedalType (3);
        board.bossHm2.dist.setValue (10.0f);
        board.bossHm2.level.setValue (5.0f);
        board.bossHm2.bass.setValue (0.0f);
        board.bossHm2.treble.setValue (0.0f);
        store (453, 10.0f);
        store (454, 5.0f);
        store (455, 0.0f);
        store (456, 0.0f);
    }
    store (switchId, 1.0f);
    store (typeId, outcome == ts808Preset ? 2.0f : 3.0f);
}

void KNGParameterList::applyPreODSwitch (int id, bool on)
{
    // Each switch belongs to one head and acts only while that head plays.
    const int owner = id == 210 ? 0 : (id == 219 ? 1 : 3);
    if ((int) getParameter (idAmpType) == owner)
        ampRack->getPedalModule().setEnabled (on);
}

void KNGParameterList::applyChampKnob (int id, float v)
{
    // The head's knobs run 1..10, the pedal's 0..10.
    // Whatever the head: the board playing and the one of a head waiting to
    // take over alike.
    const float w = (v - 1.0f) / 9.0f * 10.0f;
    store (id == 216 ? 445 : 446, w);
    for (auto& board : ampRack->getModels().pedalBoards)
        (id == 216 ? static_cast<SingleValueControl&> (board.champ.drive) : board.champ.level).setValue (w);
}

void KNGParameterList::selectAmpHead (int index)
{
    // What a head needs to play (its limiters' tables; the double head's
    // channels and triode tables, tens of megabytes) is made the first time
    // it is chosen, not by every instance made.
    auto& heads = ampRack->getHeads();
    AmpProcessor& head = *heads.getNode (std::clamp (index, 0, heads.getNumNodes() - 1));
    // A head that reads its tables in the background is not asked again
    // while they arrive.
    const bool asked = head.areTablesWanted();

    // Live, the head is made ready on the build worker and the switch starts
    // once it is, so that its first blocks cost what its steady ones do.
    if (buildsElsewhere())
    {
        ampRack->selectHeadWhenReady (index);
        // A full build queue takes the build at a later block: built here,
        // the head would hold the audio thread for its whole build.
        if (! asked)
            headToBuild = &head;
        postHeadBuild();
        return;
    }
    // Elsewhere (an offline render, a change while no audio plays) it is
    // made ready here before the switch, which happens at once; an offline
    // render waits for the double head's tables in its first block.
    if (! asked)
        head.wantTables();
    if (index != ampRack->getAmpType() || ampRack->getWaitingHead() >= 0)
        ampRack->selectHead (index);
}

void KNGParameterList::postHeadBuild()
{
    auto* head = headToBuild;
    if (head != nullptr && buildWorker->post ([head] { head->wantTables(); }))
        headToBuild = nullptr;
}

void KNGParameterList::applyCabinetChange (int id, float v)
{
    auto& rack = *ampRack;
    switch (id)
    {
        case idMic1Index:
        case idMic1Index + 1:
        {
            auto& mic = rack.getMicCab (id - idMic1Index);
            mic.getCabinet().setMicType ((int) v);
            mic.updateLevel();
            return;
        }
        case idCabType:
            for (int m = 0; m < 2; ++m)
            {
                rack.getMicCab (m).getCabinet().setCabType ((int) v);
                rack.getMicCab (m).updateLevel();
            }
            return;
        case idMic1Pan:
        case idMic1Pan + 1:
            rack.getMicCab (id - idMic1Pan).setPan (v);
            return;
        case idRoomPan:
            rack.getRoom().setPan (v);
            return;
        case idDIDelay:
            // Milliseconds; the line holds at most the room it reserved, so a
            // longer request cannot run past its storage on the audio thread.
            rack.getDirectChannel().setDelaySeconds (v * 0.001f);
            return;
        case idRackPan:
            rack.setPan (v);
            return;
        case idRackMaster:
            rack.adjustVolume (v);
            return;
        default:
            break;
    }
    if (id >= idMic1Gain && id <= idDIGain)
        rack.getChannel (id - idMic1Gain).adjustVolume (v);
    else if (id >= idMic1Inverted && id <= idDIInverted)
    {
        const int channel = id - idMic1Inverted;
        const bool inverted = v > 0.5f;
        if (channel == KVAmpModule::diChannel)
            rack.getDirectChannel().setInverted (inverted);
        else if (channel == KVAmpModule::roomChannel)
            rack.getRoom().setInverted (inverted);
        else
            rack.getMicCab (channel).setInverted (inverted);
    }
}

//==============================================================================
// Solos and mutes: a solo overrides the mutes, which are remembered and come
// back when the last solo is released.

void KNGParameterList::applyMixerSwitch (int id, bool loading)
{
    const auto isSet = [this] (int n) { return getParameter (n) > 0.5f; };
    const bool consistent = prepareState == 1 && ! loading;

    if (id >= idFirstMute && id < idAllMute)
    {
        channelMuteMemory[(size_t) (id - idFirstMute)] = isSet (id);
        if (! consistent)
            return;
        bool anySolo = false;
        for (int j = 0; j < numMixerChannels; ++j)
            anySolo = anySolo || isSet (idFirstSolo + j);
        if (anySolo)
            for (int j = 0; j < numMixerChannels; ++j)
            {
                store (idFirstSolo + j, isSet (idFirstMute + j) ? 0.0f : 1.0f);
                flagWidgets (idFirstSolo + j, nullptr);
            }
    }
    else if (id >= idFirstSolo && id < idAllSolo)
    {
        if (! consistent)
            return;
        bool anySolo = false;
        for (int j = 0; j < numMixerChannels; ++j)
            anySolo = anySolo || isSet (idFirstSolo + j);
        for (int j = 0; j < numMixerChannels; ++j)
        {
            const bool mute = anySolo ? ! isSet (idFirstSolo + j) : channelMuteMemory[(size_t) j];
            store (idFirstMute + j, mute ? 1.0f : 0.0f);
            flagWidgets (idFirstMute + j, nullptr);
        }
    }
    else
    {
        if (! consistent)
            return;
        const bool allMute = id == idAllMute;
        const bool v = isSet (id);
        for (int j = 0; j < numMixerChannels; ++j)
        {
            store (idFirstSolo + j, allMute ? 0.0f : (v ? 1.0f : 0.0f));
            store (idFirstMute + j, allMute && v ? 1.0f : 0.0f);
            channelMuteMemory[(size_t) j] = allMute && v;
        }
        store (allMute ? idAllSolo : idAllMute, 0.0f);
        for (int j = 0; j < numMixerChannels; ++j)
        {
            flagWidgets (idFirstMute + j, nullptr);
            flagWidgets (idFirstSolo + j, nullptr);
        }
        flagWidgets (idAllMute, nullptr);
        flagWidgets (idAllSolo, nullptr);
    }
    updateAmpChannelStatus();
}

void KNGParameterList::updateAmpChannelStatus()
{
    if (ampRack == nullptr)
        return;
    for (int j = 0; j < numMixerChannels; ++j)
    {
        const bool on = getParameter (idFirstSolo + j) > 0.5f || getParameter (idFirstMute + j) <= 0.5f;
        auto& channel = ampRack->getChannel (j);
        if (channel.isOn() != on)
            channel.setOn (on);
    }
}
