/*
 * Runs the console host as a child process on the built plug-in bundle and checks what a user
 * would get: exit codes, printed text, and the WAV, state and MIDI files it writes. A test builds
 * an argument list, passes it to HostRunner::run and, where success is expected, checks the exit
 * code before it trusts the files. Those files lie in one shared test folder under fixed names.
 * The last test also sets up a fake display server and points the child's environment at it, to
 * prove that no connection is made.
 */
#include "HostRunner.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace
{
// The folder is shared by the tests here, so a reused name overwrites an earlier file; give each
// new output its own name.
juce::File scratch (const juce::String& name)
{
    return TestFolders::getRoot().getChildFile (name);
}

struct WavInfo
{
    bool ok = false;
    double rate = 0.0;
    int bits = 0;
    int channels = 0;
    juce::int64 frames = 0;
    // No real magnitude is negative, so -1 tells a file that was not read from a silent one, whose
    // peak is 0.
    float peak = -1.0f;
    // Starts true and is only ever cleared, so it is also true for a file that could not be read:
    // check ok first.
    bool finite = true;
};

WavInfo readWav (const juce::File& file)
{
    WavInfo info;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the final true has the stream deleted if no
    // reader can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return info;
    info.ok = true;
    info.rate = reader->sampleRate;
    info.bits = (int) reader->bitsPerSample;
    info.channels = (int) reader->numChannels;
    info.frames = reader->lengthInSamples;
    // Loads the whole file at once, which suits the short renders made here; the frame count must
    // fit an int.
    juce::AudioBuffer<float> audio (info.channels, (int) info.frames);
    reader->read (&audio, 0, (int) info.frames, 0, true, true);
    info.peak = audio.getMagnitude (0, (int) info.frames);
    for (int ch = 0; ch < info.channels; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            info.finite = info.finite && std::isfinite (audio.getSample (ch, i));
    return info;
}
} // namespace

TEST (HostEndToEnd, InfoDescribesTheBundleAsAHostSeesIt)
{
    const auto result = HostRunner::run ({ "info", HostRunner::bundle() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // A key missing from the output looks up as an empty string, so it fails the comparison just
    // as a wrong value does.
    const struct { const char* key; const char* value; } expected[] = {
        { "name", "Korvane Guitar RT" }, { "vendor", "Korvane" }, { "version", "3.5.0" },
        { "category", "Instrument|Synth" }, { "inputs", "Input (2)" }, { "outputs", "Output (2)" },
        { "midi-in", "yes" }, { "midi-out", "yes" }, { "programs", "1" }, { "latency", "0" },
    };
    for (const auto& e : expected)
        EXPECT_EQ (result.info[e.key], e.value) << e.key;
    EXPECT_TRUE (result.info.containsKey ("parameters"));
    // This run captures standard error as well, and that is where the plug-in's own text is
    // expected; the next test drops standard error and must not see it.
    EXPECT_TRUE (result.output.contains ("processor const"));
    EXPECT_TRUE (result.output.contains ("processor dest"));
}

TEST (HostEndToEnd, InfoStandardOutputHoldsOnlyItsKeyValueLines)
{
    // A script reads `info` line by line: the plug-in's own start-up and
    // shut-down lines must not land among them.
    const auto result = HostRunner::run ({ "info", HostRunner::bundle() }, 120000, false);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const juce::StringArray keys { "name", "vendor", "version", "category", "inputs", "outputs",
                                   "midi-in", "midi-out", "programs", "parameters", "controller-parameters",
                                   "latency" };
    juce::StringArray seen;
    // Without trimEnd the final newline would yield an empty last line, which holds no ": " and
    // would fail the check below.
    for (const auto& line : juce::StringArray::fromLines (result.output.trimEnd()))
    {
        const auto key = line.upToFirstOccurrenceOf (": ", false, false);
        EXPECT_TRUE (line.contains (": ") && keys.contains (key)) << "not an info line: " << line;
        seen.add (key);
    }
    // The loop accepts known keys in any order and number; comparing the whole lists also catches
    // a missing, repeated or moved line.
    EXPECT_EQ (seen, keys);
}

TEST (HostEndToEnd, FailuresExitNonZeroWithAReason)
{
    // A path that exists and is named like a bundle but holds no plug-in, unlike the first case
    // below, whose path does not exist.
    const auto notVst = scratch ("not-a-plugin.vst3");
    notVst.createDirectory();
    notVst.getChildFile ("readme.txt").replaceWithText ("hello");

    const juce::StringArray cases[] = {
        { "info", "/nonexistent/KorvaneGuitarRT.vst3" },
        { "info", notVst.getFullPathName() },
        { "render", HostRunner::bundle() },                                            // no --out
        { "render", HostRunner::bundle(), "--out", "x.wav", "--rate", "abc" },
        { "render", HostRunner::bundle(), "--out", "x.wav", "--bogus" },
        { "render", HostRunner::bundle(), "--out", "x.wav", "--param", "99999=0.5" },
        { "render", HostRunner::bundle(), "--out", "x.wav", "--midi", "/nonexistent.mid" },
        { "frobnicate", HostRunner::bundle() },
    };
    for (const auto& args : cases)
    {
        const auto result = HostRunner::run (args);
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        // A crash exits non-zero too (the runner reports 128 plus the signal), so the prefix is
        // what shows that the host itself refused and gave a reason.
        EXPECT_TRUE (result.output.contains ("kgrt-host: ")) << result.output;
    }
}

TEST (HostEndToEnd, RendersEveryHostRateWithChangingBlockSizes)
{
    for (int rate : { 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000 })
    {
        const auto out = scratch ("render-" + juce::String (rate) + ".wav");
        const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", out.getFullPathName(),
                                               "--seconds", "0.5", "--rate", juce::String (rate),
                                               "--block", "4096", "--random-blocks", "--playing" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto wav = readWav (out);
        ASSERT_TRUE (wav.ok);
        EXPECT_EQ (wav.rate, rate);
        EXPECT_EQ (wav.bits, 24);
        EXPECT_EQ (wav.channels, 2);
        // The length must be exact, not rounded up to whole blocks: at 44100 Hz half a second is
        // 22050 frames, which is five blocks of 4096 and 1570 frames more.
        EXPECT_EQ (wav.frames, (juce::int64) std::ceil (rate * 0.5));
        EXPECT_TRUE (wav.finite);
    }
}

TEST (HostEndToEnd, BlockSizesFromOneFrameUp)
{
    // Includes sizes that are not powers of two, and the single frame, the smallest block that
    // carries audio.
    for (int block : { 1, 3, 64, 1000, 4096 })
    {
        const auto out = scratch ("block-" + juce::String (block) + ".wav");
        // One-frame blocks need a process call for every frame, so that render is kept shorter.
        const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", out.getFullPathName(),
                                               "--seconds", block == 1 ? "0.05" : "0.3", "--block", juce::String (block) });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (readWav (out).ok);
    }
}

TEST (HostEndToEnd, StateSavedRestoredAndSavedAgainIsIdentical)
{
    const auto first = scratch ("state-1.bin");
    const auto second = scratch ("state-2.bin");
    // Not the defaults: master volume 1.5, capo 6, the strum switch held by the host at 0.33 (off).
    auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", scratch ("s1.wav").getFullPathName(),
                                     "--seconds", "0.1", "--param", "2=0.75", "--param", "15=0.55", "--param", "18=0.33",
                                     "--save-state", first.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // This run passes no --param, so the changed values can reach the second file only through the
    // loaded state.
    result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", scratch ("s2.wav").getFullPathName(),
                                "--seconds", "0.1", "--load-state", first.getFullPathName(),
                                "--save-state", second.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    // Two files with next to no content would also compare equal, so the size is checked first.
    EXPECT_GT (a.getSize(), 8u);
    EXPECT_EQ (a, b) << "a restore that lost the loaded values saves the defaults";

    // And the values are the ones set, not the defaults.
    result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", scratch ("s0.wav").getFullPathName(),
                                "--seconds", "0.1", "--save-state", scratch ("state-0.bin").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock defaults;
    ASSERT_TRUE (scratch ("state-0.bin").loadFileAsData (defaults));
    // With a equal to b and different from the defaults, the second instance cannot have simply
    // ignored the file it loaded.
    EXPECT_NE (a, defaults);

    // A state file that is garbage leaves the instance playing.
    const auto garbage = scratch ("garbage.bin");
    // Begins with the four characters JUCE puts before XML stored as binary, so a loader that
    // tested only that marker would accept the nonsense after it.
    garbage.replaceWithText ("VC2!\x01\x02 this is not a state");
    result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", scratch ("s3.wav").getFullPathName(),
                                "--seconds", "0.1", "--load-state", garbage.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

TEST (HostEndToEnd, MidiInAndOutFiles)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    // One quarter note: 480 ticks at 480 a quarter. The track has no tempo event, so --tempo 100
    // makes it 60 / 100 = 0.6 s; at the MIDI default of 120 it would last 0.5 s and miss the
    // tolerance below.
    track.addEvent (juce::MidiMessage::noteOff (1, 52), 480);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto midiIn = scratch ("in.mid");
    {
        // The inner scope closes the stream, so the file is completely written before the host
        // opens it.
        juce::FileOutputStream stream (midiIn);
        ASSERT_TRUE (file.writeTo (stream));
    }

    const auto midiOut = scratch ("out.mid");
    const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", scratch ("m.wav").getFullPathName(),
                                           "--midi", midiIn.getFullPathName(), "--midi-out", midiOut.getFullPathName(),
                                           "--tempo", "100" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto wav = readWav (scratch ("m.wav"));
    // No --seconds is given, so the length has to come from the MIDI file.
    EXPECT_NEAR ((double) wav.frames / wav.rate, 0.6 + 2.0, 0.01) << "the MIDI file's length plus two seconds";

    juce::FileInputStream stream (midiOut);
    juce::MidiFile written;
    EXPECT_TRUE (written.readFrom (stream));
}

namespace
{
/** A stand-in X server socket: it takes every connection on display `:N`,
    counts it and closes it at once (a client then fails as on a display
    that refuses it, rather than waiting for a reply). */
class FakeXSocket
{
public:
    FakeXSocket()
    {
        juce::File ("/tmp/.X11-unix").createDirectory();
        // Tries display numbers 700 to 799 and keeps the first it can bind, so that a real display
        // is left alone.
        for (number = 700; number < 800; ++number)
        {
            path = "/tmp/.X11-unix/X" + std::to_string (number);
            // A socket or a lock file marks the number as taken; either one is enough to skip it.
            if (juce::File (path).exists() || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;
            fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // The address is zeroed and at most its size less one is copied, so the path stays
            // terminated.
            std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
            if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 && ::listen (fd, 8) == 0)
                break;
            ::close (fd);
            // If every number fails, fd is still -1 after the loop; isOpen and the destructor go
            // by that.
            fd = -1;
        }
        // The thread runs exactly when fd is valid, the same condition the destructor uses before
        // it joins.
        if (fd >= 0)
            acceptor = std::thread ([this] { acceptUntilClosed(); });
    }

    ~FakeXSocket()
    {
        if (fd < 0)
            return;
        // The order matters: the flag is set first, so that when shutdown wakes the blocked accept
        // the loop sees it and ends.
        stopping = true;
        ::shutdown (fd, SHUT_RDWR);
        // The descriptor is closed only after the join, since the thread still uses it until then;
        // removing the socket file frees the display number for a later run.
        acceptor.join();
        ::close (fd);
        ::unlink (path.c_str());
    }

    bool isOpen() const { return fd >= 0; }
    juce::String displayName() const { return ":" + juce::String (number); }
    int connections() const { return accepted.load(); }

private:
    void acceptUntilClosed()
    {
        while (! stopping)
        {
            const int client = ::accept (fd, nullptr, nullptr);
            // A failed accept is not counted; going back to the loop condition is also how the
            // thread leaves after shutdown.
            if (client < 0)
                continue;
            ++accepted;
            ::close (client);
        }
    }

    int number = 0;
    std::string path;
    int fd = -1;
    std::atomic<bool> stopping { false };
    // Atomic because the acceptor thread increments it while the test reads it through
    // connections().
    std::atomic<int> accepted { 0 };
    std::thread acceptor;
};

/** Sets an environment variable for a scope; the children a test starts inherit it. */
class ScopedEnvironment
{
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; a string literal does.
    ScopedEnvironment (const char* name, const juce::String& value) : key (name)
    {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv (name))
            previous = std::string (old);
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (key, previous->c_str(), 1);
        else
            unsetenv (key);
    }

private:
    const char* key;
    // Empty means the variable was not set, which differs from set to an empty string: the
    // destructor then removes it instead of restoring a value.
    std::optional<std::string> previous;
};
} // namespace

// A render or a bundle's description opens no window: it must not depend on
// an X display that can end under it (a render died with the display's
// broken connection), whether DISPLAY names one or the framework falls back
// to ":0" without it.
TEST (HostEndToEnd, CommandsThatOpenNoWindowConnectToNoDisplay)
{
    // Declared before the environment guard and so destroyed after it: DISPLAY is restored before
    // the socket disappears.
    FakeXSocket display;
    ASSERT_TRUE (display.isOpen());
    const ScopedEnvironment onThatDisplay ("DISPLAY", display.displayName());

    const auto wav = scratch ("windowless-render.wav");
    const juce::StringArray commands[] = {
        { "info", HostRunner::bundle() },
        { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--seconds", "0.2" },
    };
    for (const auto& args : commands)
    {
        const auto result = HostRunner::run (args);
        EXPECT_EQ (result.exitCode, 0) << args[0] << ": " << result.output;
        // The count is never reset, so a connection made by `info` would fail the check after
        // `render` as well.
        EXPECT_EQ (display.connections(), 0) << args[0] << " connected to the display";
    }
    // Shows that the render did its work, and did not avoid the display by producing nothing.
    EXPECT_TRUE (readWav (wav).ok);
}
