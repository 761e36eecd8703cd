#pragma once

#include "engine/KVEnvelopeConfig.h"
#include "engine/KVInterpolator.h"
#include "engine/KVVoiceModulation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

class KVInstrument;
class KVSample;

/** What the configurator does to each frame of a voice rendered in a run,
    read once per run: the frame is scaled by gain / divisor, where the
    divisor is pickRatio, or for a take with an attack offset the note's
    attack gain, which glides towards pickRatio (by attackGlide per frame)
    from the offset on; the right channel then takes the left. */
struct KVVoiceShaping
{
    float gain = 1.0f;
    float pickRatio = 1.0f;
    float attackGlide = 0.0f;
};

/** One voice: plays one take once, at a pitch-dependent speed, through an
    attack-hold-decay-sustain-release envelope, with velocity, take gain and
    (while modulation runs) vibrato and tremolo.

    Audio thread: prepare, processFrame, reset and the release helpers. The
    loading thread calls reset and the destructor only while processing and
    the disk thread are suspended. */
class KVVoice
{
public:
    /** What a voice is told about the note it starts. */
    struct VoiceConfig
    {
        int32_t note = -1;
        float velocity = 0.0f;
        int32_t pitchShift = 0;
        double startPosition = 0.0;
        bool respondsToBend = false;
        bool bendBus = false;
        bool respondsToMod = false;
        bool releasable = true;
        float attackGain = 1.0f;
        bool held = false;
        int32_t startBlock = 0;
        int64_t frameOffset = 0;
        uint64_t skipStart = 0;
        uint64_t skipEnd = 0;
    };

    /** Told when a voice ends (the voice pool). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onVoiceReset (KVVoice* voice) = 0;
    };

    /** Level targets of the exponential attack and release steps. */
    static constexpr float attackTarget = 1.5873016f;
    static constexpr float releaseTarget = -0.5873016f;
    static constexpr float holdPedalReleaseSeconds = 90.0f;
    static constexpr float silenceFadeSeconds = 0.01f;   // a host stop or panic

    KVVoice (const KVInstrument* instrument, Listener* listener);
    virtual ~KVVoice() = default;

    KVVoice (const KVVoice&) = delete;
    KVVoice& operator= (const KVVoice&) = delete;

    /** Starts the voice; false (and nothing changed) for a null sample or an active voice. */
    virtual bool prepare (KVSample* sample, VoiceConfig& config, KVEnvelopeConfig& envelope, int layerType,
                          int layerIndex);

    /** Renders one frame; false when the voice is not active after it or has just ended. */
    bool processFrame (float* left, float* right);

    /** Renders up to `frames` frames, as many processFrame calls would, and
        returns how many of them count: fewer than asked when the voice ended
        (or was not active). For a run of frames that no event interrupts. */
    virtual int renderRun (float* left, float* right, int frames);

    virtual void updateVoicePos() { position += increment; }
    virtual void processFrameHelper (double position, float* left, float* right) = 0;
    virtual void getAudioSamples (unsigned long long frame, float* left, float* right) = 0;
    virtual void resample (unsigned long long frame, float fraction, float* left, float* right) = 0;

    /** Ends the voice at once; a stolen voice then starts its pending note. */
    void reset();

    /** Starts the release at the normal release time from the current level. */
    void startRelease();

    /** The short release of a release-string or release-all-short message.
        Returns true when the release started now (not when it was shortened). */
    bool applyShortRelease();

    /** The 1 ms fade of a stolen voice or a rebuild; a releasing voice restarts its release. */
    void applyFastRelease();

    /** Fades the voice out within the given time from its current level,
        whatever the hold pedal or the take's options say; no pending note follows. */
    void fadeOut (float seconds);

    /** Stores the note that starts when this voice ends. */
    void setPendingStart (KVSample* sample, const VoiceConfig& config, const KVEnvelopeConfig& envelope,
                          int layerType, int layerIndex);
    void clearPendingStart() { pendingStart = false; pendingSample = nullptr; }

