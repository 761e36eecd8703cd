#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Asks the maker's update server, at most once per process, whether a
    version other than the running one is published, and remembers the answer.

    Off unless the setting "UpdateServer" (section "info") names a server
    ("host[:port]" or an http address); "UpdateServerFallback" may name a
    second one. The request runs on a background thread with a one-second
    connection time-out per server and reads at most a small reply, so the
    editor that asks never waits: checkNeedUpdate answers false until the
    reply has arrived. Any thread. */
class KVUpdateCheck
{
public:
    static constexpr const char* runningVersion = "3.5.0";
    static constexpr int connectionTimeOutMs = 1000;
    static constexpr int maxReplyBytes = 64;

    /** Reads a reply from an address; false when no connection could be made. */
    using Fetch = std::function<bool (const juce::URL& url, juce::String& reply)>;

    /** Starts the check on the first call; answers the remembered result
        (false while the check runs, when it failed, or when it is off). */
    static bool checkNeedUpdate();

    /** Waits until the check has finished (tests, shutdown); true when it has. */
    static bool waitUntilFinished (int timeOutMs);

    /** True when the reply names another version: the trimmed text is not
        empty, not "Error" and not the running version. */
    static bool replyMeansUpdate (const juce::String& reply);

    /** The request address for a server setting, with "app" = the product code. */
    static juce::URL makeAddress (const juce::String& server);

    /** Replaces the network access (tests); null restores it. */
    static void setFetchFunction (Fetch fetch);
    /** Forgets the remembered answer, so the next call checks again (tests). */
    static void resetForTesting();

    /** The network access: an HTTP GET with the connection time-out, reading at most maxReplyBytes. */
    static bool fetchOverNetwork (const juce::URL& url, juce::String& reply);

private:
    static void run();
};
