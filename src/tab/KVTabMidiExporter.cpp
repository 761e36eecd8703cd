/*
 * Turns one track of a song into a sequence of MIDI notes, key switches, controllers and pitch
 * bends, and writes such a sequence to a file. The exporter walks the measures beat by beat: it
 * places a beat, sends the pedal and key switch that must come just before it, then its notes, and
 * last their note-offs. The steps share the field start, so the beat must be placed before they
 * run. Song time counts 960 ticks a quarter, export time 480. Ringing notes and the last key
 * switch are carried from beat to beat.
 */
#include "tab/KVTabMidiExporter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int openNotes[6] = { 40, 45, 50, 55, 59, 64 };   // standard tuning, string 6 first
// Semitones above the open string, indexed by fret minus 3: fret 7 is entry 4, so 19.
constexpr int naturalHarmonics[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };   // frets 3..12

struct Exporter
{
    const KVTabSong& song;
    const KVTabTrack& track;
    const KVTabMidiExporter::Settings& settings;
    juce::MidiMessageSequence seq;

    // In export ticks: where the current beat sounds, until endOfBeat moves it on to the beat's
    // end.
    double start = 1.0;
    double writtenStart = 0.0;   // the current beat's written place, in export ticks
    double humanised = 0.0;      // its random timing
    // The articulation key of the last beat without a tie, stored even when its sending was put
    // off; -1 before the first.
    int previousKeySwitch = -1;
    // Set when an articulation key was left unsent, so that a following beat sends its key even if
    // it is the same one.
    bool deferred = false;
    bool strokeSeen = false;
    bool firstBeat = true;
    int pickupEnd = std::numeric_limits<int>::max();   // where the measure after a pickup starts, in song ticks
    int pickupShift = 0;
    std::array<std::vector<std::pair<KVTabNote, int>>, 6> ringing;   // note and its pitch

    Exporter (const KVTabSong& s, const KVTabTrack& t, const KVTabMidiExporter::Settings& o) : song (s), track (t), settings (o)
    {
        // A pickup lasts its written beats: what follows it moves forward by the rest of its measure.
        if (song.pickup && track.measures.size() > 1)
        {
            // A 4/4 first measure has 3840 ticks; if only 960 are written, everything from the
            // second measure on moves forward by 2880. An overfull first measure gives a shift of
            // 0.
            const auto& first = track.measures[0];
            pickupEnd = track.measures[1].header.start;
            pickupShift = juce::jmax (0, first.header.getLength() - juce::jmin (first.writtenLength(), first.header.getLength()));
        }
    }

    /** Where a beat is written, in song ticks from the start. */
    int placeOf (const KVTabBeat& b) const { return b.start - 960 - (b.start >= pickupEnd ? pickupShift : 0); }

    uint64_t draw() const { return settings.random ? settings.random() : 0; }

    static double len (const KVTabBeat& b)
    {
        // Triplet feel plays a written pair of equal notes long-short, 2:1.
        const double f = b.tripletFeelRole == 1 ? 4.0 / 3.0 : b.tripletFeelRole == 2 ? 2.0 / 3.0 : 1.0;
        return b.getTicks() * f;
    }
    static double len480 (const KVTabBeat& b) { return len (b) / 960.0 * 480.0; }

    int scaledVelocity (int v) const
    {
        static const int from[] = { 31, 47, 63, 79, 111, 127 };
        static const int to[] = { 30, 50, 60, 80, 110, 125 };
        for (int i = 0; i < 6; ++i)
            if (v == from[i])
            {
                v = to[i];
                break;
            }
        // A range of h gives 2h + 1 outcomes: with h = 5 the draw modulo 11 is 0..10, and taking
        // off 5 leaves -5..5. With h = 0 the modulus is 1 and nothing changes. The result may lie
        // outside the MIDI range; velocityOf and noteOn bound it.
        const int h = juce::jmax (0, settings.velocityHumanise);
        return (int) ((float) v * (settings.velocityProportion / 100.0f)) + (int) (draw() % (uint64_t) (2 * h + 1)) - h;
    }

