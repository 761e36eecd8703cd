// What each effects parameter (ids 60..204) does to the rack. The list has
// stored the value already; here it is turned into the unit's terms.

#include "fx/KVFxModuleV1.h"

namespace
{
enum : int
{
    idRack = 60, idCompToggle = 61, idCompAttack = 62, idCompRelease = 63, idCompSoftKnee = 64,
    idCompThreshold = 65, idCompRatio = 66, idCompRms = 67, idCompAutoGain = 68, idCompAutoRelease = 69,
    idCompMakeup = 70, idCompDetectorAttack = 71, idCompDetectorRelease = 72,
    idEqToggle = 73, idEqMakeup = 74, idEqType = 75, idEqFreq = 83, idEqQ = 91, idEqGain = 99,
    idEqOrder = 107, idEqActivated = 115, idEqEnabled = 123,
    idDelayToggle = 131, idDelayGrid = 132, idDelaySend = 133, idDelayReverbSend = 134,
    idDelayActivated = 135, idDelayEnabled = 141, idDelayTime = 147, idDelayFeedback = 153, idDelayPan = 159,
    idDelayVolume = 165, idDelayHighCutOn = 171, idDelayLowCutOn = 177, idDelayHighCutFreq = 183,
    idDelayLowCutFreq = 189,
    idReverbToggle = 195, idReverbBassOn = 196, idReverbTrebleOn = 197, idReverbType = 198, idReverbSize = 199,
    idReverbPreDelay = 200, idReverbBassGain = 201, idReverbTrebleGain = 202, idReverbVolume = 203,
    idReverbSend = 204
};

/** The band or tap of a group of consecutive ids starting at first, or -1. */
int indexIn (int id, int first, int count)
{
    return id >= first && id < first + count ? id - first : -1;
}
} // namespace

bool KVFxModuleV1::appliedByWorker (int id)
{
    // The rack switch fades the EQ (new records), the EQ's switch and band
    // settings build filters, and every reverb setting touches the response
    // or the values its rebuild reads: each of these units keeps one thread
    // for its settings. The EQ's make-up gain is a plain value. The echo's
    // switch and its taps' activation allocate or free their lines.
    return id == idRack || id == idEqToggle || (id >= idEqType && id < idDelayToggle) || id == idDelayToggle
        || indexIn (id, idDelayActivated, KVDelayV1::numTaps) >= 0 || (id >= idReverbToggle && id <= idReverbSend);
}

void KVFxModuleV1::applyLatest (int id)
{
    if (id < idReverbBassOn || id > idReverbTrebleGain)
    {
        setParameter (id, latest.claim (id));
        return;
    }
    // The response's settings owed now (type and size moved together, say)
    // build one engine with their latest values; the jobs still queued for
    // the others then find nothing changed.
    reverb.beginChanges();
    setParameter (id, latest.claim (id));
    for (int other = idReverbBassOn; other <= idReverbTrebleGain; ++other)
        if (other != id && latest.isOwed (other))
            setParameter (other, latest.claim (other));
    reverb.endChanges();
}

void KVFxModuleV1::setParameter (int id, float v, bool buildElsewhere)
{
    if (! buildElsewhere || buildWorker == nullptr)
    {
        latest.note (id, v);   // a job still owed for id applies this value, not an older one
        setParameter (id, v);
        return;
    }
    if (appliedByWorker (id))
    {
        // One job at a time per setting: it applies the latest value when it runs.
        if (latest.offer (id, v))
            postSetting (id);
        return;
    }

    // The compressor's curve takes its values at once and its table later.
    bool rebuild = false;
    if (id == idCompThreshold)
        rebuild = compressor.changeThreshold (v);
    else if (id == idCompRatio)
        rebuild = compressor.changeRatio (v);
    else if (id == idCompSoftKnee)
        rebuild = compressor.changeSoftKnee (v > 0.5f);
    else
    {
        setParameter (id, v);
        return;
    }
    if (rebuild)
        build (Rebuild::compressorCurve, true);
}

