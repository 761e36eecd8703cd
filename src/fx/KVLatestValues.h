#pragma once

#include <array>
#include <atomic>

/** The latest value of each of a range of settings, and whether a job that
    applies it is owed: a value that arrives while a job is owed replaces the
    one that job will apply instead of asking for another. One thread offers
    values (and posts the jobs); the jobs claim them on another.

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
        return ! at (owed, key).exchange (true);
    }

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
};