    /** A strictly increasing clock for stealing: no two voices tie. */
    static uint64_t nextStealTime();

    /** Ratio of a shift of s semitones (table within +-24). */
    static float semitoneRatio (float semitones);

    bool active = false;
    double rateRatio = 1.0;
    double position = 0.0;
    double increment = 0.0;
    uint64_t startTime = 0;
    float pitch = 1.0f;
    int32_t layerType = 0;
    int32_t layerIndex = 0;
    bool quickRelease = false;
    const KVInstrument* instrument;
    KVSample* sample = nullptr;
    VoiceConfig config;
    float level = 0.0f;
    bool releasing = false;
    bool attacking = false;
    KVEnvelopeConfig envelope;
    double stageCounter = 1.0;
    float releaseStartLevel = 0.0f;
    Listener* listener;
    bool pendingStart = false;
    KVSample* pendingSample = nullptr;
    VoiceConfig pendingConfig;
    KVEnvelopeConfig pendingEnvelope;
    float pendingCurveShape = 2.0f;
    int32_t pendingLayerType = 0;
    int32_t pendingLayerIndex = 0;
    uint64_t stealTime = 0;
    KVVoiceModulation modulation;

protected:
    /** Values that stay the same through a run of frames, read once for it. */
    struct RunConstants
    {
        KVVoiceShaping shaping;
        bool shaped = false;     // the configurator's frame step is the shaping above
        double increment = 0.0;  // the step after the run's first frame
    };

    /** One frame of voice v, whose own type the caller knows, so its frame
        reading and position steps are called directly (not through the
        table). Within a run, run holds what the run's frames share. */
    template <class Voice>
    static bool frameOf (Voice& v, float* left, float* right, const RunConstants* run = nullptr);

    /** What the frames of a run of voice v share. */
    template <class Voice>
    static RunConstants runConstantsOf (const Voice& v)
    {
        RunConstants run;
        // Nothing that the step depends on changes inside a run (no event,
        // no clock, no modulation), so the step is computed once.
        run.increment = incrementOf (v);
        if (v.instrument->configurator != nullptr && v.sample != nullptr)
            run.shaped = v.shapingForRun (run.shaping);
        return run;
    }

    /** What a frame step changes in the envelope; kept in locals by a tight loop. */
    struct EnvelopeNow
    {
        float level = 0.0f;
        double stageCounter = 1.0;
        uint64_t holdCounter = 0;
        bool attacking = false;
    };

    /** One frame's step of the envelope e through its stages (attack, hold,
        decay towards the sustain level, or release from releaseStart). */
    static void stepLevel (EnvelopeNow& s, const KVEnvelopeConfig& e, bool releasing, float releaseStart)
    {
        if (releasing)
        {
            const double x = s.stageCounter / (double) e.releaseFrames;
            switch (e.curve)
            {
                case KVEnvelopeConfig::linear:
                    s.level = (float) ((1.0 - x) * releaseStart);
                    s.stageCounter += 1.0;
                    break;
                case KVEnvelopeConfig::quadratic:
                    s.level = (float) ((1.0 - x * x) * releaseStart);
                    s.stageCounter += 1.0;
                    break;
                default:
                    s.level += (releaseTarget - s.level) * e.releaseCoef;
                    break;
            }
            return;
        }
        if (s.attacking)
        {
            stepAttackLevel (s, e);
            return;
        }
        if (s.holdCounter < e.holdFrames)
        {
            ++s.holdCounter;
            return;
        }
        s.level += (e.sustainGain - s.level) * e.decayCoef;
    }

