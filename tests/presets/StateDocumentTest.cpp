/*
 * Checks how the state of an instance is written to one XML document and applied to another
 * instance, with FakeParameters on both sides. makeSource fills the writing side, create turns it
 * into a document, and apply resets the controls, reads the elements and finishes the target.
 * Other tests feed hand-written XML to apply or call the matching and clamping functions of
 * KVStateDocument directly, which pins down how names, indices and paths are accepted or refused.
 */
#include "FakeParameters.h"
#include "PresetTestUtils.h"

using namespace presettest;

// Pattern slots differ in name, bpm and notes, so swapped slots show up. A change here also
// changes golden.kgrtstate and the exact values other tests expect.
static FakeParameters makeSource()
{
    FakeParameters s;
    s.presetName = "Clean Strum";
    s.articulation = 88;
    s.position = 5;
    s.bank.folder = "/chords";
    s.bank.name = "Bank";
    s.bank.author = "A";
    for (int i = 0; i < 8; ++i)
    {
        auto& p = s.patterns[(size_t) i];
        p.folder = "/patterns";
        p.name = "P" + juce::String (i + 1);
        p.timeSignature = 2;
        p.quantize = 2;
        p.bpm = 100 + i;
        p.notes = { { 72, 100, i, i + 1 } };
    }
    s.riff.folder = "/riffs";
    s.riff.name = "Riff";
    s.controls[0] = 5;
    // A control holds the index of its parameter, or -1 for none. 400 lies above the learnable
    // limit of 325, so it is written but reads back as -1.
    s.controls[7] = 400;
    s.values[299] = 1.0f;
    s.values[206] = 3.0f;
    s.values[1] = 0.00001f;
    s.values[2] = 1234567.0f;
    s.values[3] = -3.0f;
    s.values[4] = 0.123456789f;
    s.tunePath = "/tune/x.KGRTFg";
    s.presetDirectory = "/presets";
    return s;
}

TEST (StateDocument, WritesEveryPartInOrder)
{
    auto source = makeSource();
    auto doc = KVStateDocument::create (source);
    ASSERT_EQ (doc->getTagName(), "KTG_STATE");
    EXPECT_EQ (doc->getAttributeName (0), "Name");
    EXPECT_EQ (doc->getAttributeName (1), "Ver");
    EXPECT_EQ (doc->getStringAttribute ("Ver"), "3.5.0");

    // Repeated tags are collected once, except Pattern, so the joined text shows both the order of
    // the parts and the eight pattern elements.
    juce::StringArray tags;
    for (auto* child : doc->getChildIterator())
        if (! tags.contains (child->getTagName()) || child->getTagName() == "Pattern")
            tags.add (child->getTagName());
    EXPECT_EQ (tags.joinIntoString (","),
               "Articulation,Position,Chord-Path,Chords,Pattern-Path,Pattern,Pattern,Pattern,Pattern,Pattern,Pattern,Pattern,Pattern,"
               "Riff-Path,Riff,Tab-Path,Layer,Control,Parameter,DBName,Tune-Path,PresetDirectory");

    EXPECT_EQ (doc->getChildByName ("Articulation")->getStringAttribute ("Value"), "PM");
    auto* chords = doc->getChildByName ("Chords");
    EXPECT_EQ (chords->getAttributeName (3), "Path");
    EXPECT_EQ (chords->getAttributeName (4), "Name");
    auto* pattern = doc->getChildByName ("Pattern");
    EXPECT_EQ (pattern->getAttributeName (5), "ID");
    EXPECT_EQ (pattern->getStringAttribute ("ID"), "1");
    EXPECT_EQ (doc->getChildByName ("Riff")->getAttributeName (10), "Path");

    int parameters = 0, controls = 0;
    for (auto* child : doc->getChildIterator())
    {
        if (child->getTagName() == "Parameter")
        {
            EXPECT_EQ (child->getStringAttribute ("Index"), juce::String (parameters));
            ++parameters;
        }
        controls += child->getTagName() == "Control" ? 1 : 0;
    }
    EXPECT_EQ (parameters, 468);
    EXPECT_EQ (controls, 2);
}

TEST (StateDocument, WritesTheGoldenDocument)
{
    auto source = makeSource();
    expectGolden (*KVStateDocument::create (source), "golden.kgrtstate");
}

