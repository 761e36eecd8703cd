// The runner that starts the console host for the end-to-end tests: a host
// that crashes, or that a sanitizer ends, must fail the test that ran it.

#include "HostRunner.h"

#include <gtest/gtest.h>

TEST (HostRunner, AProgramEndedByASignalReportsItAsAFailedExit)
{
    struct Case
    {
        const char* script;
        int exitCode;
    };
    // A shell that ends itself stands for the host: 128 plus the signal, as a shell reports it.
    const Case cases[] = {
        { "kill -SEGV $$", 128 + 11 },
        { "kill -ABRT $$", 128 + 6 },
        { "exit 3", 3 },
        { "echo done", 0 },
    };
    for (const auto& c : cases)
    {
        const auto result = HostRunner::runProgram ("/bin/sh", { "-c", c.script });
        EXPECT_EQ (result.exitCode, c.exitCode) << c.script;
    }
}

TEST (HostRunner, ArgumentsReachTheProgramUnchanged)
{
    const auto result = HostRunner::runProgram ("/bin/echo", { "two words", "$HOME", "a\"quote" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output.trim(), "two words $HOME a\"quote");
}
