/*
 * Turns the program's arguments into the fields of HostCommandLine and holds the usage text.
 * parse() reads the command and the bundle by position, then walks the options in whatever order
 * they come, and last checks the combinations that depend on several of them. The first problem
 * ends the parse with a one-line error; fields set before it keep their new values, so a caller
 * should not use the object after a failure.
 */
#include "HostCommandLine.h"

juce::String HostCommandLine::usage()
{
    // This text is written by hand, apart from the option chain in parse(), so a new or renamed
    // option has to be changed in both places.
    return "usage: kgrt-host info BUNDLE\n"
           "       kgrt-host render BUNDLE --out FILE.wav [--midi FILE.mid] [--seconds S] [--rate HZ]\n"
           "                 [--block N] [--random-blocks] [--tempo BPM] [--playing] [--realtime]\n"
           "                 [--param ID=VALUE]... [--load-state FILE [--state-after-prepare]] [--save-state FILE]\n"
           "                 [--midi-out FILE.mid]\n"
           "       kgrt-host edit BUNDLE [--page NAME] [--state FILE]\n"
           "       kgrt-host snapshot BUNDLE --out FILE.png [--page NAME] [--state FILE] [--size WxH] [--gl]\n"
           "                 [--midi FILE.mid [--seconds S]]   (plays the MIDI, then takes the picture while notes hold)\n"
           "       pages: main strum riff tab amp fx, settings-system settings-midi settings-sample\n"
           "              settings-riffer settings-display settings-about (the settings window over the editor),\n"
           "              browser (the instrument preset browser over the editor),\n"
           "              sample-editor midi-learn (the sample editor and the MIDI-controller learning window,\n"
           "              the editor grown to hold them)";
}

static bool parseNumber (const juce::String& text, double& value)
{
    // getDoubleValue() reads a leading number and ignores what follows, so "44100Hz" would pass as
    // 44100; the character check refuses it first. The finite check refuses values that overflow
    // to infinity.
    auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

bool HostCommandLine::parse (const juce::StringArray& args, juce::String& error)
{
    // The list starts at the command, without the program's own name.
    if (args.size() < 2)
    {
        error = "missing command or bundle";
        return false;
    }

    command = args[0];
    bundle = args[1];
    if (command != "info" && command != "render" && command != "edit" && command != "snapshot")
    {
        error = "unknown command: " + command;
        return false;
    }

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& option = args[i];
        auto needValue = [&] (juce::String& target) -> bool
        {
            // Moves the loop's own index past the value, so the next round starts at the following
            // option. The word is taken as it stands, even if it begins with a dash. option still
            // refers to the flag afterwards, which the error texts rely on.
            if (i + 1 >= args.size())
            {
                error = "missing value for " + option;
                return false;
            }
            target = args[++i];
            return true;
        };
        auto needNumber = [&] (double& target, double minimum, double maximum) -> bool
        {
            juce::String text;
            if (! needValue (text))
                return false;
            // Both limits are inclusive. For --seconds, 0 is accepted and -1 refused, so the
            // negative default can only mean that the option was not given. The target is written
            // before the range is checked.
            if (! parseNumber (text, target) || target < minimum || target > maximum)
            {
                error = "bad value for " + option + ": " + text;
                return false;
            }
            return true;
        };

        double number = 0.0;
        // The chain does not look at the command, so an option the command has no use for is still
        // accepted. A repeated option overwrites the earlier value, and --load-state and --state
        // share one field, so the later of the two wins.
        if (option == "--out") { if (! needValue (outFile)) return false; }
        else if (option == "--midi") { if (! needValue (midiFile)) return false; }
        else if (option == "--midi-out") { if (! needValue (midiOutFile)) return false; }
        else if (option == "--load-state" || option == "--state") { if (! needValue (loadState)) return false; }
        else if (option == "--page") { if (! needValue (page)) return false; }
        else if (option == "--gl") { gl = true; }
        else if (option == "--size")
        {
            juce::String size;
            if (! needValue (size))
                return false;
            // The search ignores case, so "800X600" works too. Without an "x", as in "800", the
            // height is empty, reads as 0 and is refused. In "800x600x2" the height part is
            // "600x2", which getIntValue() would read as 600; the digit check refuses it.
            const auto w = size.upToFirstOccurrenceOf ("x", false, true), h = size.fromFirstOccurrenceOf ("x", false, true);
            width = w.getIntValue();
            height = h.getIntValue();
            if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || width < 1 || height < 1
                || width > 8192 || height > 8192)
            {
                error = "bad value for --size (WxH): " + size;
                return false;
            }
        }
        else if (option == "--save-state") { if (! needValue (saveState)) return false; }
        else if (option == "--seconds") { if (! needNumber (seconds, 0.0, 3600.0)) return false; }
        else if (option == "--rate") { if (! needNumber (rate, 8000.0, 384000.0)) return false; }
        else if (option == "--tempo") { if (! needNumber (tempo, 1.0, 999.0)) return false; }
        else if (option == "--block")
        {
            if (! needNumber (number, 1.0, 65536.0))
                return false;
            // The range check has already made the value fit an int. A fraction is cut off, so
            // 512.9 gives 512.
            block = (int) number;
        }
        else if (option == "--random-blocks") { randomBlocks = true; }
        else if (option == "--playing") { playing = true; }
        else if (option == "--realtime") { realtime = true; }
        else if (option == "--state-after-prepare") { stateAfterPrepare = true; }
        else if (option == "--param")
        {
            juce::String assignment;
            if (! needValue (assignment))
                return false;
            // Splits at the first "=" and trims both sides, so "12 = 0.5" gives id "12" and text
            // "0.5".
            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
            double value = 0.0;
            if (id.isEmpty() || ! assignment.contains ("=") || ! parseNumber (valueText, value))
            {
                error = "bad parameter assignment: " + assignment;
                return false;
            }
            // The number was parsed only to validate it; the text is what is kept. Setting the
            // same id again replaces its value, and StringPairArray ignores case in keys by
            // default.
            params.set (id, valueText);
        }
        else
        {
            error = "unknown option: " + option;
            return false;
        }
    }

    // These checks wait until the loop is done because the options they combine may come in either
    // order.
    if (command == "render" && outFile.isEmpty())
    {
        error = "render needs --out FILE.wav";
        return false;
    }
    // loadState may have come from --state as well, since both spellings fill the same field.
    if (stateAfterPrepare && (command != "render" || loadState.isEmpty()))
    {
        error = "--state-after-prepare goes with render and --load-state";
        return false;
    }
    if (command == "snapshot" && outFile.isEmpty())
    {
        error = "snapshot needs --out FILE.png";
        return false;
    }
    return true;
}
