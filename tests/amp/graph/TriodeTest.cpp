/*
 * Exercises a triode solver in a three-port wave circuit and the lookup tables that can stand in
 * for its iterative solve. Incident waves go in, process_ascending_wave finds the plate current
 * and the voltages, and the reflected waves come out; the results are held against the tube
 * equation or against a second solver. Table files are written from a callback over a grid, loaded
 * as regions, damaged on purpose, and produced or reused by a background cache. Ports run grid,
 * cathode, plate, while table lookups take cathode, plate, grid, so argument order needs care
 * throughout. Solver state carries over from one solve to the next, which is why many tests start
 * with a new stage.
 */
#include "amp/graph/TriodeTableCache.h"
#include "amp/graph/TriodeTableFile.h"
#include "amp/graph/interpolator3d_node.h"
#include "amp/graph/triode_cc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The solver under test and residual() must use the same parameter set, or a correct root
    // would look wrong.
    const params_TriodeK_struct* model() { return &params_triodek_model::array_params_triodek_struct[1]; }

    // One triode with its solver and three ports. Members are initialised in declaration order, so
    // circuit stands before solver, which receives it, and solver and ports stand before the
    // triode that is built from them. Without a table the solver works on the equations directly.
    struct Stage
    {
        explicit Stage (interpolator3d_node* table = nullptr) : solver (model(), table, circuit, "stage")
        {
            // These port resistances repeat the values in circuit, in the same order: grid,
            // cathode, plate. Change both together. They are set before the triode is created.
            grid.R = 1.0;
            cathode.R = 105.0;
            plate.R = 10000.0;
            triode = std::make_unique<triode_cc> (solver, ports, "triode");
        }

        std::vector<double> circuit { 1.0, 105.0, 10000.0 };
        triodecc_ip_solver solver;
        WDF grid, cathode, plate;
        std::vector<WDF*> ports { &grid, &cathode, &plate };
        std::unique_ptr<triode_cc> triode;
    };

    // The model's plate current at the solved voltages, added to ip: 0 at a root.
    double residual (const triodecc_ip_solver& s)
    {
        // This is the Koren triode equation. Its factor 1 + sgn(E1) is written as a plain 2, which
        // holds while Vpk, and with it E1, is positive. The solver counts plate current as
        // negative when the tube conducts, so adding the positive model current cancels at a root.
        const auto& m = *model();
        const double Vpk = s.vp - s.vk, Vgk = s.vg - s.vk;
        const double e = std::exp (m.kp * (1.0 / m.mu + Vgk / std::sqrt (Vpk * Vpk + m.kvb)));
        const double E1 = std::log (1.0 + e) * Vpk / m.kp;
        return s.ip + 2.0 * std::pow (E1, m.ex) / m.kg1;
    }

    // A linear field: trilinear interpolation reproduces it anywhere in a region.
    float linearField (double ag, double ak, double ap) { return (float) (0.5 * ak + 0.01 * ap + 2.0 * ag); }

    // A unique folder that is removed with its contents on destruction. The tests declare it
    // first, so it is destroyed last, after the caches and solvers that work with files in it.
    struct TempFolder
    {
        TempFolder() { dir.createDirectory(); }
        ~TempFolder() { dir.deleteRecursively(); }
        juce::File file (const char* name) const { return dir.getChildFile (name); }
        juce::File dir = juce::File::createTempFile ("triode");
    };

    // Each row holds start, end and step for ak, then ap, then ag. The first region has 5 x 6 x 61
    // points and the second 5 x 6 x 641, because the grid step drops from 0.1 to 0.01. They share
    // the edge at ag = -4.
    const std::vector<wdf_variables_ranges_of_triodecc> twoRegions = {
        { 1.0f, 2.0f, 0.25f, 100.0f, 110.0f, 2.0f, -10.0f, -4.0f, 0.1f },
        { 1.0f, 2.0f, 0.25f, 100.0f, 110.0f, 2.0f, -4.0f, 2.4f, 0.01f },
    };

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }
}