TEST (StateDocument, NumberTextsInTheGeneralFormat)
{
    // The format keeps six significant digits and switches to an exponent for very small or large
    // values: 0.0001 stays plain, 0.00001 becomes 1e-05, and 1234567 is rounded to 1.23457e+06.
    const struct { double value; const char* text; } cases[] = {
        { 0.5, "0.5" }, { 120.0, "120" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" }, { 1234567.0, "1.23457e+06" }, { -3.0, "-3" }, { 0.0, "0" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVParameterAccess::formatGeneral (c.value), c.text);

    auto source = makeSource();
    auto doc = KVStateDocument::create (source);
    juce::StringArray valueOf;
    for (auto* child : doc->getChildWithTagNameIterator ("Parameter"))
        valueOf.add (child->getStringAttribute ("Value"));
    // Parameter 206 is a choice written by name, so its value 3 appears as Lead 800.
    EXPECT_EQ (valueOf[206], "Lead 800");
    EXPECT_EQ (valueOf[1], "1e-05");
    EXPECT_EQ (valueOf[2], "1.23457e+06");
    EXPECT_EQ (valueOf[3], "-3");
}

TEST (StateDocument, RoundTripRestoresTheInstance)
{
    auto source = makeSource();
    auto text = toText (*KVStateDocument::create (source));

    FakeParameters target;
    KVStateDocument::apply (*parse (text), target);
    EXPECT_EQ (target.presetName, "Clean Strum");
    EXPECT_EQ (target.articulation, 88);
    EXPECT_EQ (target.position, 5);
    for (int id = 0; id < FakeParameters::count; ++id)
    {
        if (id == 61 || id == 62)
            continue;  // names equal ignoring case: the later element lands on 61
        // The expected value takes the same trip through text, because digits are lost there:
        // 1234567 is written as 1.23457e+06 and returns as 1234570.
        const float expected = (float) KVUserFileXml::parseDouble (KVParameterAccess::formatGeneral (source.values[(size_t) id]));
        EXPECT_FLOAT_EQ (target.values[(size_t) id], id == 206 ? 3.0f : expected) << id;
    }
    EXPECT_NEAR (target.values[4], 0.123457f, 1e-7) << "six significant digits";
    // Folders are not compared, since apply takes over only paths that exist and the result for
    // /patterns would depend on the machine.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (target.patterns[(size_t) i].notes, source.patterns[(size_t) i].notes);
        EXPECT_EQ (target.patterns[(size_t) i].name, source.patterns[(size_t) i].name);
    }
    EXPECT_EQ (target.controls[0], 5);
    EXPECT_EQ (target.controls[7], -1) << "parameters above 325 cannot be learned";
    EXPECT_EQ (target.finishedWith, "KGRTFg");
    EXPECT_EQ (target.finishedTune, "/tune/x.KGRTFg");
    EXPECT_EQ (target.values[406], source.values[406]) << "the parameter wins over the last pattern slot";
}

TEST (StateDocument, EmptyRootResetsControlsAndFinishes)
{
    FakeParameters target;
    // Assigned beforehand to make the reset visible: apply clears controls even when the document
    // has no Control element.
    target.controls[3] = 9;
    const auto before = target.values;
    KVStateDocument::apply (*parse ("<KTG_STATE/>"), target);
    EXPECT_EQ (target.controls[3], -1);
    EXPECT_EQ (target.finishCount, 1);
    EXPECT_FALSE (target.finishedHadDatabase);
    EXPECT_EQ (target.values, before) << "parameters the document does not name keep their values";
    EXPECT_EQ (target.presetName, "");
}

TEST (StateDocument, MatchingRules)
{
    FakeParameters target;
    // Tags and parameter names match in any case, but the parameter named by a Control must match
    // exactly: p5 leaves control 2 unassigned, while P5 assigns control 3.
    KVStateDocument::apply (*parse (
        "<ktg_state Ver=\"1.0\">"
        "<parameter Name=\"amp-type-index\" Value=\"mesa double\"/>"
        "<Parameter Name=\"Sound Mode\" Value=\"di\"/>"
        "<Parameter Name=\"unknown\" Value=\"1\"/>"
        "<Parameter Name=\"P5\" Value=\"abc\"/>"
        "<Parameter Name=\"P6\" Value=\"1e-05\"/>"
        "<Parameter Name=\"P7\" Value=\"nan\"/>"
        "<Articulation Value=\"pm\"/>"
        "<Control ID=\"2\" Parameter=\"p5\"/><Control ID=\"3\" Parameter=\"P5\"/>"
        "<Pattern Category=\"Pop\"/>"
        "</ktg_state>"), target);
    EXPECT_EQ (target.values[206], 5.0f);
    EXPECT_EQ (target.values[299], 0.0f);
    EXPECT_EQ (target.values[5], 0.0f);
    EXPECT_FLOAT_EQ (target.values[6], 0.00001f);
    EXPECT_EQ (target.values[7], 0.0f) << "a value that is not a finite number reads as 0";
    // 88 is the articulation written as PM; the text pm does not select it, and the target ends at
    // 86.
    EXPECT_EQ (target.articulation, 86) << "articulation names match exactly";
    EXPECT_EQ (target.controls[1], -1);
    EXPECT_EQ (target.controls[2], 5);
    EXPECT_EQ (target.patterns[0].category, 1) << "a pattern without ID goes to slot 0";

    // An exact name or a number inside the list selects the entry. With two modes, "1" gives 1,
    // while "7" and "-1" fall back to 0. readChoiceIgnoringCase differs: it does not take "3" as
    // an index.
    const struct { const char* text; int expected; } soundModes[] = { { "DI", 1 }, { "di", 0 }, { "1", 1 }, { "7", 0 }, { "-1", 0 }, { "Stereo", 0 } };
    for (const auto& c : soundModes)
        EXPECT_EQ (KVStateDocument::readSoundMode ({ "Stereo", "DI" }, c.text), c.expected) << c.text;
    EXPECT_EQ (KVStateDocument::readChoiceIgnoringCase (target.heads, "3"), 0);
}

TEST (StateDocument, PositionClamp)
{
    // The upper limit is 10, or 18 with logic on, and the capo is the lower limit and wins over
    // it. With logic off, 12 is cut to 10 and then raised to capo 14.
    const struct { int value, capo; bool logic; int expected; } cases[] = {
        { 2, 5, true, 5 }, { 15, 0, false, 10 }, { 15, 0, true, 15 }, { 19, 0, true, 18 }, { 12, 14, false, 14 }
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVStateDocument::clampPosition (c.value, c.capo, c.logic), c.expected);
}

TEST (StateDocument, OutsideIndicesAndPathsAreRefused)
{
    // Must exist on disk, because apply takes over only existing paths.
    const auto folder = freshFolder ("state");
    FakeParameters target;
    target.folders[0] = "/old";
    // The last slot is where ID 9 would land if it were clamped instead of refused.
    target.patterns[7].author = "untouched";
    KVStateDocument::apply (*parse (
        "<KTG_STATE>"
        "<Pattern ID=\"9\" Author=\"x\"/><Pattern ID=\"0\" Author=\"x\"/><Pattern ID=\"-5\" Author=\"x\"/>"
        "<Layer ID=\"3\" Value=\"7\"/><Layer ID=\"0\" Value=\"7\"/><Layer ID=\"2\" Value=\"7\"/>"
        "<Control ID=\"133\" Parameter=\"P1\"/><Control ID=\"0\" Parameter=\"P1\"/>"
        "<Chord-Path Value=\"/does/not/exist\"/><Pattern-Path Value=\"" + folder.getFullPathName() + "\"/>"
        "<Riff-Path Value=\"relative/path\"/>"
        "<Riff Path=\"/does/not/exist\" Name=\"Named\"/>"
        "<Chords Name=\"../../etc/evil\"/><Pattern ID=\"2\" Name=\"a/b\"/>"
        "<Tab-Path Value=\"/no/tab.gpx\"/>"
        "</KTG_STATE>"), target);
    EXPECT_EQ (target.patterns[7].author, "untouched");
    // Layer IDs are one-based: ID 2 sets the second entry, while 0 and 3 are dropped.
    EXPECT_EQ (target.layers, (std::vector<int> { 3, 7 }));
    // Control IDs run from 1 to 132, so 132 entries still at -1 show that 133 and 0 assigned
    // nothing.
    EXPECT_EQ (std::count (target.controls.begin(), target.controls.end(), -1), 132);
    EXPECT_EQ (target.folders[0], "/old");
    EXPECT_EQ (target.folders[1], folder.getFullPathName());
    EXPECT_EQ (target.folders[2], "");
    EXPECT_EQ (target.riff.folder, "") << "a path that does not exist is not taken over";
    EXPECT_EQ (target.riff.name, "Named") << "the name that goes with it is";
    EXPECT_EQ (target.tabPath, "");
    EXPECT_EQ (target.bank.name, "") << "a name that could address another folder is refused";
    EXPECT_EQ (target.patterns[1].name, "");
}