    /** The frames of voice v that read one array of frames, from the
        current one on: frame f of the take (f the whole part of the
        position) is at data[(f - base) * channels], and the position stays
        in [from, until), where frames f - 1 to f + 2 are in the array and
        nothing but the step moves the position on. The same arithmetic as
        frameOf, in the same order, with the voice's state kept in locals;
        returns how many frames it rendered (0 when the current frame is not
        such a frame), leaving the first frame that is anything else to
        frameOf with the state as before it. */
    template <class Voice>
    static int arrayFrames (Voice& v, const RunConstants& run, const float* data, int channels,
                            unsigned long long base, double from, double until, float* left, float* right,
                            int frames)
    {
        const auto* s = v.sample;
        if (! v.active || s == nullptr || data == nullptr || ! run.shaped || v.modulation.on || v.endRequested
            || (channels != 1 && channels != 2) || from < 1.0 || until > 4294967295.0
            || ! (v.increment > 0.0 && run.increment > 0.0))
            return 0;
        // A non-looped take ends the voice at its end: frameOf does that.
        if (s->info.useLoop == 0)
            until = std::min (until, v.sampleEnd);
        if (! (v.position >= from && v.position < until))
            return 0;
        // The block loop reads the array with 32-bit offsets.
        if (until - (double) base >= 1073741824.0)
            return 0;

        // The loop is chosen once for what stays the same through it: the
        // channels, whether only the decay towards the sustain level moves
        // the envelope, and whether the take glides from its attack gain.
        const bool decayOnly = ! v.releasing && ! v.attacking && v.envelope.holdCounter >= v.envelope.holdFrames;
        const bool offsetAttack = s->info.attackOffset != 0;
        const ArrayRun a { data, base, until, left, right, frames };
        switch ((channels == 2 ? 4 : 0) + (decayOnly ? 2 : 0) + (offsetAttack ? 1 : 0))
        {
            case 0: return arrayLoop<1, false, false> (v, run, a);
            case 1: return arrayLoop<1, false, true> (v, run, a);
            case 2: return arrayLoop<1, true, false> (v, run, a);
            case 3: return arrayLoop<1, true, true> (v, run, a);
            case 4: return arrayLoop<2, false, false> (v, run, a);
            case 5: return arrayLoop<2, false, true> (v, run, a);
            case 6: return arrayLoop<2, true, false> (v, run, a);
            default: return arrayLoop<2, true, true> (v, run, a);
        }
    }

    /** A run of frames of voice v (see renderRun). */
    template <class Voice>
    static int runOf (Voice& v, float* left, float* right, int frames)
    {
        const auto run = runConstantsOf (v);
        for (int k = 0; k < frames; ++k)
            if (! frameOf (v, left + k, right + k, &run))
                return k;
        return frames;
    }

    /** A run of frames of voice v where tight (run, left, right, frames)
        renders as many frames as it can in a tight loop (see arrayFrames) and
        frameOf the frames between. */
    template <class Voice, class Tight>
    static int runOf (Voice& v, float* left, float* right, int frames, Tight tight)
    {
        const auto run = runConstantsOf (v);
        int k = 0;
        while (k < frames)
        {
            k += tight (run, left + k, right + k, frames - k);
            if (k == frames || ! frameOf (v, left + k, right + k, &run))
                break;
            ++k;
        }
        return k;
    }

    /** Called by reset before the listener hears of it (the disk voice stops its reads). */
    virtual void onReset() {}
    void computeIncrement();
    /** The step of voice v through its take per frame: bend, pitch factors,
        modulation, rate ratio and the note's pitch (computed in the frame step
        without a call). */
    template <class Voice>
    static double incrementOf (const Voice& v)
    {
        const double bend = v.config.respondsToBend ? v.instrument->bendFactor : 1.0;
        return bend * v.instrument->pitchFactor1 * v.instrument->pitchFactor2 * v.modulation.pitchFactor * v.rateRatio
               * v.pitch;
    }
    /** Asks processFrame to end the voice after this frame (a stalled stream). */
    void requestEnd() { endRequested = true; }
    bool endIsRequested() const { return endRequested; }