TEST (TriodeSolver, NewtonRootsAndFallbacks)
{
    Stage stage;
    struct Point { double ag, ak, ap; };
    for (const auto& p : { Point { -1.0, 1.8, 200.0 }, Point { 0.0, 2.0, 300.0 }, Point { -3.0, 2.5, 350.0 } })
    {
        stage.triode->incident = { p.ag, p.ak, p.ap };
        stage.triode->process_ascending_wave();
        // The limit scales with the current, since plate currents at these points differ widely in
        // size.
        EXPECT_LT (std::abs (residual (stage.solver)), 1e-5 * std::abs (stage.solver.ip)) << p.ag;
        EXPECT_LT (stage.solver.ip, 0.0);
        // A reflected wave is twice the port voltage minus the incident wave, so this ties the
        // solved plate voltage to the wave sent back.
        EXPECT_DOUBLE_EQ (stage.triode->reflected[2], 2.0 * stage.solver.vp - p.ap);
    }

    // Both solves failing: every wave goes back unchanged and ip is 0.
    stage.solver.maxIterations = 0;
    stage.triode->incident = { -0.5, 1.9, 210.0 };
    stage.triode->process_ascending_wave();
    EXPECT_EQ (stage.triode->reflected, stage.triode->incident);
    EXPECT_EQ (stage.solver.ip, 0.0);
}

// Each sample's solve starts from the plate current predicted from the last
// three samples; the root must be the one a start from the last sample's
// current finds (as every solve started before), however the waves move:
// smoothly as a guitar, in jumps a prediction overshoots, and
// into grid conduction.
TEST (TriodeSolver, PredictedStartsFindTheRootsOfTheLastSamplesStart)
{
    // ak stays at 1.9 in all drives, so just the grid and plate waves are functions of the sample
    // number. Plain function pointers are enough because the lambdas capture nothing.
    struct Drive
    {
        const char* name;
        double (*ag) (int n);
        double (*ap) (int n);
    };
    // In "jumps", n / 37 and n / 53 are integer divisions that make square waves. Their half
    // periods share no factor, so the four combinations of grid and plate level all occur within
    // the run.
    const Drive drives[] = {
        { "pluck", [] (int n) { return 3.0 * std::exp (-n / 6000.0) * std::sin (0.005 * n) + 0.4 * std::sin (0.031 * n); },
          [] (int n) { return 280.0 + 8.0 * std::sin (0.002 * n); } },
        { "jumps", [] (int n) { return (n / 37) % 2 == 0 ? -9.0 : 0.2; }, [] (int n) { return (n / 53) % 2 == 0 ? 220.0 : 380.0; } },
        { "grid conduction", [] (int n) { return 2.0 + 3.0 * std::sin (0.01 * n); }, [] (int) { return 300.0; } },
    };
    for (const auto& drive : drives)
    {
        Stage predicted, restarted;
        // Both solvers begin with the same made-up history of -1 mA, so a difference can come only
        // from how later starts are chosen.
        for (auto* s : { &predicted, &restarted })
            s->solver.ip = s->solver.previousIp = s->solver.earlierIp = -1e-3;
        double worst = 0.0, worstWave = 0.0;
        for (int n = 0; n < 20000; ++n)
        {
            // The start every solve took before: the last sample's current.
            restarted.solver.previousIp = restarted.solver.earlierIp = restarted.solver.ip;
            // Both stages get identical waves. Setting the restarted one's three currents equal
            // just before makes its history flat, and extrapolating a flat history gives the last
            // current again.
            for (auto* s : { &predicted, &restarted })
            {
                s->triode->incident = { drive.ag (n), 1.9, drive.ap (n) };
                s->triode->process_ascending_wave();
            }
            // Agreement alone would not show that the shared answer is right, so the predicted one
            // is first checked against the tube equation. A failed solve with ip 0 also stops
            // here, because nothing is strictly less than 0.
            ASSERT_LT (std::abs (residual (predicted.solver)), 1e-5 * std::abs (predicted.solver.ip)) << drive.name << " " << n;
            // Relative difference, so that small currents near cut-off are compared as strictly as
            // large ones.
            worst = std::max (worst, std::abs (predicted.solver.ip - restarted.solver.ip) / std::abs (restarted.solver.ip));
            for (size_t port = 0; port < 3; ++port)
                worstWave = std::max (worstWave, std::abs (predicted.triode->reflected[port] - restarted.triode->reflected[port]));
        }
        EXPECT_LT (worst, 1e-10) << drive.name;
        EXPECT_LT (worstWave, 1e-8) << drive.name;   // volts, in waves of hundreds
    }
}

