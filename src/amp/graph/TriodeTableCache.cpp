/*
 * Starts a worker thread for each table not supplied up front; the worker reads its file, computes
 * it if need be and allowed, and hands copies to the solvers that use it. A table goes into its
 * job's slot first, is then published, and only then is the job marked finished. One mutex sets
 * handing over against holding back, so a table is either handed over before a hold begins or
 * marked as held. The two stop flags differ in reach: one halts reading as well, the other
 * computing only.
 */
#include "amp/graph/TriodeTableCache.h"
#include "amp/graph/TriodeTableFile.h"
#include "amp/graph/interpolator3d_node.h"

const std::vector<TriodeTableSpec>& TriodeTableCache::standardTables()
{
    // Where a table has several regions, the first two axes repeat and the third is split into
    // adjoining stretches, such as -22 to -2 in steps of 0.5, then -2 to 2 in steps of 0.01.
    // Changing a range or a count here makes TriodeTableFile::check() refuse the existing file.
    static const std::vector<TriodeTableSpec> tables = {
        { "dualRectifier.ch1.v1a.cln.lktable.dat", { { 1.6f, 2.2f, 0.04f, 160.0f, 230.0f, 0.5f, -1.0f, 1.0f, 0.02f } } },
        { "dualRectifier.ch1.v1a.psh.lktable.dat", { { 1.7f, 2.1f, 0.01f, 170.0f, 225.0f, 0.1f, -1.0f, 1.0f, 0.01f } } },
        { "dualRectifier.ch1.v2a.cln.lktable.dat", { { 2.4f, 2.6f, 0.01f, 330.0f, 395.0f, 1.0f, -4.5f, 2.5f, 0.02f } } },
        { "dualRectifier.ch1.v2a.psh.lktable.dat", { { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -10.0f, -4.0f, 0.1f },
                                                     { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -4.0f, 2.4f, 0.01f } } },
        { "dualRectifier.ch3.v1a.nonraw.lktable.dat", { { 1.5f, 2.1f, 0.02f, 210.0f, 275.0f, 0.5f, -1.0f, 1.0f, 0.01f } } },
        { "dualRectifier.ch3.v2a.lktable.dat", { { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -22.0f, -2.0f, 0.5f },
                                                 { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -2.0f, 2.0f, 0.01f },
                                                 { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, 2.0f, 4.7f, 0.05f } } },
    };
    return tables;
}

juce::File TriodeTableCache::prepareFolder()
{
    const juce::File dir (KVSystemFolders::getCacheFolder());
    if (dir.existsAsFile())
        dir.deleteFile();
    dir.createDirectory();
    return dir;
}

TriodeTableCache::TriodeTableCache (juce::File f, bool computeMissing) : folder (std::move (f)), compute (computeMissing) {}

TriodeTableCache::~TriodeTableCache()
{
    cancel = true;
    cancelComputing = true;
    // Workers use this object's members, so they must end before it does; those already joined by
    // finishAndTakeTables() are no longer joinable and are passed over.
    for (auto& w : workers)
        if (w.joinable())
            w.join();
}

void TriodeTableCache::start (std::vector<Job> newJobs, std::vector<std::unique_ptr<interpolator3d_node>> loaded,
                              std::function<void()> heldTablesComplete)
{
    jobs = std::move (newJobs);
    whenHeldComplete = std::move (heldTablesComplete);
    // Everything the workers index is sized before the first one starts: each fills its own slot
    // in tables without a lock, which a later resize would break.
    statuses.assign (jobs.size(), "pending");
    tables.resize (jobs.size());
    held.assign (jobs.size(), false);
    for (size_t i = 0; i < jobs.size(); ++i)
        done.push_back (std::make_unique<std::atomic<bool>> (false));
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        if (i < loaded.size() && loaded[i] != nullptr)
        {
            tables[i] = std::move (loaded[i]);
            publish (i, "cached");
            ++readsOver;
            continue;
        }
        workers.emplace_back ([this, i] { run (i); });
    }
}

std::vector<std::unique_ptr<interpolator3d_node>> TriodeTableCache::finishAndTakeTables()
{
    // Only computing is stopped, so a file being read still ends up in the result. Once joined,
    // the workers no longer touch the tables, which can then be moved out. That empties the
    // vector, so holdLaterTables() and handTablesTo() must not follow.
    cancelComputing = true;
    for (auto& w : workers)
        if (w.joinable())
            w.join();
    return std::move (tables);
}

// Needs tables[index] filled in, as each solver gets its own copy of it. The lock ends before
// finish(), which takes the same non-recursive mutex.
void TriodeTableCache::publish (size_t index, const juce::String& status)
{
    {
        std::lock_guard<std::mutex> lock (publishLock);
        if (holding)
        {
            held[index] = true;
            heldAny = true;
        }
        else
            for (auto* user : jobs[index].users)
                user->publishTable (std::make_unique<interpolator3d_node> (*tables[index]));
    }
    finish (index, status);
}

