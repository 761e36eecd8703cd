/*
 * Exercises the update check from the reading of a single reply up to a full request over a
 * loopback socket. The server names are stored as settings, then one helper drives a complete
 * check: reset, first call, wait, second call. Some tests replace the fetch with a lambda that
 * records what was asked, while others let the real one talk to a small local server. The fetch
 * function outlives a test, so a test that replaces it puts nullptr back before its captured
 * locals go.
 */
#include "PresetTestUtils.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "presets/KVUpdateCheck.h"

#include <atomic>
#include <thread>

namespace
{
/** A one-shot HTTP server on 127.0.0.1 that answers one request with a body. */
class TinyServer
{
public:
    explicit TinyServer (juce::String replyBody) : body (std::move (replyBody))
    {
        // Port 0 lets the system pick a free port, which getPort reports afterwards. The listener
        // must exist before the thread starts, because serve reads the flag at once.
        listening = socket.createListener (0, "127.0.0.1");
        worker = std::thread ([this] { serve(); });
    }

    ~TinyServer()
    {
        socket.close();
        // The worker uses this object's members, so it has to end before they are destroyed.
        worker.join();
    }

    int getPort() const { return socket.getBoundPort(); }
    bool isListening() const { return listening; }
    juce::String getRequest() const { return request; }

private:
    void serve()
    {
        if (! listening || socket.waitUntilReady (true, 5000) != 1)
            return;
        std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
        if (client == nullptr)
            return;
        char buffer[2048] = {};
        if (client->waitUntilReady (true, 5000) == 1)
        {
            // The false argument keeps read from waiting until the buffer is full. A failed read
            // gives -1, which jmax turns into a length of 0.
            const int got = client->read (buffer, (int) sizeof (buffer) - 1, false);
            request = juce::String::fromUTF8 (buffer, juce::jmax (0, got));
        }
        // The length is counted in UTF-8 bytes, not characters, because bytes are what write
        // sends.
        const auto reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
                           + "\r\nConnection: close\r\n\r\n" + body;
        client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        client->close();
    }

    juce::String body;
    juce::StreamingSocket socket;
    bool listening = false;
    juce::String request;
    std::thread worker;
};

void setServers (const juce::String& primary, const juce::String& fallback = {})
{
    KVFirstStart::install();
    const juce::String app (LocalAppInfo::getInstance().getAppName());
    KVProperty::setKey ("info", app, "UpdateServer", primary);
    KVProperty::setKey ("info", app, "UpdateServerFallback", fallback);
}

// Gives the settled answer of one fresh check. The first call is expected to say false even when
// an update exists; the call after the wait can report it.
bool runCheck()
{
    KVUpdateCheck::resetForTesting();
    EXPECT_FALSE (KVUpdateCheck::checkNeedUpdate()) << "the first call never waits for the answer";
    EXPECT_TRUE (KVUpdateCheck::waitUntilFinished (10000));
    return KVUpdateCheck::checkNeedUpdate();
}
} // namespace

TEST (UpdateCheck, ReplyTexts)
{
    // Any version other than 3.5.0 counts as an update, even the older 3.4.9, once surrounding
    // white space is ignored. "Error" in exactly this case means no update, while "error" is just
    // another differing text.
    const struct { const char* reply; bool update; } cases[] = {
        { "3.5.0", false }, { "3.5.0\r\n", false }, { "  3.5.0 ", false }, { "Error", false }, { "", false },
        { "3.6.0", true }, { "3.4.9", true }, { "error", true }
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVUpdateCheck::replyMeansUpdate (c.reply), c.update) << c.reply;

    EXPECT_EQ (KVUpdateCheck::makeAddress ("example.org").toString (true), "http://example.org/checkversion.php?app=KGRT");
    EXPECT_EQ (KVUpdateCheck::makeAddress ("http://127.0.0.1:81/").toString (true), "http://127.0.0.1:81/checkversion.php?app=KGRT");
}

TEST (UpdateCheck, OffUnlessASettingNamesTheServer)
{
    setServers ("");
    int calls = 0;
    // The reply 9.9.9 would count as an update, so a false result together with zero calls shows
    // that nothing was asked.
    KVUpdateCheck::setFetchFunction ([&] (const juce::URL&, juce::String& reply) { ++calls; reply = "9.9.9"; return true; });
    EXPECT_FALSE (runCheck());
    EXPECT_EQ (calls, 0);
    KVUpdateCheck::setFetchFunction (nullptr);
}

TEST (UpdateCheck, FallbackOnlyWhenThePrimaryCannotBeReached)
{
    setServers ("primary.invalid", "fallback.invalid");
    juce::StringArray asked;
    KVUpdateCheck::setFetchFunction ([&] (const juce::URL& url, juce::String& reply) {
        asked.add (url.getDomain());
        // Returning false stands for a server that gave no answer, which is what moves the check
        // on to the fallback.
        if (url.getDomain() == "primary.invalid")
            return false;
        reply = "3.6.0";
        return true;
    });
    EXPECT_TRUE (runCheck());
    EXPECT_EQ (asked, juce::StringArray ("primary.invalid", "fallback.invalid"));

    asked.clear();
    // Here the primary does answer, and even "Error" is an answer, so the fallback must stay
    // unasked.
    KVUpdateCheck::setFetchFunction ([&] (const juce::URL& url, juce::String& reply) { asked.add (url.getDomain()); reply = "Error"; return true; });
    EXPECT_FALSE (runCheck());
    EXPECT_EQ (asked, juce::StringArray ("primary.invalid"));

    // Asked once per process: later calls answer from memory.
    asked.clear();
    EXPECT_FALSE (KVUpdateCheck::checkNeedUpdate());
    EXPECT_TRUE (asked.isEmpty());
    KVUpdateCheck::setFetchFunction (nullptr);
}

TEST (UpdateCheck, AsksALoopbackServerOverHttp)
{
    TinyServer server ("3.7.1\n");
    ASSERT_TRUE (server.isListening());
    setServers ("127.0.0.1:" + juce::String (server.getPort()));
    EXPECT_TRUE (runCheck());
    EXPECT_TRUE (server.getRequest().startsWith ("GET /checkversion.php?app=KGRT")) << server.getRequest();
}

TEST (UpdateCheck, ReadsOnlyASmallReply)
{
    juce::String longReply;
    // Five characters repeated 10000 times make a body of 50000 bytes.
    for (int i = 0; i < 10000; ++i)
        longReply << "3.5.0";
    TinyServer server (longReply);
    ASSERT_TRUE (server.isListening());
    juce::String reply;
    ASSERT_TRUE (KVUpdateCheck::fetchOverNetwork (KVUpdateCheck::makeAddress ("127.0.0.1:" + juce::String (server.getPort())), reply));
    EXPECT_LE (reply.length(), KVUpdateCheck::maxReplyBytes);
    EXPECT_TRUE (reply.startsWith ("3.5.0"));
}

TEST (UpdateCheck, UnreachableServerMeansNoUpdate)
{
    // A port nobody listens on: the connection is refused at once.
    juce::StreamingSocket probe;
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const int port = probe.getBoundPort();
    // The port must be released before the check runs, or the system would still accept the
    // connection and leave it unanswered.
    probe.close();
    setServers ("127.0.0.1:" + juce::String (port));
    EXPECT_FALSE (runCheck());
}
