#include "KVLibraryWriter.h"
#include "engine/KVLocalGroupUtility.h"
#include "engine/KVDBConfigWriter.h"
#include "engine/KVPackedFileWriter.h"
#include "engine/KVSample.h"
#include "engine/KVSampleTuning.h"
#include "KVStringModel.h"

#include <cmath>
#include <map>
#include <memory>

namespace
{
/** What a group's takes are made of. */
enum class Kind
{
    sustain, palmMute, naturalHarmonic, artificialHarmonic, slideIn,
    legato, pop, release, slideDown, slideOut, slideUp, noise
};

/** The playing style of one database. */
struct Style
{
    double pluckPosition;
    double brightness;
    double pickClick;
    int cueOffsetFrames;   // silent pre-roll frames at each record's head
    uint32_t seedBase;
};

struct GroupPlan
{
    int id;
    juce::String name;
    Kind kind;
    int string;            // -1 for single groups
    int layers;
    int takesLoud;         // round-robin takes of layer 0
    int takesSoft;         // of the other layers
    double attack, decay, sustain, release;
    KVStringModel::Noise noise {};
};

constexpr int regionCentres[] = { 2, 8, 14, 20 };

/** The release and fret noises that follow every lifted note, in units of a
    note's level: some 70 dB under the note. Clean they are a breath; a driven
    amplifier brings them up by far more than it brings up the note, and they
    must still lie under the note there. */
constexpr double afterNoteLevel = 0.0003;

/** The engine's default velocity split plays the soft layer up to here. */
constexpr int softLayerTop = 63;

/** Levels, as the takes are recorded: every note of a layer at one loudness
    (RMS over its first levelSeconds), so level follows the velocity curve alone
    and stays even across the neck, as hot as a pluck's peak allows: a
    pluck's peak lies 9 to 16 dB over this level, and no take comes within a
    decibel of full scale (the sharper attacks, picked near the bridge or
    high on the neck, are held there by a few dB). Noises are quieter than
    notes by their own level. What a recording cannot carry is the takes'
    playback gain. */
constexpr double levelSeconds = 0.3;
constexpr float toneRms = 0.24f;
constexpr float takePeak = 0.89f;   // -1 dBFS

/** A held take rings as its string does until it has fallen ringDb under
    its attack; from there it fades fadeDbPerSecond faster, from deepDb under
    its attack deepFadeDbPerSecond faster still, and it ends where nothing of
    it is left in its 24-bit record. No take loops: a held note through a
    driven amplifier brings its quietest part up towards its attack, so a
    loop that held the settled string stood there as a flat tone until the
    key was let go. A head at its top gain lifts a take's tail by some 70 dB
    (more with a pedal before it): a tail that stopped short of the record's
    last step, or at a 16-bit record's last step near -96 dBFS, came out as
    a drop of 25 to 35 dB in 20 ms, as if a gate shut. Under deepDb the tail
    is inaudible clean, and through such a head it is already far under the
    note's sustain: the faster fade there keeps the takes short, and even
    through the head it falls only a few decibels in 20 ms. */
constexpr double ringDb = 40.0;
constexpr double fadeDbPerSecond = 30.0;
constexpr double deepDb = 80.0;
constexpr double deepFadeDbPerSecond = 60.0;
constexpr double endFadeSeconds = 0.03;

/** Takes are made for a 24-bit record: a value under half its last step is
    stored as silence. A library written at 16 bits holds the same takes, the
    quietest steps of their tails stored as silence. */
constexpr double silentLevel = 0.5 / 8388608.0;
/** How far under its attack a held take has faded to silentLevel, with some to spare. */
constexpr double silentDb = 125.0;

/** A take that is not held (a palm mute, a slide out, a release noise) is
    as short as its string's own decay makes it, and that decay goes on until
    nothing of the take is left in its record: it is rendered this far under
    its attack. Cut with a short fade while still 40 to 110 dB under its
    attack, such a take stopped through a head at its top gain as if a gate
    shut; clean, what lies past that is inaudible, so it sounds no longer. */
constexpr double rungOutDb = 150.0;

/** After its body a noise fades out at this rate until its record holds
    silence: under the 8 dB in 20 ms that a head lifts into a cut, with room
    for a narrow band's own flutter. A scratch ended 28 dB under its peak,
    a pick scrape 17 dB: clean they now fade where they stopped, about as
    short. */
constexpr double noiseTailDbPerSecond = 120.0;
constexpr double noiseTailSeconds = 150.0 / noiseTailDbPerSecond;

/** The engine starts a note this far into its take: the sample start time
    (35 ms by default) for most groups, 40 ms for legato notes, and at the
    take's head for release noises and slides that begin at once. Takes hold
    this much lead-in before their attack, as recordings do. */
double leadInSeconds (int groupId)
{
    if ((groupId >= 19 && groupId <= 25) || (groupId >= 29 && groupId <= 34) || (groupId >= 36 && groupId <= 47))
        return 0.0;
    if (groupId >= 1 && groupId <= 12)
        return 0.040;
    return 0.035;
}

int64_t leadInFrames (int groupId)
{
    return static_cast<int64_t> (leadInSeconds (groupId) * KVStringModel::sampleRate + 0.5);
}

double rms (const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0.0;
    const auto end = std::min (x.size(), from + count);
    for (size_t i = from; i < end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return end > from ? std::sqrt (sum / static_cast<double> (end - from)) : 0.0;
}

void scale (std::vector<float>& x, double gain)
{
    for (auto& v : x)
        v = static_cast<float> (v * gain);
}

/** Holds a take's peaks at the limit as a mastering limiter does, so that
    its level stays that of the other notes: the gain falls over a
    millisecond before a peak that would pass the limit and recovers over
    about 50 ms. Only the sharpest attacks are touched, by a few dB. */
void limitAttacks (std::vector<float>& x, float limit)
{
    const double fall = 1.0 / (0.001 * KVStringModel::sampleRate);
    const double recover = 1.0 - std::exp (-1.0 / (0.05 * KVStringModel::sampleRate));
    std::vector<double> gain (x.size(), 1.0);
    double next = 1.0;
    for (size_t k = x.size(); k-- > 0;)
    {
        const double needed = std::abs (x[k]) > limit ? limit / std::abs (x[k]) : 1.0;
        next = std::min (needed, next + fall);
        gain[k] = next;
    }
    double current = 1.0;
    for (size_t k = 0; k < x.size(); ++k)
    {
        current = std::min (gain[k], current + (1.0 - current) * recover);
        x[k] = static_cast<float> (x[k] * current);
    }
}

/** A raised-cosine fade over the last frames: the take ends in digital silence. */
void fadeToSilence (std::vector<float>& x, size_t frames)
{
    frames = std::min (frames, x.size());
    for (size_t k = 0; k < frames; ++k)
    {
        const double remaining = static_cast<double> (frames - 1 - k) / static_cast<double> (std::max<size_t> (1, frames - 1));
        x[x.size() - frames + k] *= static_cast<float> (0.5 - 0.5 * std::cos (3.14159265358979323846 * remaining));
    }
}

/** The T60 of a string's fundamental, as an electric guitar's strings ring:
    the open low E about seven seconds, each higher string and each fret up
    the neck shorter (the high E's upper frets about two seconds). */
double ringSeconds (int string, int fret)
{
    return 7.0 * std::pow (0.87, string) * std::pow (0.965, fret);
}

int regionCentre (int fret)
{
    if (fret <= 4) return regionCentres[0];
    if (fret <= 10) return regionCentres[1];
    if (fret <= 16) return regionCentres[2];
    return regionCentres[3];
}

bool isTuneEnabledGroup (int id)
{
    return (id >= 13 && id <= 18) || (id >= 29 && id <= 34) || (id >= 42 && id <= 47) || (id >= 50 && id <= 55)
           || (id >= 62 && id <= 67) || (id >= 79 && id <= 84);
}

KVStringModel::Noise noiseSpec (double seconds, double centre, double endCentre, double q, double decay,
                                double thump, uint32_t seed, double peak = 1.0)
{
    KVStringModel::Noise n;
    n.level = peak;   // in units of a note's level (toneRms)
    n.seconds = seconds;
    n.centreHz = centre;
    n.endCentreHz = endCentre;
    n.q = q;
    n.decaySeconds = decay;
    n.thumpHz = thump;
    n.seed = seed;
    return n;
}

void addPerStringGroups (std::vector<GroupPlan>& plans, int base, const char* prefix, Kind kind, int layers,
                         int takesLoud, int takesSoft, double attack, double decay, double sustain, double release)
{
    for (int s = 0; s < KVLibraryWriter::numStrings; ++s)
        plans.push_back ({ base - s, juce::String (prefix) + "-S" + juce::String (s + 1), kind, s, layers, takesLoud,
                           takesSoft, attack, decay, sustain, release });
}

void addNoiseGroup (std::vector<GroupPlan>& plans, int id, const char* name, KVStringModel::Noise spec)
{
    GroupPlan plan { id, name, Kind::noise, -1, 1, 1, 1, 0.001, 1.0, 0.0, 0.1 };
    plan.noise = spec;
    plans.push_back (plan);
}

std::vector<GroupPlan> planSelectedDatabase()
{
    std::vector<GroupPlan> plans;
    addPerStringGroups (plans, 84, "Sus", Kind::sustain, 2, 2, 1, 0.001, 3.0, -40.0, 0.25);
    addPerStringGroups (plans, 67, "PM", Kind::palmMute, 2, 1, 1, 0.001, 0.4, -60.0, 0.05);
    addPerStringGroups (plans, 55, "NH", Kind::naturalHarmonic, 1, 1, 1, 0.001, 3.5, -40.0, 0.3);
    addPerStringGroups (plans, 61, "AH", Kind::artificialHarmonic, 1, 1, 1, 0.001, 3.0, -40.0, 0.3);
    addPerStringGroups (plans, 73, "SlideIn", Kind::slideIn, 1, 1, 1, 0.001, 3.0, -40.0, 0.25);
    // Peaks of the noises in units of a note's level: a pick's stroke across
    // the strings lies well under the notes it starts.
    addNoiseGroup (plans, 74, "Stroke-Down1", noiseSpec (0.15, 900, 600, 1.2, 0.03, 0, 741, 0.5));
    addNoiseGroup (plans, 75, "Stroke-Up1", noiseSpec (0.15, 1400, 900, 1.2, 0.025, 0, 751, 0.5));
    addNoiseGroup (plans, 76, "Stroke-Down2", noiseSpec (0.15, 800, 500, 1.0, 0.035, 0, 761, 0.5));
    addNoiseGroup (plans, 77, "Stroke-Up2", noiseSpec (0.15, 1600, 1100, 1.0, 0.02, 0, 771, 0.5));
    addNoiseGroup (plans, 78, "Silent-Stroke", noiseSpec (0.12, 500, 400, 0.8, 0.02, 0, 781, 0.5));
    return plans;
}

std::vector<GroupPlan> planCommonDatabase()
{
    std::vector<GroupPlan> plans;
    addPerStringGroups (plans, 6, "HO", Kind::legato, 1, 1, 1, 0.001, 3.0, -40.0, 0.25);
    addPerStringGroups (plans, 12, "PO", Kind::legato, 1, 1, 1, 0.001, 3.0, -40.0, 0.25);
    addPerStringGroups (plans, 18, "Pop", Kind::pop, 1, 1, 1, 0.001, 2.0, -40.0, 0.2);
    addPerStringGroups (plans, 25, "Rel", Kind::release, 1, 1, 1, 0.001, 1.0, 0.0, 0.05);
    addPerStringGroups (plans, 34, "LSD", Kind::slideDown, 1, 1, 1, 0.001, 3.0, -40.0, 0.25);
    addPerStringGroups (plans, 41, "SO", Kind::slideOut, 1, 1, 1, 0.001, 1.0, -60.0, 0.1);
    addPerStringGroups (plans, 47, "LSU", Kind::slideUp, 1, 1, 1, 0.001, 3.0, -40.0, 0.25);
    // The fret noise follows every lifted note at that note's velocity: it
    // lies far under the note. Scratches and slaps are played for themselves.
    addNoiseGroup (plans, 0, "Fret-Noise", noiseSpec (0.16, 2600, 1200, 4.0, 0.04, 0, 1, afterNoteLevel));
    addNoiseGroup (plans, 19, "Silent-Press", noiseSpec (0.12, 300, 250, 1.0, 0.02, 120, 19, 0.8));
    addNoiseGroup (plans, 26, "Scratch-1", noiseSpec (0.16, 1800, 2400, 1.5, 0.05, 0, 26, 1.3));
    addNoiseGroup (plans, 27, "Pick-Scrape", noiseSpec (0.2, 1200, 4200, 3.0, 0.1, 0, 27, 2.0));
    addNoiseGroup (plans, 28, "Scratch-2", noiseSpec (0.16, 2200, 1600, 1.5, 0.05, 0, 28, 1.3));
    addNoiseGroup (plans, 35, "Slap", noiseSpec (0.16, 3000, 2000, 1.0, 0.01, 90, 35, 3.3));
    addNoiseGroup (plans, 48, "Wheel-Up", noiseSpec (0.15, 700, 1100, 2.0, 0.04, 0, 48, 0.8));
    addNoiseGroup (plans, 49, "Wheel-Down", noiseSpec (0.15, 1100, 700, 2.0, 0.04, 0, 49, 0.8));
    return plans;
}

/** One recorded take in a packed file and how to play it. */
struct Record
{
    juce::String file;
    int64_t offset = 0;
    int64_t frames = 0;
    int64_t cueStart = 0;
};

/** The RMS of the loudest 10 ms of a take's first 0.1 s after its glide. */
double attackRms (const std::vector<float>& samples, const KVStringModel::Pluck& p)
{
    const size_t window = 441;
    const auto skipGlide = static_cast<size_t> (p.glideSeconds * KVStringModel::sampleRate);
    double attack = 0.0;
    for (size_t w = 0; w + window <= std::min (samples.size(), skipGlide + 4410); w += window)
        attack = std::max (attack, rms (samples, w, window));
    return attack;
}

/** The first 10 ms window from frame from whose RMS is at most level; the size when none is. */
size_t firstWindowUnder (const std::vector<float>& samples, size_t from, double level)
{
    const size_t window = 441;
    for (size_t w = from; w + window <= samples.size(); w += window)
        if (rms (samples, w, window) <= level)
            return w;
    return samples.size();
}

/** Fades the frames from frame start on by dbPerSecond. */
void fadeFrom (std::vector<float>& samples, size_t start, double dbPerSecond)
{
    const double perFrame = std::pow (10.0, -dbPerSecond / 20.0 / KVStringModel::sampleRate);
    double gain = 1.0;
    for (size_t n = start; n < samples.size(); ++n, gain *= perFrame)
        samples[n] *= static_cast<float> (gain);
}

/** Ends a take after its last frame that a 24-bit record holds as more
    than silence. Should it not have faded there, its last frames are faded. */
void endAtSilence (std::vector<float>& samples)
{
    size_t end = samples.size();
    while (end > 0 && std::abs (samples[end - 1]) < silentLevel)
        --end;
    if (end == samples.size())
        fadeToSilence (samples, static_cast<size_t> (endFadeSeconds * KVStringModel::sampleRate));
    else
        samples.resize (end + 1);   // its next frame is stored as silence
}

/** Ends a ringing take: where it has fallen ringDb under its attack the
    string is faded out faster, from deepDb under it faster still, until
    nothing of it is left in its record. */
void ringOut (std::vector<float>& samples, const KVStringModel::Pluck& p)
{
    const auto skipGlide = static_cast<size_t> (p.glideSeconds * KVStringModel::sampleRate);
    const double attack = attackRms (samples, p);
    const size_t start = firstWindowUnder (samples, skipGlide, attack * std::pow (10.0, -ringDb / 20.0));
    fadeFrom (samples, start, fadeDbPerSecond);
    fadeFrom (samples, firstWindowUnder (samples, start, attack * std::pow (10.0, -deepDb / 20.0)), deepFadeDbPerSecond);
    endAtSilence (samples);
}

/** A noise of this body that fades out after it until nothing of it is left in its record. */
KVStringModel::Noise withTail (KVStringModel::Noise spec)
{
    spec.tailSeconds = noiseTailSeconds;
    spec.tailDbPerSecond = noiseTailDbPerSecond;
    return spec;
}

/** How a take of a kind is played and ends. */
struct TakeShape
{
    bool held = true;        // rings until released or rung out
    double level = 1.0;      // loudness relative to a plucked note
    int64_t cueStart = 0;
};

/** Sets the pluck of a kind of take (note: the sounding note) and says how it is shaped. */
TakeShape shapeTake (Kind kind, double note, KVStringModel::Pluck& p)
{
    TakeShape shape;
    switch (kind)
    {
        case Kind::palmMute:
            p.decaySeconds = 0.25;
            p.brightness *= 0.3;
            // The palm by the bridge leaves little above the second partial.
            p.palmHz = 2.0 * p.frequency;
            shape.held = false;
            break;
        case Kind::naturalHarmonic:
        case Kind::artificialHarmonic:
            p.velocity = 0.45;
            p.brightness = 0.15;
            p.pluckPosition = 0.5;
            p.pickClick = 0.0;
            break;
        case Kind::legato:
            p.velocity = 0.35;
            p.pickClick = 0.0;
            shape.level = 0.7;
            break;
        case Kind::pop:
            p.brightness = 0.95;
            p.pickClick = 0.6;
            shape.level = 1.2;
            break;
        case Kind::slideIn:
        case Kind::slideUp:
            p.glideSemitones = -2.0;
            p.glideSeconds = 0.06;
            shape.cueStart = 12000;
            break;
        case Kind::slideDown:
            p.glideSemitones = 2.0;
            p.glideSeconds = 0.06;
            shape.cueStart = 12000;
            break;
        case Kind::slideOut:
            p.frequency = KVLibraryWriter::noteFrequency (note - 7.0);
            p.glideSemitones = 7.0;
            p.glideSeconds = 0.15;
            p.decaySeconds = 0.5;
            shape.held = false;
            shape.level = 0.7;
            break;
        case Kind::release:
            p.decaySeconds = 0.06;
            p.velocity = 0.3;
            p.brightness = 0.2;
            shape.held = false;
            shape.level = afterNoteLevel;
            break;
        default:
            break;
    }
    return shape;
}

/** Brings a rendered tone to its level, ends it (rung out, or faded to
    silence) and puts the lead-in before it. */
void finishTone (std::vector<float>& samples, const KVStringModel::Pluck& p, const TakeShape& shape, int64_t leadIn)
{
    // Short sounds are measured over what they have, so they match the notes.
    const auto window = static_cast<size_t> ((shape.held ? levelSeconds : 0.1) * KVStringModel::sampleRate);
    if (const double measured = rms (samples, 0, window); measured > 0.0)
        scale (samples, toneRms * shape.level / measured);
    // No take reaches full scale: the few attacks that would (a short, bright
    // high note has the sharpest attack for its loudness) are softened.
    limitAttacks (samples, takePeak);

    if (shape.held)
        ringOut (samples, p);
    else
        endAtSilence (samples);
    samples.insert (samples.begin(), static_cast<size_t> (leadIn), 0.0f);
}

class DatabaseBuilder
{
public:
    DatabaseBuilder (std::string name, const juce::File& instrumentFolder, Style s, int sampleBytes)
        : dbName (std::move (name)), folder (instrumentFolder), style (s), bytesPerSample (sampleBytes),
          config (juce::String (dbName)),
          toneFile (juce::String (dbName) + "_Samples1.kvp"), noiseFile (juce::String (dbName) + "_Samples2.kvp"),
          tones (folder.getChildFile (toneFile)), noises (folder.getChildFile (noiseFile))
    {
        config.addCompactFile (toneFile);
        config.addCompactFile (noiseFile);
    }

    void addGroup (const GroupPlan& plan)
    {
        config.addGroup ({ plan.id, plan.name, plan.attack, plan.decay, plan.sustain, plan.release });
        if (plan.kind == Kind::noise)
        {
            addCycleWithTakes (plan, 0, 0, 0, 0, [this, &plan] (int, int, int) { return noiseRecord (plan); });
            return;
        }

        for (int fret = 0; fret < KVLibraryWriter::numFrets; ++fret)
        {
            const int note = KVLibraryWriter::openStrings[plan.string] + fret;
            for (int layer = 0; layer < plan.layers; ++layer)
                addCycleWithTakes (plan, fret * 4 + layer, note, layer, fret,
                                   [this, &plan, fret] (int layerIndex, int take, int& tune)
                                   { return toneRecord (plan, fret, layerIndex, take, tune); });
        }
    }

    bool finish (const juce::File& tuneFolder, juce::String& error, KVLibraryWriter::Summary& summary)
    {
        const bool filesOk = tones.finish() && noises.finish();
        if (! filesOk || failed)
        {
            error = "Cannot write the packed sample files of " + juce::String (dbName) + " in " + folder.getFullPathName();
            return false;
        }
        if (! config.write (folder.getChildFile (juce::String (dbName) + "_DBConfig.cf")))
        {
            error = "Cannot write the configuration of " + juce::String (dbName);
            return false;
        }

        std::vector<KVSample*> listed;
        for (auto& take : tuningTakes)
            listed.push_back (take.get());
        const auto tuning = tuneFolder.getChildFile ("Tune_Default." + juce::String (dbName));
        if (! KVSampleTuning::save (listed, [this] (const KVSample&) { return dbName; }, tuning.getFullPathName().toStdString(),
                                    "Generated"))
        {
            error = "Cannot write the tuning file " + tuning.getFullPathName();
            return false;
        }

        summary.records += static_cast<int> (records.size());
        summary.samples += nextSampleId - 1;
        summary.bytes += tones.getSize() + noises.getSize();
        return true;
    }

private:
    template <typename MakeRecord>
    void addCycleWithTakes (const GroupPlan& plan, int cycleId, int note, int layer, int fret, MakeRecord makeRecord)
    {
        const bool soft = layer > 0;
        KVDBConfigWriter::Cycle cycle;
        cycle.id = cycleId;
        cycle.ownerGroupId = plan.id;
        cycle.noteRangeL = cycle.noteRangeR = note;
        cycle.velBottom = plan.layers == 1 ? 1 : (soft ? 1 : softLayerTop + 1);
        cycle.velTop = plan.layers == 1 ? 127 : (soft ? softLayerTop : 127);
        cycle.velLayer = layer;
        config.addCycle (cycle);

        const int takes = soft ? plan.takesSoft : plan.takesLoud;
        for (int take = 0; take < takes; ++take)
        {
            int tune = 0;
            const Record record = makeRecord (layer, take, tune);
            KVDBConfigWriter::Sample s;
            s.sampleId = nextSampleId++;
            s.groupName = plan.name;
            s.rootNote = note;
            s.noteRangeLeft = s.noteRangeRight = note;
            s.velBottom = cycle.velBottom;
            s.velTop = cycle.velTop;
            s.velLayer = layer;
            s.cueStartPos = record.cueStart;
            s.tune = tune;
            s.gain = KVLibraryWriter::playbackGain;
            s.cueOffset = style.cueOffsetFrames;
            s.cueNumFrames = record.frames;
            s.cycleGroupId = cycleId;
            s.cycle = take + 1;
            s.isTuningEnabled = isTuneEnabledGroup (plan.id);
            s.compactFileName = record.file;
            s.offset = record.offset;
            config.addSample (s);

            if (s.isTuningEnabled)
            {
                auto listed = std::make_unique<KVSample>();
                listed->info.sampleId = s.sampleId;
                listed->info.groupId = plan.id;
                listed->info.groupName = plan.name.toStdString();
                listed->info.rootNote = note;
                listed->info.velLayer = layer;
                listed->info.cycleIndex = take;
                listed->info.tune = tune;
                listed->info.gain = static_cast<float> (KVLibraryWriter::playbackGain);
                tuningTakes.push_back (std::move (listed));
            }
            juce::ignoreUnused (fret);
        }
    }

    Record noiseRecord (const GroupPlan& plan)
    {
        const auto key = "noise/" + plan.name;
        if (auto found = records.find (key); found != records.end())
            return found->second;

        auto spec = plan.noise;
        spec.seed += style.seedBase;
        auto samples = KVStringModel::renderNoise (withTail (spec));
        KVStringModel::normalise (samples, static_cast<float> (spec.level) * toneRms);
        endAtSilence (samples);
        samples.insert (samples.begin(), static_cast<size_t> (leadInFrames (plan.id)), 0.0f);
        return store (key, noises, noiseFile, samples, 0);
    }

    Record toneRecord (const GroupPlan& plan, int fret, int layer, int take, int& tune)
    {
        const int open = KVLibraryWriter::openStrings[plan.string];
        int recordedFret = regionCentre (fret);
        double pitchAbove = 0.0;   // semitones the sound lies above the fretted note

        switch (plan.kind)
        {
            case Kind::naturalHarmonic:
                if (KVLocalGroupUtility::naturalHarmonicInterval (fret) >= 0)
                {
                    recordedFret = fret;
                    pitchAbove = KVLocalGroupUtility::naturalHarmonicInterval (fret) - fret;
                }
                else
                    pitchAbove = 12.0;
                break;
            case Kind::artificialHarmonic: pitchAbove = 12.0; break;
            case Kind::release: recordedFret = 0; break;
            default: break;
        }
        // Natural harmonics off the harmonic frets share the artificial ones.
        const Kind synthesis = plan.kind == Kind::naturalHarmonic && KVLocalGroupUtility::naturalHarmonicInterval (fret) < 0 ? Kind::artificialHarmonic
                                                                                                   : plan.kind;
        tune = plan.kind == Kind::release ? 0 : (fret - recordedFret) * 100;

        const int64_t leadIn = leadInFrames (plan.id);
        const auto key = juce::String (static_cast<int> (synthesis)) + "/" + juce::String (plan.string) + "/"
                         + juce::String (recordedFret) + "/" + juce::String (layer) + "/" + juce::String (take) + "/"
                         + juce::String (leadIn);
        if (auto found = records.find (key); found != records.end())
            return found->second;

        const double note = open + recordedFret + pitchAbove;
        KVStringModel::Pluck p;
        p.frequency = KVLibraryWriter::noteFrequency (note);
        p.velocity = layer == 0 ? 1.0 : 0.55;
        p.brightness = style.brightness * (layer == 0 ? 1.0 : 0.7);
        p.decaySeconds = ringSeconds (plan.string, recordedFret);
        p.pluckPosition = style.pluckPosition + 0.02 * take;
        p.pickupPosition = 0.1 + 0.02 * plan.string;
        p.pickClick = style.pickClick;
        p.seed = style.seedBase + static_cast<uint32_t> (records.size() * 7919 + 17);

        const auto shape = shapeTake (synthesis, note, p);
        if (shape.held)   // long enough to ring out: the string's own fall to ringDb, then the faster fades
            p.seconds = ringDb / 60.0 * p.decaySeconds + p.glideSeconds + (deepDb - ringDb) / fadeDbPerSecond
                        + (silentDb - deepDb) / (fadeDbPerSecond + deepFadeDbPerSecond) + 0.2;
        else   // long enough for the string's own decay to take it to silence
            p.seconds = p.glideSeconds + rungOutDb / 60.0 * p.decaySeconds;
        auto samples = KVStringModel::render (p);
        if (synthesis == Kind::release)
        {
            const auto squeak = KVStringModel::renderNoise (withTail (noiseSpec (0.15, 1800, 1400, 2.0, 0.03, 0, p.seed, 0.5)));
            samples.resize (std::max (samples.size(), squeak.size()), 0.0f);
            for (size_t i = 0; i < squeak.size(); ++i)
                samples[i] += 0.3f * squeak[i];
        }

        finishTone (samples, p, shape, leadIn);
        return store (key, tones, toneFile, samples, shape.cueStart);
    }

    Record store (const juce::String& key, KVPackedFileWriter& writer, const juce::String& fileName,
                  std::vector<float> samples, int64_t cueStart)
    {
        samples.insert (samples.begin(), static_cast<size_t> (style.cueOffsetFrames), 0.0f);
        Record record;
        record.file = fileName;
        record.offset = writer.addRecord (samples, 1, bytesPerSample);
        record.frames = static_cast<int64_t> (samples.size()) - style.cueOffsetFrames;
        record.cueStart = cueStart;
        failed = failed || record.offset < 0;
        records[key] = record;
        return record;
    }

    std::string dbName;
    juce::File folder;
    Style style;
    int bytesPerSample;
    KVDBConfigWriter config;
    juce::String toneFile, noiseFile;
    KVPackedFileWriter tones, noises;
    std::map<juce::String, Record> records;
    std::vector<std::unique_ptr<KVSample>> tuningTakes;
    int nextSampleId = 1;
    bool failed = false;
};

Style styleOf (const std::string& dbName)
{
    if (dbName == "KGRTPk")
        return { 0.11, 0.75, 0.3, 64, 2000 };   // pick: near the bridge, bright, a click
    if (dbName == "KGRTCm")
        return { 0.16, 0.5, 0.1, 0, 3000 };
    return { 0.22, 0.45, 0.0, 0, 1000 };         // finger: softer, rounder
}
} // namespace

std::vector<std::string> KVLibraryWriter::getDatabaseNames()
{
    return { "KGRTFg", "KGRTPk", "KGRTCm" };
}

double KVLibraryWriter::noteFrequency (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

bool KVLibraryWriter::writeDatabase (const std::string& dbName, const juce::File& instrumentFolder,
                                     const juce::File& tuneFolder, juce::String& error, Summary* summary,
                                     int bitsPerSample)
{
    const auto names = getDatabaseNames();
    if (std::find (names.begin(), names.end(), dbName) == names.end())
    {
        error = "Unknown database " + juce::String (dbName);
        return false;
    }
    if (! instrumentFolder.createDirectory() || ! tuneFolder.createDirectory())
    {
        error = "Cannot create " + instrumentFolder.getFullPathName() + " or " + tuneFolder.getFullPathName();
        return false;
    }

    if (bitsPerSample != 16 && bitsPerSample != 24)
    {
        error = "Takes are written at 16 or 24 bits, not " + juce::String (bitsPerSample);
        return false;
    }

    DatabaseBuilder builder (dbName, instrumentFolder, styleOf (dbName), bitsPerSample / 8);
    for (const auto& plan : dbName == "KGRTCm" ? planCommonDatabase() : planSelectedDatabase())
        builder.addGroup (plan);

    Summary local;
    const bool ok = builder.finish (tuneFolder, error, summary != nullptr ? *summary : local);
    return ok;
}

namespace
{
juce::File versionFile (const juce::File& instrumentFolder)
{
    return instrumentFolder.getChildFile ("KGRT_Generated.version");
}

/** The stamp names the bit depth when it is not the usual 24, so that a
    folder of 16-bit takes is not taken for the library a reader of 24-bit
    takes expects. */
juce::String versionStamp (int bitsPerSample)
{
    return juce::String (KVLibraryWriter::version) + (bitsPerSample == 24 ? "" : " " + juce::String (bitsPerSample) + "-bit");
}
} // namespace

bool KVLibraryWriter::isCurrent (const juce::File& instrumentFolder, int bitsPerSample)
{
    const auto stamp = versionFile (instrumentFolder);
    return stamp.existsAsFile() && stamp.loadFileAsString().trim() == versionStamp (bitsPerSample);
}

bool KVLibraryWriter::write (const juce::File& instrumentFolder, const juce::File& tuneFolder, juce::String& error,
                             Summary* summary, int bitsPerSample)
{
    // The stamp goes first and is written last: a write that stops half way
    // leaves no current-looking library behind.
    versionFile (instrumentFolder).deleteFile();
    for (const auto& name : getDatabaseNames())
        if (! writeDatabase (name, instrumentFolder, tuneFolder, error, summary, bitsPerSample))
            return false;
    if (! versionFile (instrumentFolder).replaceWithText (versionStamp (bitsPerSample) + "\n"))
    {
        error = "Cannot write " + versionFile (instrumentFolder).getFullPathName();
        return false;
    }
    return true;
}