TEST (TriodeSolver, OperatingPointDocuments)
{
    Stage stage;
    auto xml = juce::parseXML (R"(<triode ag="-1.5" ak="2" ap="250" bg="-1.25" bk="2.5" bp="150" Vg="99" Vk="7"/>)");
    stage.triode->set_xml_status (xml.get());
    // The a attributes become the incident waves and the b attributes the reflected ones, both in
    // port order.
    EXPECT_EQ (stage.triode->incident, (std::vector<double> { -1.5, 2.0, 250.0 }));
    EXPECT_EQ (stage.triode->reflected, (std::vector<double> { -1.25, 2.5, 150.0 }));
    EXPECT_EQ (stage.solver.operatingPointWaves, stage.triode->incident);
    // The plate voltage is the mean of its two waves, (150 + 250) / 2 = 200, and dividing by the
    // plate resistance of 10000 gives 0.02.
    EXPECT_DOUBLE_EQ (stage.solver.ip, (150.0 + 250.0) / 2.0 / 10000.0);

    ResVoltageSource source;
    auto leaf = juce::parseXML (R"(<leaf a="1.5" b="abc" Vs="400" c="3"/>)");
    source.set_xml_status (leaf.get());
    EXPECT_EQ (source.a, 1.5);
    EXPECT_EQ (source.b, 0.0);   // non-numeric reads as 0
    EXPECT_EQ (source.Vs, 400.0);
}

TEST (TriodeTables, RoundTripLookupAndRegionEdges)
{
    TempFolder temp;
    const auto path = temp.file ("t.dat").getFullPathName();
    ASSERT_TRUE (TriodeTableFile::write (path, twoRegions, linearField));
    EXPECT_EQ (juce::File (path).getSize(), TriodeTableFile::expectedSize (twoRegions));
    // Four bytes of file header, then for each region a 40 byte header and 4 bytes per value: 7364
    // bytes up to the second region and 84324 in all.
    EXPECT_EQ (juce::File (path).getSize(), 4 + 40 + 4 * 5 * 6 * 61 + 40 + 4 * 5 * 6 * 641);
    EXPECT_TRUE (TriodeTableFile::check (juce::File (path), twoRegions).isEmpty());
    // The table is the sole visible entry, so the writer has left no working file beside it.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);

    interpolator3d_node root;
    ASSERT_EQ (root.loadTable (path), 2);
    struct Probe { float ak, ap, ag; bool found; };
    // Region bounds are exclusive. ag = -4 ends the first region and starts the second, so neither
    // takes it, while -4.05 and -3.95 fall inside one each. The columns are ak, ap, ag.
    const Probe probes[] = {
        { 1.5f, 104.0f, -2.0f, true },   { 1.25f, 102.0f, 0.5f, true },  { 1.3f, 105.3f, -7.77f, true },
        { 1.5f, 104.0f, -4.0f, false },  { 1.5f, 104.0f, 2.4f, false },  { 2.0f, 104.0f, 0.0f, false },
        { 1.5f, 111.0f, 0.0f, false },   { 1.5f, 104.0f, -4.05f, true }, { 1.5f, 104.0f, -3.95f, true },
    };
    for (const auto& p : probes)
    {
        auto* region = root.find (p.ak, p.ap, p.ag);
        EXPECT_EQ (region != nullptr, p.found) << p.ak << " " << p.ap << " " << p.ag;
        if (region != nullptr)
        {
            // The field is linear, so interpolation adds no error of its own and the tolerance
            // covers float rounding. At 1.25, 102, 0.5 the value is 0.625 + 1.02 + 1 = 2.645.
            EXPECT_NEAR (region->interpolate (p.ak, p.ap, p.ag), linearField (p.ag, p.ak, p.ap), 1e-4);
        }
    }
    // Axis 2 is the grid. The steps differ between the regions, so they show which one was found.
    EXPECT_EQ (root.find (1.5f, 104.0f, -4.05f)->getStep (2), 0.1f);
    EXPECT_NEAR (root.find (1.5f, 104.0f, -3.95f)->getStep (2), 0.01f, 1e-7f);

    // A copy interpolates the same and leaves the source's cell cache alone.
    interpolator3d_node copy (root);
    auto* original = root.find (1.9f, 109.0f, -4.5f);
    // Read before the copy is used. The last probe in this region was at ag = -4.05, far from
    // -9.5, so a cache shared with the copy would show up as a changed index. The original itself
    // interpolates at -9.5 only after that comparison.
    const int cached = original->getCachedIndex (2);
    const double fromCopy = copy.find (1.9f, 109.0f, -9.5f)->interpolate (1.9, 109.0, -9.5);
    EXPECT_EQ (original->getCachedIndex (2), cached);
    EXPECT_EQ (fromCopy, original->interpolate (1.9, 109.0, -9.5));

    // Loading twice replaces the leaves.
    EXPECT_EQ (root.loadTable (path), 2);
    EXPECT_EQ (root.countRegions(), 2);
}