    double sampleEnd = 0.0;     // take frames minus the note's frame offset
    double streamStart = 0.0;   // first frame not held in memory, minus the frame offset

private:
    /** The configurator's shaping of one frame of this voice. */
    void configureFrame (float& left, float& right);
    /** Asks the configurator for the shaping of a run; false when it shapes frame by frame. */
    bool shapingForRun (KVVoiceShaping& shaping) const;
    /** Applies a run's shaping to one frame of voice v (as configureFrame would). */
    template <class Voice>
    static void shapeFrame (Voice& v, const KVVoiceShaping& shaping, float& left, float& right)
    {
        float divisor = shaping.pickRatio;
        if (v.sample->info.attackOffset != 0)
        {
            if (v.position >= (double) v.sample->info.attackOffset)
            {
                const float c = shaping.attackGlide;
                v.config.attackGain = (1.0f - c) * shaping.pickRatio + c * v.config.attackGain;
            }
            divisor = v.config.attackGain;
        }
        left = left * shaping.gain / divisor;
        right = left;
    }
    /** Where arrayFrames reads and writes. */
    struct ArrayRun
    {
        const float* data;
        unsigned long long base;
        double until;
        float* left;
        float* right;
        int frames;
    };

    /** What the frames of an array loop share, read once for it. */
    struct ArrayConstants
    {
        KVEnvelopeConfig e;
        bool releasing;
        float releaseStart, gain, pickRatio, glide, velocity, takeGain;
        double attackOffset, until, later;
        long long first;   // the frame at data[0] is first - 1
        const float* data;
    };

    /** What each frame of an array loop moves on, kept in locals. */
    struct ArrayState
    {
        EnvelopeNow env;
        float attackGain;
        double pos, step;
    };

    /** Steps the envelope env through up to n frames with the same
        arithmetic as frameOf, each frame's level into levels. Returns how
        many frames come before the first level at or below 0 (where frameOf
        ends the note), env as after the last of them; levels past them may
        be written too. */
    template <bool DecayOnly>
    static int envelopeLevels (EnvelopeNow& env, const ArrayConstants& c, float* levels, int n)
    {
        if (! DecayOnly)
        {
            for (int j = 0; j < n; ++j)
            {
                EnvelopeNow nextEnv = env;
                stepLevel (nextEnv, c.e, c.releasing, c.releaseStart);
                if (nextEnv.level <= 0.0f)
                    return j;
                levels[j] = nextEnv.level;
                env = nextEnv;
            }
            return n;
        }
        // The decay rarely ends a note: the lowest level says at once
        // whether a frame has to be looked for.
        const float sustain = c.e.sustainGain, coef = c.e.decayCoef;
        float level = env.level, lowest = std::numeric_limits<float>::max();
        // A level the step leaves as it is stays there: each step depends on
        // the level alone. A note held at its sustain level (or where the
        // decay has come to rest) takes no chain of dependent steps.
        if (level > 0.0f && level + (sustain - level) * coef == level)
        {
            std::fill (levels, levels + n, level);
            return n;
        }
#pragma GCC unroll 8
        for (int j = 0; j < n; ++j)
        {
            level = level + (sustain - level) * coef;
            levels[j] = level;
            lowest = std::min (lowest, level);
        }
        if (lowest <= 0.0f)
            n = (int) (std::find_if (levels, levels + n, [] (float x) { return x <= 0.0f; }) - levels);
        if (n > 0)
            env.level = levels[n - 1];
        return n;
    }

    /** Frames an array loop renders pass by pass at a time (its scratch lies on the stack). */
    static constexpr int arrayBlockFrames = 64;

    /** The frames of an array loop from s on, at any step, arrayBlockFrames
        at a time (see arrayBlock). Returns how many it rendered. */
    template <int Channels, bool DecayOnly, bool OffsetAttack>
    static int blockArrayFrames (ArrayState& s, const ArrayConstants& c, float* left, float* right, int frames)
    {
        int done = 0;
        while (done < frames)
        {
            const int wanted = std::min (arrayBlockFrames, frames - done);
            const int n = arrayBlock<Channels, DecayOnly, OffsetAttack> (s, c, left + done, right + done, wanted);
            done += n;
            if (n < wanted)
                break;
        }
        return done;
    }

