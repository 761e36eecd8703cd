/*
 * Runs one background request for the published version and keeps the answer for later callers.
 * The first checkNeedUpdate starts a worker thread, which reads the server settings, fetches a
 * reply, compares it with the running version and stores the result. Everything shared sits in one
 * UpdateState: the two atomics can be read without the lock, while the fetch function, the thread
 * and the finished flag need it.
 */
#include "presets/KVUpdateCheck.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
struct UpdateState
{
    std::mutex lock;                    // guards everything below but the atomics
    std::condition_variable finishedChanged;
    KVUpdateCheck::Fetch fetch;
    std::thread worker;
    std::atomic<bool> hasCheckedUpdate_ { false };  // any thread
    std::atomic<bool> needUpdate_ { false };        // written by the worker, read by any thread
    bool finished = false;

    ~UpdateState()
    {
        // Destroying a std::thread that is still joinable ends the process, so the destructor
        // waits for the worker.
        if (worker.joinable())
            worker.join();
    }
};

UpdateState& state()
{
    static UpdateState s;
    return s;
}

juce::String readServerSetting (const char* key)
{
    // Both texts stand for a setting that is absent and become empty, which run treats as switched
    // off.
    const auto value = KVProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), key).toString().trim();
    if (value.equalsIgnoreCase ("FileNotFound") || value.equalsIgnoreCase ("KeyNotFound"))
        return {};
    return value;
}
} // namespace

bool KVUpdateCheck::replyMeansUpdate (const juce::String& reply)
{
    const auto text = reply.trim();
    // Any difference counts, without ordering: "3.4.0" means an update just as "3.6.0" does.
    return text.isNotEmpty() && text != "Error" && text != runningVersion;
}

juce::URL KVUpdateCheck::makeAddress (const juce::String& server)
{
    auto base = server.trim();
    if (! base.startsWithIgnoreCase ("http://") && ! base.startsWithIgnoreCase ("https://"))
        base = "http://" + base;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return juce::URL (base + "/checkversion.php").withParameter ("app", juce::String (LocalAppInfo::getInstance().getAppName()));
}

bool KVUpdateCheck::fetchOverNetwork (const juce::URL& url, juce::String& reply)
{
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (connectionTimeOutMs)
                                             .withNumRedirectsToFollow (0));
    if (stream == nullptr)
        return false;

    juce::MemoryBlock data;
    char buffer[maxReplyBytes];
    while (data.getSize() < (size_t) maxReplyBytes && ! stream->isExhausted())
    {
        // A read may deliver less than asked, so the request shrinks to the room left: after 40
        // bytes the next one asks for 24. A longer reply is cut off at the limit.
        const int wanted = maxReplyBytes - (int) data.getSize();
        const int got = stream->read (buffer, wanted);
        if (got <= 0)
            break;
        data.append (buffer, (size_t) got);
    }
    reply = data.toString();
    // An empty reply still counts as answered.
    return true;
}

void KVUpdateCheck::run()
{
    auto& s = state();
    Fetch fetch;
    {
        std::lock_guard<std::mutex> guard (s.lock);
        // The function is copied under the lock and called without it, so a slow request does not
        // block other callers.
        fetch = s.fetch != nullptr ? s.fetch : Fetch (&KVUpdateCheck::fetchOverNetwork);
    }

    bool update = false;
    const auto primary = readServerSetting ("UpdateServer");
    if (primary.isNotEmpty())
    {
        juce::String reply;
        bool answered = fetch (makeAddress (primary), reply);
        // Only a failed fetch leads to the second server; a reply of "Error" does not.
        if (! answered)
        {
            const auto fallback = readServerSetting ("UpdateServerFallback");
            if (fallback.isNotEmpty())
                answered = fetch (makeAddress (fallback), reply);
        }
        update = answered && replyMeansUpdate (reply);
    }

    // The answer is stored before finished is set, so whoever waits for the flag then reads the
    // final result.
    s.needUpdate_ = update;
    std::lock_guard<std::mutex> guard (s.lock);
    s.finished = true;
    s.finishedChanged.notify_all();
}

bool KVUpdateCheck::checkNeedUpdate()
{
    auto& s = state();
    // exchange lets exactly one caller through to start the thread, even when several arrive
    // together.
    if (s.hasCheckedUpdate_.exchange (true))
        return s.needUpdate_;

    std::unique_lock<std::mutex> guard (s.lock);
    if (s.worker.joinable())
    {
        // run needs the lock to finish, so joining while holding it would deadlock.
        guard.unlock();
        s.worker.join();
        guard.lock();
    }
    s.finished = false;
    s.worker = std::thread (&KVUpdateCheck::run);
    return false;
}

bool KVUpdateCheck::waitUntilFinished (int timeOutMs)
{
    auto& s = state();
    std::unique_lock<std::mutex> guard (s.lock);
    // Without a started check this waits the full time and returns false.
    return s.finishedChanged.wait_for (guard, std::chrono::milliseconds (timeOutMs), [&s] { return s.finished; });
}

void KVUpdateCheck::setFetchFunction (Fetch fetch)
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    s.fetch = std::move (fetch);
}

void KVUpdateCheck::resetForTesting()
{
    auto& s = state();
    std::unique_lock<std::mutex> guard (s.lock);
    // The old worker must end first, or it could store its answer after the flags are cleared.
    if (s.worker.joinable())
    {
        guard.unlock();
        s.worker.join();
        guard.lock();
    }
    s.finished = false;
    s.needUpdate_ = false;
    s.hasCheckedUpdate_ = false;
}