// Successive samples look in the region the last one found first: wherever
// the waves go (within a region, across the edge between two, onto an edge,
// out of the table and back), the answer is the tree's.
TEST (TriodeTables, TheRecentRegionAnswersAsTheTreeDoes)
{
    TempFolder temp;
    const auto path = temp.file ("t.dat").getFullPathName();
    ASSERT_TRUE (TriodeTableFile::write (path, twoRegions, linearField));
    interpolator3d_node root;
    ASSERT_EQ (root.loadTable (path), 2);

    struct Point { float ak, ap, ag; };
    std::vector<Point> walk;
    // Steps from -11 to 4 in 1501 points, entering and leaving both regions.
    for (int i = 0; i <= 1500; ++i)
        walk.push_back ({ 1.5f, 104.0f, -11.0f + 0.01f * (float) i });   // across -10, -4 and 2.4
    // Hops between an edge and a point just inside it, where a remembered region must not claim a
    // value that the tree rejects.
    for (float ag : { -4.0f, -3.99f, -4.0f, 2.4f, 2.39f, -10.0f, -9.99f })
        walk.push_back ({ 1.5f, 104.0f, ag });
    for (float ak : { 1.0f, 1.01f, 1.99f, 2.0f, 2.5f, 1.5f })
        walk.push_back ({ ak, 104.0f, 0.0f });
    for (float ap : { 99.0f, 100.0f, 100.5f, 109.9f, 110.0f, 104.0f })
        walk.push_back ({ 1.5f, ap, -5.0f });

    // The first lookup has no region to try, so find must accept null here.
    triodecc_d3_interpolator* recent = nullptr;
    int found = 0;
    for (const auto& p : walk)
    {
        auto* region = root.find (p.ak, p.ap, p.ag, recent);
        // Compares pointers: the hint may shorten the search but must not change which region is
        // returned.
        ASSERT_EQ (region, root.find (p.ak, p.ap, p.ag)) << p.ak << " " << p.ap << " " << p.ag;
        found += region != nullptr ? 1 : 0;
        // A miss keeps the last region found, so the hint can be out of date when the walk comes
        // back.
        recent = region != nullptr ? region : recent;
    }
    // Both outcomes have to occur, or the comparison above would have tested hits or misses alone.
    EXPECT_GT (found, 1000);
    EXPECT_LT (found, (int) walk.size());
}