    /** Up to `wanted` (at most arrayBlockFrames) frames of an array loop
        from s on, in passes: the positions, the envelope and the attack
        glide frame after frame, with the same arithmetic in the same order
        as frameOf (so positions and levels are the same to the bit); then
        the interpolation, four frames at a time, and the gains. Returns how
        many frames it rendered: fewer than wanted where frameOf would end
        the loop (a level at or below 0, or a step reaching until). */
    template <int Channels, bool DecayOnly, bool OffsetAttack>
    static int arrayBlock (ArrayState& s, const ArrayConstants& c, float* __restrict left, float* __restrict right,
                           int wanted)
    {
        // Frame j is at at[j] and steps to at[j + 1], which must stay below until.
        double at[arrayBlockFrames + 1];
        double pos = s.pos + s.step;
        at[0] = s.pos;
        at[1] = pos;
        const double later = c.later;
#pragma GCC unroll 8
        for (int j = 1; j < wanted; ++j)
        {
            pos += later;
            at[j + 1] = pos;
        }
        int n = wanted;
        if (! (at[n] < c.until))
            for (n = 0; at[n + 1] < c.until; ++n) {}

        float levels[arrayBlockFrames];
        EnvelopeNow env = s.env;
        n = envelopeLevels<DecayOnly> (env, c, levels, n);
        if (n == 0)
            return 0;

        float divisors[arrayBlockFrames];
        float attackGain = s.attackGain;
        if (OffsetAttack)
            for (int j = 0; j < n; ++j)
            {
                if (at[j] >= c.attackOffset)
                    attackGain = (1.0f - c.glide) * c.pickRatio + c.glide * attackGain;
                divisors[j] = attackGain;
            }

        // Where each frame reads: positions less the array's first frame are
        // exact (both lie below 2^32 and the difference keeps the position's
        // last bit), so the whole part and the fraction are those of the
        // position itself.
        int32_t offsets[arrayBlockFrames];
        float fractions[arrayBlockFrames];
        const double firstFrame = (double) c.first;
        for (int j = 0; j < n; ++j)
        {
            const double inArray = at[j] - firstFrame;
            const auto whole = (int32_t) inArray;
            fractions[j] = (float) (inArray - (double) whole);
            offsets[j] = whole * Channels;
        }
        // Many voices read many takes at once, more streams than the hardware
        // follows: the block's frames are asked for a few cache lines ahead.
        const auto firstRead = (int32_t) (at[0] - firstFrame) * Channels;
        const auto lastRead = (int32_t) (at[n - 1] - firstFrame) * Channels;
        for (int32_t i = firstRead; i <= lastRead; i += 16)
            __builtin_prefetch (c.data + i + 64);

        // The right channel is not read: the shaping gives it the left.
        KVInterpolator::interpolateAt (c.data, Channels, offsets, fractions, left, n);
        for (int j = 0; j < n; ++j)
        {
            const float divisor = OffsetAttack ? divisors[j] : c.pickRatio;
            const float l = left[j] * c.gain / divisor;
            const float g = levels[j] * c.velocity * c.takeGain;
            left[j] = l * g;
            right[j] = l * g;
        }

        s.pos = at[n];
        s.step = later;
        s.env = env;
        s.attackGain = attackGain;
        return n;
    }