void KVFxModuleV1::setParameter (int id, float v)
{
    const bool on = v > 0.5f;
    int i = -1;

    switch (id)
    {
        case idRack:
            rackOn = on;
            // Runs on every write: the EQ fades, the reverb restarts or fades.
            if (on)
            {
                if (eq.isOn.load())
                    eq.fadeInWorkingInstances();
                if (reverb.isOn())
                    reverb.requestEngineReset();
            }
            else
            {
                if (eq.isOn.load())
                    eq.startFadeOut();
                if (reverb.isOn())
                    reverb.startFadeOut();
            }
            return;
        case idCompToggle:          compressorOn = on; return;
        case idCompAttack:          compressor.setAttackTime (v); return;
        case idCompRelease:         compressor.setReleaseTime (v); return;
        case idCompSoftKnee:        compressor.setSoftKnee (on); return;
        case idCompThreshold:       compressor.setThreshold (v); return;
        case idCompRatio:           compressor.setRatio (v); return;
        case idCompRms:             compressor.setRmsDetection (on); return;
        case idCompAutoGain:        compressor.setAutoGain (on); return;
        case idCompAutoRelease:     compressor.setAutoRelease (on); return;
        case idCompMakeup:          compressor.setMakeupDb (v); return;
        case idCompDetectorAttack:  compressor.setDetectorAttack (v); return;
        case idCompDetectorRelease: compressor.setDetectorRelease (v); return;
        case idEqToggle:            eq.setOn (on); return;
        case idEqMakeup:            eq.setMakeupDb (v); return;
        case idDelayToggle:
            delay.setSwitchedOn (on);   // before the rack runs it: the taps get their lines first
            delayOn = on;
            return;
        case idDelayGrid:           delay.setGrid ((int) v); return;
        case idDelaySend:           delay.setSendDb (v); return;
        case idDelayReverbSend:     delay.setReverbSendDb (v); return;
        case idReverbToggle:        reverb.setOn (on); return;
        case idReverbBassOn:        reverb.setBassOn (on); return;
        case idReverbTrebleOn:      reverb.setTrebleOn (on); return;
        case idReverbType:          reverb.setType ((int) v); return;
        case idReverbSize:          reverb.setRoomSize ((int) v); return;
        case idReverbPreDelay:      reverb.setPreDelayMs ((int) v); return;
        case idReverbBassGain:      reverb.setBassGain (v); return;
        case idReverbTrebleGain:    reverb.setTrebleGain (v); return;
        case idReverbVolume:        reverb.setVolumeDb (v); return;
        case idReverbSend:          reverb.setSendDb (v); return;
        default: break;
    }

    // EQ bands: the incoming value, not the stored integer or switch.
    const std::pair<int, KVEQParamType> bandGroups[] = {
        { idEqType, eqType }, { idEqFreq, eqFrequency }, { idEqQ, eqQ }, { idEqGain, eqGain },
        { idEqOrder, eqOrder }, { idEqActivated, eqActivated }, { idEqEnabled, eqEnabled },
    };
    for (const auto& group : bandGroups)
        if ((i = indexIn (id, group.first, KVEQV1::numBands)) >= 0)
        {
            eq.setParam (i, group.second, v);
            return;
        }

    constexpr int taps = KVDelayV1::numTaps;
    if ((i = indexIn (id, idDelayActivated, taps)) >= 0)       delay.setTapActivated (i, on);
    else if ((i = indexIn (id, idDelayEnabled, taps)) >= 0)    delay.setTapEnabled (i, on);
    else if ((i = indexIn (id, idDelayTime, taps)) >= 0)       delay.setTapBeats (i, (int) v);
    else if ((i = indexIn (id, idDelayFeedback, taps)) >= 0)   delay.getTap (i).setFeedbackPercent (v);
    else if ((i = indexIn (id, idDelayPan, taps)) >= 0)        delay.getTap (i).setPan (v);
    else if ((i = indexIn (id, idDelayVolume, taps)) >= 0)     delay.getTap (i).setLevelDb (v);
    else if ((i = indexIn (id, idDelayHighCutOn, taps)) >= 0)  delay.getTap (i).highCutOn = on;
    else if ((i = indexIn (id, idDelayLowCutOn, taps)) >= 0)   delay.getTap (i).lowCutOn = on;
    else if ((i = indexIn (id, idDelayHighCutFreq, taps)) >= 0) delay.getTap (i).setHighCutFrequency (v);
    else if ((i = indexIn (id, idDelayLowCutFreq, taps)) >= 0) delay.getTap (i).setLowCutFrequency (v);
}