TEST (TriodeTables, DamagedFilesLoadOnlyWhatIsWhole)
{
    TempFolder temp;
    const auto good = temp.file ("good.dat");
    ASSERT_TRUE (TriodeTableFile::write (good.getFullPathName(), twoRegions, linearField));
    const auto bytes = bytesOf (good);
    // Byte offset at which the second region's header begins, 7364.
    const size_t firstRegion = 4 + 40 + 4 * 5 * 6 * 61;

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> damage;
        int regionsLoaded;
    };
    // Copies bytes instead of storing through a cast pointer, which avoids alignment and aliasing
    // trouble.
    auto putInt = [] (juce::MemoryBlock& b, size_t at, int v) { std::memcpy ((char*) b.getData() + at, &v, 4); };
    auto putFloat = [] (juce::MemoryBlock& b, size_t at, float v) { std::memcpy ((char*) b.getData() + at, &v, 4); };
    // The first region's header starts at byte 4 with its marker, followed by the point counts
    // from byte 8 and the range limits from byte 20. Writing -20 as a limit at byte 40 reverses
    // the range, as it is below every start in the table. Regions are loaded in file order, so
    // damage in the second still leaves one usable region.
    const Case cases[] = {
        { "header only", [] (juce::MemoryBlock& b) { b.setSize (4); }, 0 },
        { "empty", [] (juce::MemoryBlock& b) { b.setSize (0); }, 0 },
        { "bad first marker", [] (juce::MemoryBlock& b) { ((char*) b.getData())[5] = 0x12; }, 0 },
        { "truncated last region", [&] (juce::MemoryBlock& b) { b.setSize (firstRegion + 40 + 100); }, 1 },
        { "torn inside the first region", [] (juce::MemoryBlock& b) { b.setSize (500); }, 0 },
        { "huge counts (foreign file)", [&] (juce::MemoryBlock& b) { putInt (b, 8, 0x7fffffff); }, 0 },
        { "too few points", [&] (juce::MemoryBlock& b) { putInt (b, 12, 1); }, 0 },
        { "NaN range", [&] (juce::MemoryBlock& b) { putFloat (b, 20, std::nanf ("")); }, 0 },
        { "reversed range", [&] (juce::MemoryBlock& b) { putFloat (b, 40, -20.0f); }, 0 },
        { "NaN values in the second region", [&] (juce::MemoryBlock& b) { putFloat (b, firstRegion + 40 + 8, std::nanf ("")); }, 1 },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so damage does not add up.
        auto damaged = bytes;
        c.damage (damaged);
        const auto file = temp.file ("damaged.dat");
        file.replaceWithData (damaged.getData(), damaged.getSize());
        interpolator3d_node root;
        EXPECT_EQ (root.loadTable (file.getFullPathName()), c.regionsLoaded) << c.name;
        // check judges the whole file: it reports a problem even where loadTable could still use
        // the first region.
        EXPECT_FALSE (TriodeTableFile::check (file, twoRegions).isEmpty()) << c.name;
    }

    interpolator3d_node root;
    EXPECT_EQ (root.loadTable (""), 0);
    EXPECT_EQ (root.loadTable (temp.dir.getFullPathName()), 0);   // a folder
    EXPECT_EQ (root.loadTable (temp.file ("none.dat").getFullPathName()), 0);
}

