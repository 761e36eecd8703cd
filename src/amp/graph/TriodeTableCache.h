#pragma once

#include "amp/graph/interpolator3d_node.h"
#include "amp/graph/triodecc_ip_solver.h"
#include "shared/KVSystemFolders.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** A triode table file: its name in the cache folder and its regions. */
struct TriodeTableSpec
{
    juce::String fileName;
    std::vector<wdf_variables_ranges_of_triodecc> regions;
};

/** Makes the triode tables available without holding up the caller: each
    table is validated in the cache folder, computed and written (atomically)
    when missing or unusable, loaded, and handed to its stages' solvers, on a
    worker thread per table. Until a solver has its table it solves every
    sample directly. Computing that is stopped (the cache goes away, or a
    rebuild takes over) is kept and resumed by the next cache, in this
    process or a later one, so a table is complete after one computation's
    worth of work however short the sessions are. */
class TriodeTableCache
{
public:
    struct Job
    {
        TriodeTableSpec table;
        const params_TriodeK_struct* params;
        std::vector<double> circuit;                 // [Rg, Rk, Rp] of the stage
        std::vector<triodecc_ip_solver*> users;      // not owned; outlive the cache
    };

    /** The six tables of the double head's stages. */
    static const std::vector<TriodeTableSpec>& standardTables();

    /** The cache folder; created when missing (a file in its place is removed). */
    static juce::File prepareFolder();

    /** Without `compute`, a missing or unusable table is left out and its
        stages keep solving directly. */
    explicit TriodeTableCache (juce::File folder = prepareFolder(), bool compute = KVSystemFolders::mayComputeTables());
    /** Cancels unfinished work (computing or loading) and waits for the workers. */
    ~TriodeTableCache();

    /** Starts one worker per job. Call once. A job whose table is given in
        `loaded` (by job index; a previous cache's tables) hands copies of it
        to its stages at once and reads nothing. `heldTablesComplete` runs on
        the worker that finishes the last job when some table was held (see
        holdLaterTables), unless the cache is going away or being replaced. */
    void start (std::vector<Job> jobs, std::vector<std::unique_ptr<interpolator3d_node>> loaded = {},
                std::function<void()> heldTablesComplete = {});
    /** The stages have come to rest with the tables they were handed: the
        tables held so far go to them now, and those that arrive from now on
        are kept from them (a stage whose table takes over while it plays
        jumps to the table's resting point) until handTablesTo(). Returns
        how many jobs had finished. */
    int holdLaterTables();
    /** Gives copies of every table the jobs have to other stages (by job
        index): a set settled on them to take over from the playing one. */
    void handTablesTo (const std::vector<std::vector<triodecc_ip_solver*>>& users) const;
    /** Some table arrived after holdLaterTables() and was kept from its stages. */
    bool heldAnyTable() const { return heldAny.load(); }
    /** The cache goes away, or a cache for new stages takes over. */
    bool isStopping() const { return cancelComputing.load(); }
    /** Lets every job finish reading (a table being computed is left for the
        next cache, which goes on from where it stopped) and gives up the tables they
        loaded, by job index (null where a job has none), for a cache made
        for new stages. */
    std::vector<std::unique_ptr<interpolator3d_node>> finishAndTakeTables();
    /** Waits (bounded) until every job has finished; true when all did. */
    bool waitForAll (int timeoutMs) const;
    /** Waits (bounded) until every job has either finished or begun to
        compute its table (minutes of work, not worth waiting for): the
        tables in the folder have been read and handed to their stages.
        True when every job got that far. */
    bool waitForReads (int timeoutMs) const;
    int numFinished() const { return finished.load(); }
    /** "pending" until the job has finished; then "cached", "computed",
        "missing" (not computed) or a
        reason the table is unavailable. Any thread. */
    juce::String getStatus (int job) const;

private:
    void run (size_t index);
    /** Hands job index's table to its stages and finishes the job. */
    void publish (size_t index, const juce::String& status);
    /** Records the job's status and marks it finished. */
    void finish (size_t index, const juce::String& status);
    /** Waits (bounded) until `count` reaches the number of jobs. */
    bool waitUntilAllCounted (const std::atomic<int>& count, int timeoutMs) const;
    /** Computes and writes the job's table (going on from where an earlier
        sweep stopped, or waiting for another writer); empty when the table is
        in place, else why not. */
    juce::String computeTable (const Job& job, const juce::File& file);

    static constexpr int busyRetryMs = 200;

    juce::File folder;
    bool compute;
    std::vector<Job> jobs;
    std::vector<juce::String> statuses;                       // written by each job's worker
    std::vector<std::unique_ptr<interpolator3d_node>> tables; // likewise: the table a job loaded
    std::vector<std::unique_ptr<std::atomic<bool>>> done;     // then published here
    std::vector<std::thread> workers;
    std::atomic<bool> cancel { false };             // all work: the cache goes away
    std::atomic<bool> cancelComputing { false };    // computing only: a cache for new stages takes over
    std::atomic<int> finished { 0 };
    std::atomic<int> readsOver { 0 };   // jobs finished, or computing after finding no usable table
    mutable std::mutex publishLock;     // a job's handing over against holding and handing elsewhere
    bool holding = false;               // under publishLock
    std::vector<bool> held;             // likewise: the job's table was kept from its stages
    std::atomic<bool> heldAny { false };
    std::function<void()> whenHeldComplete;
};