    int stringIndex (int string) const { return juce::jlimit (0, 5, 6 - string); }

    int channelOf (int string) const
    {
        if (! settings.channelMode)
            return 1;
        const int c = settings.stringChannels[(size_t) juce::jlimit (0, 5, string - 1)];
        // The settings count channels from 0, JUCE from 1.
        return juce::jlimit (0, 15, c) + 1;
    }

    /** -1 when the note has no pitch. */
    int pitchOf (const KVTabNote& n, const KVTabBeat& b) const
    {
        if (b.hasHarmonic && b.harmonicType == 0)
        {
            // Natural harmonics use standard tuning, not the track's strings or capo. The bounds
            // are the table's extremes: fret 12 on string 6 gives 12 + 40 = 52, and fret 3 on
            // string 1 gives 31 + 64 = 95. The result is sent an octave lower, so 52 becomes 40.
            const int f = n.value - 3;
            const int h = f >= 0 && f < 10 ? naturalHarmonics[f] : 0;
            const int s = openNotes[stringIndex (n.string)];
            return (h + s >= 52 && h + s <= 95) ? h + s - 12 : -1;
        }
        if (n.string < 1 || n.string > (int) track.strings.size())
            return -1;
        const int p = n.value + track.strings[(size_t) n.string - 1].value + track.capo;
        return p >= 0 && p <= 127 ? p : -1;
    }