TEST (TriodeTables, CacheRebuildsUnusableFilesAndHandsTablesToTheStages)
{
    TempFolder temp;
    // A grid of 4 x 8 x 21 = 672 points, small enough to compute during the test.
    const TriodeTableSpec spec { "small.lktable.dat", { { 1.6f, 2.2f, 0.2f, 160.0f, 230.0f, 10.0f, -1.0f, 1.0f, 0.1f } } };
    const auto file = temp.file ("small.lktable.dat");
    file.replaceWithText ("not a table");   // a foreign file in its place

    interpolator3d_node none;
    Stage a, b;
    {
        // The cache gets pointers to the solvers, so the stages are declared outside this scope
        // and outlive it.
        TriodeTableCache cache (temp.dir, true);
        // The resistances must match the circuit inside Stage, since a table is valid just for the
        // circuit it was solved with.
        cache.start ({ { spec, model(), { 1.0, 105.0, 10000.0 }, { &a.solver, &b.solver } } });
        ASSERT_TRUE (cache.waitForAll (60000));
        EXPECT_EQ (cache.getStatus (0), "computed");
    }
    EXPECT_TRUE (TriodeTableFile::check (file, spec.regions).isEmpty());
    const auto written = bytesOf (file);

    // Until taken over, the stages solve directly; then they use their own copies.
    EXPECT_EQ (a.solver.getTable(), nullptr);
    // A finished table reaches a solver in two steps: the cache prepares it, and takeOverTable
    // puts it to use. The cache has already been destroyed here, so the tables must not depend on
    // it.
    a.solver.takeOverTable();
    b.solver.takeOverTable();
    ASSERT_NE (a.solver.getTable(), nullptr);
    EXPECT_NE (a.solver.getTable(), b.solver.getTable());
    // These waves lie strictly inside the grid and off its points, so the result is really
    // interpolated.
    a.triode->incident = { 0.05, 1.9, 195.0 };
    a.triode->process_ascending_wave();
    Stage direct;
    direct.triode->incident = a.triode->incident;
    direct.triode->process_ascending_wave();
    EXPECT_NEAR (a.solver.ip, direct.solver.ip, 2e-2 * std::abs (direct.solver.ip));   // a coarse test grid

    // A valid file is used as it is.
    Stage c;
    {
        TriodeTableCache cache (temp.dir, true);
        cache.start ({ { spec, model(), { 1.0, 105.0, 10000.0 }, { &c.solver } } });
        ASSERT_TRUE (cache.waitForAll (60000));
        EXPECT_EQ (cache.getStatus (0), "cached");
    }
    // Identical bytes show that the second cache did not write a different table over the first.
    EXPECT_EQ (bytesOf (file), written);
}

TEST (TriodeTables, GridCurrentOnTheTablePath)
{
    TempFolder temp;
    const std::vector<wdf_variables_ranges_of_triodecc> region { { 1.0f, 2.0f, 0.5f, 100.0f, 110.0f, 5.0f, -1.0f, 5.0f, 0.5f } };
    const auto path = temp.file ("g.dat").getFullPathName();
    const float S = -0.0005f;
    // With the same value at every grid point, interpolation returns S wherever the lookup lands,
    // so the expected voltages can be worked out exactly.
    ASSERT_TRUE (TriodeTableFile::write (path, region, [S] (double, double, double) { return S; }));
    interpolator3d_node root;
    ASSERT_EQ (root.loadTable (path), 1);
    Stage stage (&root);
    // ag is well above ak, which drives the grid into conduction, and all three values are
    // strictly inside the region.
    const double ag = 3.0, ak = 1.5, ap = 105.0;
    stage.triode->incident = { ag, ak, ap };
    stage.triode->process_ascending_wave();
    auto& s = stage.solver;
    EXPECT_NEAR (s.ip, S, 1e-9);
    // With the plate current known, the grid voltage follows from a linear formula in the solver's
    // precomputed coefficients.
    const double vg = (s.threshold + ak) * s.RgD + s.RgkPlusRkD * ag + s.minusRkRgD * S;
    EXPECT_NEAR (s.vg, vg, 1e-9);
    // The cathode carries the plate current -S plus the grid current (ag - vg) / 1.0, where 1.0 is
    // the grid port's resistance.
    EXPECT_NEAR (s.vk, ak + s.Rk * (-S - (vg - ag) / 1.0), 1e-9);
    // 105 + 10000 x -0.0005 = 100, apart from the rounding of S.
    EXPECT_NEAR (s.vp, ap + 10000.0 * S, 1e-6);
}