    /** The loop of arrayFrames for Channels channels; DecayOnly: the
        envelope is in its decay towards the sustain level; OffsetAttack: the
        take glides from the note's attack gain. */
    template <int Channels, bool DecayOnly, bool OffsetAttack, class Voice>
    static int arrayLoop (Voice& v, const RunConstants& run, const ArrayRun& a)
    {
        const ArrayConstants c { v.envelope,
                                 v.releasing,
                                 v.releaseStartLevel,
                                 run.shaping.gain,
                                 run.shaping.pickRatio,
                                 run.shaping.attackGlide,
                                 v.config.velocity,
                                 v.sample->info.gain,
                                 (double) v.sample->info.attackOffset,
                                 a.until,
                                 run.increment,
                                 (long long) a.base + 1,
                                 a.data };
        ArrayState s { { v.level, v.stageCounter, v.envelope.holdCounter, v.attacking },
                       v.config.attackGain,
                       v.position,
                       v.increment };

        const int k = blockArrayFrames<Channels, DecayOnly, OffsetAttack> (s, c, a.left, a.right, a.frames);
        if (k > 0)
        {
            v.position = s.pos;
            v.increment = s.step;
            v.level = s.env.level;
            v.stageCounter = s.env.stageCounter;
            v.envelope.holdCounter = s.env.holdCounter;
            v.attacking = s.env.attacking;
            v.config.attackGain = s.attackGain;
        }
        return k;
    }

    void applyModulation (float* left, float* right);
    void stepEnvelope();
    static void stepAttackLevel (EnvelopeNow& s, const KVEnvelopeConfig& e)
    {
        const double x = s.stageCounter / (double) e.attackFrames;
        switch (e.curve)
        {
            case KVEnvelopeConfig::hyperbolic:
                s.level = (float) ((e.curveShape + 1.0) * x / (e.curveShape * x + 1.0));
                s.stageCounter += 1.0;
                break;
            case KVEnvelopeConfig::linear:
                s.level = (float) x;
                s.stageCounter += 1.0;
                break;
            case KVEnvelopeConfig::quadratic:
                s.level = (float) (x * x);
                s.stageCounter += 1.0;
                break;
            default:
                s.level += (attackTarget - s.level) * e.attackCoef;
                break;
        }
        const bool counted = e.curve != KVEnvelopeConfig::exponential
                             && (s.level == 1.0f || s.stageCounter >= (double) e.attackFrames);
        if (s.level > 1.0f || counted)
        {
            s.level = 1.0f;
            s.attacking = false;
            s.stageCounter = 1.0;
        }
    }

    bool endRequested = false;
};

template <class Voice>
bool KVVoice::frameOf (Voice& v, float* left, float* right, const RunConstants* run)
{
    if (! v.active || v.sample == nullptr)
        return v.active;

    *left = 0.0f;
    *right = 0.0f;

    if (v.position >= 0.0)
    {
        float l = 0.0f, r = 0.0f;
        v.processFrameHelper (v.position, &l, &r);
        if (run != nullptr && run->shaped)
            shapeFrame (v, run->shaping, l, r);
        else if (v.instrument->configurator != nullptr)
            v.configureFrame (l, r);

        // The decay towards the sustain level, where a held note spends
        // most frames, is stepped here; every other stage by stepEnvelope.
        if (! v.releasing && ! v.attacking && v.envelope.holdCounter >= v.envelope.holdFrames)
            v.level += (v.envelope.sustainGain - v.level) * v.envelope.decayCoef;
        else
            v.stepEnvelope();
        if (v.level <= 0.0f)
        {
            v.reset();
            return false;
        }

        const float g = v.level * v.config.velocity * v.sample->info.gain;
        *left = l * g;
        *right = r * g;

        v.updateVoicePos();
        v.increment = run != nullptr ? run->increment : incrementOf (v);

        if (v.endRequested || (v.sampleEnd <= v.position && v.sample->info.useLoop == 0))
        {
            v.reset();
            return v.active;
        }
    }
    else
    {
        v.updateVoicePos();
        v.increment = run != nullptr ? run->increment : incrementOf (v);
    }

    if (v.modulation.on)
        v.applyModulation (left, right);
    return v.active;
}