    void add (const juce::MidiMessage& m, double time)
    {
        // The sequence inserts by time stamp, so callers may add events out of time order, as
        // note-offs and curves do.
        seq.addEvent (m.withTimeStamp (juce::jmax (0.0, time)));
    }
    void noteOn (int channel, int note, int velocity, double time)
    {
        // Velocity is held to at least 1 because a MIDI note-on with velocity 0 means note-off.
        add (juce::MidiMessage::noteOn (channel, note, (juce::uint8) juce::jlimit (1, 127, velocity)), time);
    }
    void noteOff (int channel, int note, int velocity, double time)
    {
        add (juce::MidiMessage::noteOff (channel, note, (juce::uint8) velocity), time);
    }
    void keySwitch (int note, double on, double off)
    {
        noteOn (1, note, 30, on);
        noteOff (1, note, 30, off);
    }
    void controller (int number, int value, double time) { add (juce::MidiMessage::controllerEvent (1, number, value), time); }
    void pitchWheel (int d, double time) { add (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, 8192 + d)), time); }

    void releaseRinging (double time)
    {
        for (auto& list : ringing)
        {
            // One note-off ends the string's sound. A pitch of -1 marks a note that was kept in
            // the list without having a pitch, so there is nothing to end.
            if (! list.empty() && list.front().second >= 0)
                noteOff (channelOf (list.front().first.string), list.front().second, 80, time);
            list.clear();
        }
    }

    const KVTabBeat* nextBeatOf (size_t m, size_t j) const
    {
        // Beats that start before this one ends belong to the second voice alone and are passed
        // over. After the measure's last beat comes the first beat of the next measure that has
        // any; null at the end of the track.
        const auto& measures = track.measures;
        const auto& here = measures[m].beats[j];
        for (size_t k = j + 1; k < measures[m].beats.size(); ++k)
            if (measures[m].beats[k].start >= here.start + here.getTicks())
                return &measures[m].beats[k];
        for (size_t k = m + 1; k < measures.size(); ++k)
            if (! measures[k].beats.empty())
                return &measures[k].beats[0];
        return nullptr;
    }

    /** A curve over positions 0..1200, sent every 8 positions. */
    void curve (const std::vector<KVTabBendPoint>& points, double total, bool logarithmic)
    {
        // A curve needs a point at its very start, as there would be no value to send before the
        // first point.
        if (points.empty() || points.front().position > 0)
            return;
        const int end = juce::jmin (points.back().position, 1200);
        size_t i = 0;
        for (int w = 0; w < end; ++w)
        {
            // Moves to the last point at or before w, so of several points at one position the
            // last one counts.
            while (i + 1 < points.size() && points[i + 1].position <= w)
                ++i;
            if (i + 1 >= points.size() || w % 8 != 0)
                continue;
            const auto& a = points[i];
            const auto& b = points[i + 1];
            const double u = b.position > a.position ? (double) (w - a.position) / (b.position - a.position) : 0.0;
            double value;
            if (logarithmic && a.value > -1 && b.value > -1)
            {
                // Interpolates the logarithm of value + 1, which rises slowly at first: halfway
                // from 0 to 3 this gives 1, where a straight line gives 1.5.
                const double la = std::log (a.value + 1.0), lb = std::log (b.value + 1.0);
                value = std::exp (la + u * (lb - la)) - 1.0;
            }
            else
                value = a.value + u * (b.value - a.value);   // also the fallback for values of -1 or below
            // Held to the wheel's range before the conversion: a file's bend can be far beyond it.
            pitchWheel ((int) juce::jlimit (-8192.0, 8191.0, value * 2047.0), start + total * w * 480.0 / 1200.0);
        }
        // The wheel goes back to its centre when the whole length is over, or later notes would
        // sound bent. If the last point lies before 1200, its neighbourhood's value holds until
        // then.
        pitchWheel (0, start + total * 480.0);
    }

    // Sends controller 1 as a triangle wave of 200 steps, with `period` steps to a quarter and
    // `total` in quarters, so 400 gives two waves a quarter. Only every eighth step is sent, so
    // the highest r on the way up is 96: divisor 100 makes that 121, divisor 136 makes it 89. The
    // closing 0 keeps the vibrato from running on into later notes.
    void modulation (double total, int period, int divisor)
    {
        const int count = (int) (total * period);
        for (int s = 0; s < count; ++s)
            if (s % 8 == 0)
            {
                const int r = s % 200;
                const int t = r <= 100 ? r : 200 - r;
                controller (1, (t * 127) / divisor, start + s * 480.0 / period);
            }
        controller (1, 0, start + total * 480.0);
    }

    void restBeat (const KVTabBeat* previous)
    {
        // A rest also silences notes left to ring, two ticks before it starts.
        releaseRinging (start - 2);
        if (firstBeat || (previous != nullptr && previous->effect.strokeDirection != 0))
            controller (64, 1, start - 1);
    }

    // Holds the sustain pedal (controller 64) over a run of strokes; values below 64 mean pedal
    // up. For a stroke, another stroke, a tied beat and a plain beat it sends 127 at the first,
    // nothing at the second and third, and 1 at the fourth: the tie must not be cut off, so the
    // release waits for the next beat without one.
    void sustain (const KVTabBeat& b, const KVTabBeat* previous, bool previousRest)
    {
        const int prevStroke = previous != nullptr ? previous->effect.strokeDirection : 0;
        if (b.effect.strokeDirection != 0)
        {
            strokeSeen = true;
            if (firstBeat || prevStroke == 0)
                controller (64, 127, start - 1);
        }
        else if (firstBeat)
            controller (64, 1, start - 1);
        else if (strokeSeen && b.hasTie == 0 && (prevStroke != 0 || (previous != nullptr && previous->hasTie != 0) || previousRest))
            controller (64, 1, start - 1);
    }

    void deadNoteSound (const KVTabBeat& b, size_t j)
    {
        if (! b.hasDeadNote)
            return;
        int f = -1;
        // The beat's index in its measure picks one of the four keys 93..96, so neighbouring dead
        // notes differ.
        if (! b.effect.slapping)
            f = b.hasGhostNote ? 91 : 93 + (int) (j % 4);
        else
        {
            static const int slapped[] = { 102, 101, 103, 89, 92, 90 };
            // Reads the first note, so the first voice must not be empty; run calls this for
            // played beats only. With six strings, string 6 gives k = 0 and key 102, string 1
            // gives k = 5 and key 90.
            const int k = (int) track.strings.size() - b.voices[0].notes[0].string;
            if (k >= 0 && k <= 5)
                f = slapped[k];
        }
        if (f < 0)
            return;
        noteOn (1, f, scaledVelocity (b.deadNoteVelocity), start);
        noteOff (1, f, 80, start + len480 (b) - 2);
    }

    // Chooses one key for the beat and sends it only when it changes or was put off earlier. The
    // tests below run in order of priority, so a beat with both a palm mute and a hammer gets 26.
    // A beat with a tie starts no new sound and leaves the key as it was.
    void articulation (const KVTabBeat& b)
    {
        if (b.hasTie != 0)
            return;
        int k = 24;
        if (b.hasSlide && (b.slideType == 4 || b.slideType == 5)) k = 27;
        else if (b.hasHarmonic && b.harmonicType == 0) k = 25;
        else if (b.hasPalmMute) k = 26;
        else if (b.hasSlide && (b.slideType == 0 || b.slideType == 1)) k = 28;
        else if (b.hasHammer) k = 29;
        const bool legato = k == 28 || k == 29;
        const int p = previousKeySwitch;

        if (legato && p != -1 && p != 24)
        {
            // Within a run of legato beats the key goes out at the end of this beat, just before
            // the next one.
            if (p == 28 || p == 29)
            {
                keySwitch (k, start - 1 + len480 (b), start - 1 + len480 (b) + 60);
                previousKeySwitch = k;
                return;
            }
            // Coming from another articulation, the plain key 24 is sent one tick ahead of the
            // legato key.
            keySwitch (24, start - 2, start + 58);
        }

        if (! (! deferred && k == p))
        {
            deferred = false;
            // The beat after a legato one keeps the legato key, and its own goes out later. For
            // keys 28, 24, 24 the second beat sends nothing and sets deferred; the third sends 24
            // although the key has not changed.
            if (p == 28 || p == 29 || (legato && b.effect.strokeDirection != 0))
                deferred = true;
            else
                keySwitch (k, start - 1, start + 59);
        }
        previousKeySwitch = k;
    }

    void notes (const KVTabBeat& b, const KVTabBeat* next)
    {
        // In quarters. When the next beat has a tie, its length is added so that bends and vibrato
        // run on through the held sound.
        const double total = len (b) / 960.0 + (next != nullptr && next->hasTie != 0 ? len (*next) / 960.0 : 0.0);

        if (b.hasSlide && (b.slideType == 2 || b.slideType == 3))
            keySwitch (27, start + len480 (b) / 2, start + len480 (b) / 2 + 60);
        if (b.effect.tremoloBar && ! b.effect.tremoloBarPoints.empty())
            curve (b.effect.tremoloBarPoints, total, false);
        if (b.effect.beatVibrato)
            modulation (total, 200, 100);

        std::vector<const KVTabNote*> ordered;
        for (auto& n : b.voices[0].notes)
            ordered.push_back (&n);
        // String 1 comes first; a stroke of direction 2 runs the other way. The sort is stable, so
        // notes on one string keep their written order.
        std::stable_sort (ordered.begin(), ordered.end(), [] (const KVTabNote* x, const KVTabNote* y) { return x->string < y->string; });
        if (b.effect.strokeDirection == 2)
            std::reverse (ordered.begin(), ordered.end());

        // The spread below grows with k: at tempo 120, six notes and a stroke value of 16, each
        // note starts 120 * 320 / 16 / 120 = 20 ticks after the one before.
        const int count = (int) ordered.size();
        for (int k = 0; k < count; ++k)
        {
            const auto& n = *ordered[(size_t) k];
            // A stroke without a speed spreads nothing.
            const double offset = (b.effect.strokeDirection == 0 || b.effect.strokeValue <= 0)
                                      ? 0.0
                                      : song.tempo * (1920.0 / count) / b.effect.strokeValue / 120.0 * k;
            const int pitch = pitchOf (n, b);
            // A tied note goes on sounding from its origin's note-on, and dead notes have already
            // been played by deadNoteSound.
            if (n.tied || n.effect.deadNote || pitch < 0)
                continue;

            const int v = velocityOf (n, b);

            // A string sounds one note at a time, so one still ringing on it ends just before the
            // new one.
            auto& list = ringing[(size_t) stringIndex (n.string)];
            if (! list.empty())
            {
                if (list.front().second >= 0)
                    noteOff (channelOf (list.front().first.string), list.front().second, 80, start - 2);
                list.clear();
            }

            stringNoteOn (n.string, pitch, v, start + offset, 2 * k);

            if (n.effect.vibrato)
                modulation (total, 400, 136);
            if (n.effect.bend && ! n.effect.bendPoints.empty())
                curve (n.effect.bendPoints, total, true);
        }
    }

    int velocityOf (const KVTabNote& n, const KVTabBeat& b) const
    {
        // Ordinary notes stay within 1..126, which leaves 127 to popped notes and to harmonics of
        // a type other than 0. These are tested last, so they win over an accent.
        int v = scaledVelocity (n.velocity);
        if (v > 127) v = 126;
        if (v < 2) v = 1;
        if (v == 127) v = 126;
        if (n.effect.accentuated || n.effect.heavyAccentuated) v = 126;
        if (b.effect.popping || (n.effect.harmonic && n.effect.harmonicType != 0)) v = 127;
        return v;
    }

    /** A note on its string's channel, or on channel 1 after its string's key
        switch, `spread` ticks later (the notes of a chord follow each other). */
    void stringNoteOn (int string, int pitch, int velocity, double at, int spread)
    {
        if (settings.channelMode)
            noteOn (channelOf (string), pitch, velocity, at);
        else
        {
            // The key switch falls one tick before its own note and, in a chord with spread 2k,
            // one tick after the previous note: switches at -1, 1, 3 and notes at 0, 2, 4. String
            // 1 uses the base key, string 6 the base minus 5.
            if (settings.stringKeySwitches)
                keySwitch (settings.stringKeySwitchBase - string + 1, at - 1 + spread, at + 59);
            noteOn (1, pitch, velocity, at + spread);
        }
    }

    /** The second voice's notes of a beat, at their written place and for
        their written length; those the first voice plays on the same string
        and fret are left to it. */
    void secondVoice (const KVTabBeat& b)
    {
        const auto& voice = b.voices[1];
        const double written = (double) (placeOf (b) * 480 / 960);
        const double at = juce::jmax (1.0, written);   // room for the controllers sent just before it
        const double end = written + voice.duration.getTicks() / 960.0 * 480.0;
        for (auto& n : voice.notes)
        {
            // A second note-on for the same string and fret would be cut short by whichever
            // voice's note-off came first.
            const bool doubled = std::any_of (b.voices[0].notes.begin(), b.voices[0].notes.end(), [&n] (const KVTabNote& o) {
                return o.string == n.string && o.value == n.value;
            });
            const int pitch = pitchOf (n, b);
            if (doubled || n.effect.deadNote || pitch < 0)
                continue;
            // A tied chain gets its note-on from its first note and its note-off from its last; a
            // note in the middle sends neither.
            if (! n.tied)
                stringNoteOn (n.string, pitch, velocityOf (n, b), at, 0);
            if (! n.tieOrigin)
                noteOff (channelOf (n.string), pitch, 80, end - 2);
        }
    }

    /** Where a beat starts: its written place (so every measure lasts what its
        time signature says), the triplet feel and the humanised timing, which
        moves each beat on its own rather than everything after it. */
    void startOfBeat (const KVTabBeat& b)
    {
        const int g = juce::jmax (0, settings.swing);
        // For two eighths of 480 ticks the first lasts 640 and the second 320, so the second must
        // start 480 / 3 = 160 ticks late.
        const int written = placeOf (b) + (b.tripletFeelRole == 2 ? b.getTicks() / 3 : 0);
        writtenStart = (double) (written * 480 / 960);
        // A swing of 3 draws -3..3, halved to at most 1.5 ticks either way; the written place
        // stays untouched, so the shifts do not add up.
        humanised = ((double) (int64_t) (draw() % (uint64_t) (2 * g + 1)) - g) * 0.5;
        start = writtenStart + humanised;
        if (firstBeat)
            start = juce::jmax (1.0, start);   // room for the controllers sent just before it
    }

    // Moves start to the beat's end and releases the notes due there. The end is taken from the
    // written place, without the first beat's limit of 1.
    void endOfBeat (const KVTabBeat& b, bool played)
    {
        start = writtenStart + humanised + len480 (b);
        firstBeat = false;

        if (! played)
            return;
        for (auto& n : b.voices[0].notes)
        {
            // The tied note that follows carries the sound on and will end it.
            if (n.tieOrigin)
                continue;
            const int pitch = pitchOf (n, b);
            // No note-off yet: the note sounds until its string is played again, a rest comes or
            // the measure ends. It is stored with its pitch because the beat is no longer at hand
            // then.
            if (n.effect.letRing)
            {
                ringing[(size_t) stringIndex (n.string)].push_back ({ n, pitch });
                continue;
            }
            if (pitch < 0)
                continue;
            // Ends two ticks early so that the same pitch can be struck again. Staccato ends 60
            // ticks after the beat's start, while a hammer or a slide of type 0 or 1 overlaps the
            // next note by 20 ticks.
            double at = start - 2;
            if (n.effect.staccato)
                at = start - len480 (b) + 60;
            else if (n.effect.hammer || (n.effect.slide && (n.effect.slideType == 0 || n.effect.slideType == 1)))
                at = start + 20;
            noteOff (channelOf (n.string), pitch, 80, at);
        }
    }

    void run()
    {
        const KVTabBeat* previous = nullptr;
        bool previousRest = false;
        for (size_t m = 0; m < track.measures.size(); ++m)
        {
            const auto& beats = track.measures[m].beats;
            // Starts at the lowest int so that the first beat of each measure is taken by the
            // first voice.
            int firstVoiceEnd = std::numeric_limits<int>::min();
            for (size_t j = 0; j < beats.size(); ++j)
            {
                const auto& b = beats[j];
                // Must come before the skip below, or beats that only the second voice starts
                // would be silent.
                secondVoice (b);
                // A beat that only the second voice starts lies inside the first voice's beats.
                if (b.start < firstVoiceEnd)
                    continue;
                firstVoiceEnd = b.start + b.getTicks();
                // Sets start for the steps that follow. The pedal and articulation are settled
                // before the notes they act on, and endOfBeat comes last because it changes start.
                startOfBeat (b);
                const bool rest = b.voices[0].notes.empty();
                if (rest)
                    restBeat (previous);
                else
                {
                    sustain (b, previous, previousRest);
                    deadNoteSound (b, j);
                    articulation (b);
                    notes (b, nextBeatOf (m, j));
                }
                endOfBeat (b, ! rest);
                previous = &b;
                previousRest = rest;
            }
            // Here start is the end of the last played beat, so no note rings on past its measure.
            releaseRinging (start - 2);
        }
        for (auto& list : ringing)
            list.clear();
    }
};
}

juce::MidiMessageSequence KVTabMidiExporter::render (const KVTabSong& song, int trackIndex, const Settings& settings)
{
    if (trackIndex < 0 || trackIndex >= (int) song.tracks.size())
        return {};
    Exporter exporter (song, song.tracks[(size_t) trackIndex], settings);
    exporter.run();
    // Links each note-on to its note-off, which can only be done once every event has been added.
    exporter.seq.updateMatchedPairs();
    return exporter.seq;
}

bool KVTabMidiExporter::writeFile (const juce::MidiMessageSequence& sequence, const juce::File& file)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (sequence);

    // JUCE's file stream writes on from the end of an existing file, so the old one has to go
    // first.
    if (file.exists() && ! file.isDirectory())
        file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    // Flushing before the status is read brings out write errors that the buffer would still hide.
    const bool ok = midi.writeTo (out, 1);
    out.flush();
    return ok && out.getStatus().wasOk();
}