TEST (TriodeTables, TheSixStandardTablesSizes)
{
    const auto& tables = TriodeTableCache::standardTables();
    ASSERT_EQ (tables.size(), 6u);
    // Each inner triple gives the point counts for ak, ap and ag of one region, in file order.
    struct Expected { const char* name; std::vector<std::array<int, 3>> sizes; };
    const Expected expected[] = {
        { "dualRectifier.ch1.v1a.cln.lktable.dat", { { 16, 141, 101 } } },
        { "dualRectifier.ch1.v1a.psh.lktable.dat", { { 41, 551, 201 } } },
        { "dualRectifier.ch1.v2a.cln.lktable.dat", { { 21, 66, 351 } } },
        { "dualRectifier.ch1.v2a.psh.lktable.dat", { { 77, 116, 61 }, { 77, 116, 641 } } },
        { "dualRectifier.ch3.v1a.nonraw.lktable.dat", { { 31, 131, 201 } } },
        { "dualRectifier.ch3.v2a.lktable.dat", { { 156, 26, 41 }, { 156, 26, 401 }, { 156, 26, 55 } } },
    };
    long long points = 0;
    for (size_t t = 0; t < 6; ++t)
    {
        EXPECT_EQ (tables[t].fileName, expected[t].name);
        ASSERT_EQ (tables[t].regions.size(), expected[t].sizes.size());
        for (size_t r = 0; r < tables[t].regions.size(); ++r)
        {
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ (tables[t].regions[r].count (a), expected[t].sizes[r][(size_t) a]) << expected[t].name;
            points += (long long) tables[t].regions[r].count (0) * tables[t].regions[r].count (1) * tables[t].regions[r].count (2);
        }
    }
    EXPECT_EQ (points, 14357490);
    // 4 + 2 x 40 header bytes plus 4 x 77 x 116 x (61 + 641) bytes of values.
    EXPECT_EQ (TriodeTableFile::expectedSize (tables[3].regions), 25081140);
}

// An instance going away stops reading its tables at once, and a cancelled
// read is never taken for a damaged file (which would be deleted and computed
// again).
TEST (TriodeTables, ACancelledReadStopsAndLeavesTheFileAlone)
{
    TempFolder temp;
    const TriodeTableSpec spec { "small.lktable.dat", { { 1.6f, 2.2f, 0.2f, 160.0f, 230.0f, 10.0f, -1.0f, 1.0f, 0.1f } } };
    const auto file = temp.file ("small.lktable.dat");
    {
        Stage stage;
        TriodeTableCache cache (temp.dir, true);
        cache.start ({ { spec, model(), { 1.0, 105.0, 10000.0 }, { &stage.solver } } });
        ASSERT_TRUE (cache.waitForAll (60000));
    }
    const auto written = bytesOf (file);

    // The flag is set before the read begins, so not even the first region is loaded; once
    // cleared, the same file loads normally.
    std::atomic<bool> cancelled { true };
    interpolator3d_node root;
    EXPECT_EQ (root.loadTable (file.getFullPathName(), &cancelled), 0);
    cancelled = false;
    EXPECT_EQ (root.loadTable (file.getFullPathName(), &cancelled), 1);

    // Each cache is destroyed right after it starts, at a moment that varies with thread timing,
    // so repeated attempts can catch the read at different stages. The stage is declared first and
    // therefore outlives the cache.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        Stage stage;
        TriodeTableCache cache (temp.dir, true);
        cache.start ({ { spec, model(), { 1.0, 105.0, 10000.0 }, { &stage.solver } } });
    }
    // A deleted file would read as an empty block and fail this comparison.
    EXPECT_EQ (bytesOf (file), written);
}

