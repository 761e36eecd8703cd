#pragma once

#include <array>
#include <atomic>

/** The latest value of each of a range of settings, and whether applying it
    is owed: a value that arrives while one is owed replaces it instead of
    asking for another application (the effects rack's jobs on the build
    worker, the changes held while a restore builds the engine). One thread
    offers values; they are claimed on it or on another.

    offer stores the value, then marks the job owed; claim clears the mark,
    then reads the value. Both in one total order (sequentially consistent):
    either the offering thread finds the mark still set, and the job, which
    clears it later, reads the new value; or it finds it clear and posts a
    new job. No value is lost. */
template <int firstKey, int numKeys>
class KVLatestValues
{
public:
    static bool contains (int key) { return key >= firstKey && key < firstKey + numKeys; }

    /** The offering thread: key's latest value is v. True when no job was
        owed for it: the caller posts one now (or keeps it owed). */
    bool offer (int key, float v)
    {
        at (values, key).store (v);
        anyOffered.store (true);
        return ! at (owed, key).exchange (true);
    }

    /** Whether any value was offered since the last call (which clears the
        mark): a caller that claims every owed value can skip the keys when
        none was. */
    bool takeAnyOffered() { return anyOffered.exchange (false); }

    /** Any thread: key's value as applied at once, where no job is asked
        for; a job still owed applies it too rather than an older one. */
    void note (int key, float v)
    {
        if (contains (key))
            at (values, key).store (v);
    }

    /** Whether a job is owed for key (its latest value not yet claimed). */
    bool isOwed (int key) { return at (owed, key).load(); }

    /** The job, before it applies anything: no longer owed; the value to apply. */
    float claim (int key)
    {
        at (owed, key).store (false);
        return at (values, key).load();
    }

private:
    template <typename T>
    static T& at (std::array<T, numKeys>& a, int key) { return a[(size_t) (key - firstKey)]; }

    std::array<std::atomic<float>, numKeys> values {};
    std::array<std::atomic<bool>, numKeys> owed {};
    std::atomic<bool> anyOffered { false };
};