void TriodeTableCache::finish (size_t index, const juce::String& status)
{
    int count = 0;
    {
        std::lock_guard<std::mutex> lock (publishLock);
        // The status goes in before the flag is stored, because getStatus() reads it without the
        // lock once it sees the flag.
        statuses[index] = status;
        done[index]->store (true);
        count = ++finished;
    }
    // Called outside the lock, so the callback may itself call handTablesTo(). Only one caller can
    // draw the full count, so this runs at most once, even when that last job ended without a
    // table.
    if (count == (int) jobs.size() && heldAny.load() && ! cancelComputing.load() && whenHeldComplete)
        whenHeldComplete();
}

int TriodeTableCache::holdLaterTables()
{
    std::lock_guard<std::mutex> lock (publishLock);
    for (size_t i = 0; i < jobs.size(); ++i)
        if (held[i])
        {
            // Clearing the mark keeps a second call from handing the same table over again.
            held[i] = false;
            for (auto* user : jobs[i].users)
                user->publishTable (std::make_unique<interpolator3d_node> (*tables[i]));
        }
    holding = true;
    return finished.load();
}

void TriodeTableCache::handTablesTo (const std::vector<std::vector<triodecc_ip_solver*>>& users) const
{
    std::lock_guard<std::mutex> lock (publishLock);
    for (size_t i = 0; i < jobs.size() && i < users.size(); ++i)
        if (done[i]->load() && tables[i] != nullptr)
            for (auto* user : users[i])
                user->publishTable (std::make_unique<interpolator3d_node> (*tables[i]));
}

bool TriodeTableCache::waitForAll (int timeoutMs) const
{
    return waitUntilAllCounted (finished, timeoutMs);
}

bool TriodeTableCache::waitForReads (int timeoutMs) const
{
    return waitUntilAllCounted (readsOver, timeoutMs);
}

bool TriodeTableCache::waitUntilAllCounted (const std::atomic<int>& count, int timeoutMs) const
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (count.load() < (int) jobs.size())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

juce::String TriodeTableCache::getStatus (int job) const
{
    return done[(size_t) job]->load() ? statuses[(size_t) job] : juce::String ("pending");
}

void TriodeTableCache::run (size_t index)
{
    auto& job = jobs[index];
    const auto file = folder.getChildFile (job.table.fileName);
    const auto regions = (int) job.table.regions.size();
    // The headers are checked here; the values once, by the loading below,
    // which reads every one of them anyway (a table is tens of megabytes).
    auto problem = TriodeTableFile::check (file, job.table.regions, false);
    interpolator3d_node root;
    if (problem.isEmpty() && root.loadTable (file.getFullPathName(), &cancel) != regions)
        problem = "unreadable values";
    // Tested before the problem text, so that a load cut short by the destructor is not taken for
    // a damaged table and computed again.
    if (cancel.load())
        finish (index, "cancelled");
    else if (problem.isEmpty())
    {
        tables[index] = std::make_unique<interpolator3d_node> (root);
        publish (index, "cached");
    }
    else if (! compute)
        finish (index, "missing");
    // Counted after publish(), so the cached tables have been dealt with by the time
    // waitForReads() returns true. A job about to compute counts here too.
    ++readsOver;
    if (done[index]->load())
        return;

    // Missing, torn, foreign or damaged: compute it again with a solver of our own.
    const auto computed = computeTable (job, file);
    if (computed.isNotEmpty())
        return finish (index, computed);
    // A fresh node, so that nothing left by the failed load can mix with the new table.
    root = interpolator3d_node();
    if (root.loadTable (file.getFullPathName()) != regions)
        return finish (index, "unreadable " + file.getFullPathName());
    tables[index] = std::make_unique<interpolator3d_node> (root);
    publish (index, "computed");
}

juce::String TriodeTableCache::computeTable (const Job& job, const juce::File& file)
{
    using TriodeTableFile::SweepResult;
    std::vector<double> circuit (job.circuit);
    triodecc_ip_solver solver (job.params, nullptr, circuit, job.table.fileName);
    const auto point = [&solver] (double ag, double ak, double ap) { return solver.tableValue (ag, ak, ap); };
    for (;;)
    {
        // A stopped sweep keeps its work, and the next one (in this session
        // or a later one) goes on from there with the solver state it had.
        switch (TriodeTableFile::sweep (file.getFullPathName(), job.table.regions, point, &cancelComputing, &solver.ip))
        {
            case SweepResult::complete: return {};
            case SweepResult::cancelled: return "cancelled";
            case SweepResult::failed: return "cannot write " + file.getFullPathName();
            // Leaves only the switch. After twenty 10 ms naps (200 / 10) the sweep is tried again,
            // and it returns complete if the other writer has put the table in place.
            case SweepResult::busy: break;
        }
        // Another instance is computing it: wait for its table.
        for (int waited = 0; waited < busyRetryMs; waited += 10)
        {
            if (cancelComputing.load())
                return "cancelled";
            juce::Thread::sleep (10);
        }
    }
}