TEST (TriodeTables, StoppedSweepsGoOnWhereTheyStoppedAndWriteTheSameTable)
{
    // The real solver, whose ip carries over from point to point: a resumed
    // sweep writes the same bytes only if it starts from the ip the stopped
    // one had reached. Two regions that split the grid axis, as the large
    // tables do.
    const std::vector<wdf_variables_ranges_of_triodecc> regions = {
        { 1.6f, 2.2f, 0.1f, 160.0f, 230.0f, 5.0f, -1.0f, 0.0f, 0.02f },
        { 1.6f, 2.2f, 0.1f, 160.0f, 230.0f, 5.0f, 0.0f, 1.0f, 0.01f },
    };
    // 7 x 15 x 51 = 5355 points in the first region and 7 x 15 x 101 = 10605 in the second, 15960
    // together.
    int points = 0;
    for (const auto& r : regions)
        points += r.count (0) * r.count (1) * r.count (2);

    TempFolder temp;
    // Made in one uninterrupted run by a new solver, this is what the pieced-together tables must
    // equal byte for byte.
    const auto reference = temp.file ("reference.dat");
    {
        Stage stage;
        ASSERT_TRUE (stage.solver.export_table (reference.getFullPathName(), regions));
    }

    // Each session is a new solver stopped after a budget of points, as an
    // instance closed early; the row in hand is finished first.
    struct Case { const char* name; int pointsPerSession; };
    // 8000 points carry the first session past the 5355 of the first region, and the remainder is
    // small enough for a second session to finish.
    const Case cases[] = {
        { "a row at a time", 1 },
        { "part of a slice", 700 },
        { "across a region's end", 8000 },
    };
    for (const auto& c : cases)
    {
        const auto dir = temp.dir.getChildFile (c.name);
        dir.createDirectory();
        const auto table = dir.getChildFile ("t.dat");
        int solved = 0, sessions = 0;
        auto result = TriodeTableFile::SweepResult::cancelled;
        // The bound on sessions ends the loop if a sweep stops making progress; the assertion
        // after it then fails.
        while (result == TriodeTableFile::SweepResult::cancelled && sessions <= points)
        {
            ++sessions;
            Stage stage;
            std::atomic<bool> stop { false };
            int budget = c.pointsPerSession;
            // The last argument lets the sweep carry the solver's ip across sessions. A new stage
            // has no memory of earlier points, so without it the iterations would start elsewhere
            // and the last bits could differ.
            result = TriodeTableFile::sweep (
                table.getFullPathName(), regions,
                [&] (double ag, double ak, double ap)
                {
                    ++solved;
                    // The point that uses up the budget is still solved and returned, and so are
                    // the others left in its row, which is why the budget may go below zero.
                    if (--budget <= 0)
                        stop = true;
                    return stage.solver.tableValue (ag, ak, ap);
                },
                &stop, &stage.solver.ip);
        }
        ASSERT_EQ (result, TriodeTableFile::SweepResult::complete) << c.name;
        EXPECT_GT (sessions, 1) << c.name;
        EXPECT_EQ (solved, points) << c.name << ": no point is solved twice";
        EXPECT_EQ (bytesOf (table), bytesOf (reference)) << c.name;
        // Hidden files count here too, so whatever kept the progress between sessions must be gone
        // once the table is complete.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << c.name << ": nothing left beside it";
    }
}

TEST (TriodeTables, OneWriterAtATimeAndAWaitingOneFindsTheTable)
{
    TempFolder temp;
    const auto path = temp.file ("t.dat").getFullPathName();
    int calls = 0;
    // Starts as complete, so the check for busy fails if the nested sweep never runs.
    auto whileWriting = TriodeTableFile::SweepResult::complete;
    ASSERT_TRUE (TriodeTableFile::write (path, twoRegions,
                                         [&] (double ag, double ak, double ap)
                                         {
                                             // Calls sweep for the same path from inside the first
                                             // point's callback, while the outer write is under
                                             // way. It has to return busy and not wait, because
                                             // the outer write cannot go on until this callback
                                             // returns. Counting before the test keeps the nested
                                             // call to one.
                                             if (calls++ == 0)
                                                 whileWriting = TriodeTableFile::sweep (path, twoRegions, linearField);
                                             return linearField (ag, ak, ap);
                                         }));
    EXPECT_EQ (whileWriting, TriodeTableFile::SweepResult::busy);

    // Once written, a writer that waited finds the table and solves nothing.
    int later = 0;
    // The callback would count any point it is asked for, so a count of 0 proves that the existing
    // table was accepted.
    EXPECT_EQ (TriodeTableFile::sweep (path, twoRegions, [&] (double, double, double) { ++later; return 0.0f; }),
               TriodeTableFile::SweepResult::complete);
    EXPECT_EQ (later, 0);
    EXPECT_TRUE (TriodeTableFile::check (juce::File (path), twoRegions).isEmpty());
}
