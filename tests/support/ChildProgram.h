#pragma once

#include <juce_core/juce_core.h>

/** A program run to its end as a shell runs it: its output and exit code.
    The child inherits the test's environment: the redirected product folders
    and the display. */
struct ChildProgram
{
    int exitCode = -1;   // -1 when it could not start or did not end in time
    juce::String output;

    /** Runs a program; output holds standard output and, unless told not to,
        standard error. A program that dies of a signal (a crash, or a
        sanitizer's abort) ends with 128 plus the signal, as in a shell: the
        framework's child process reads 0 for it. */
    static ChildProgram run (const juce::String& program, const juce::StringArray& args, int timeoutMs = 120000,
                             bool withStdErr = true)
    {
        juce::StringArray command { "/bin/sh", "-c", "\"$0\" \"$@\"; exit $?", program };
        command.addArray (args);

        ChildProgram result;
        juce::ChildProcess child;
        const int streams = juce::ChildProcess::wantStdOut | (withStdErr ? juce::ChildProcess::wantStdErr : 0);
        if (! child.start (command, streams))
            return result;
        result.output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (timeoutMs))
        {
            child.kill();
            return result;
        }
        result.exitCode = (int) child.getExitCode();
        return result;
    }
};
