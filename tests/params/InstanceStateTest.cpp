// The instance-state document applied to and written from the real parameter
// list: value texts of choices, the hand position against the instance's own
// capo, the user's chord fingerings and the paths a state carries.

#include "params/LocalParameters.h"
#include "presets/KVFxPresetFile.h"
#include "plugin/LocalAppInfo.h"
#include "engine/KVInstrument.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
// Returns null if the text is not well-formed XML. Callers pass .get() of the returned pointer
// straight to loadState(), which works because the temporary lives until the end of that
// statement.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return juce::parseXML (text);
}

/** The "Value" text the list writes for parameter name. */
juce::String writtenValue (KNGParameterList& list, const juce::String& name)
{
    // Saves a whole state and looks the parameter up in it, so the answer is what a real document
    // would hold. "<missing>" keeps an absent parameter apart from one with an empty value.
    auto state = list.saveState();
    for (auto* child : state->getChildWithTagNameIterator ("Parameter"))
        if (child->getStringAttribute ("Name") == name)
            return child->getStringAttribute ("Value");
    return "<missing>";
}

// Name and value go in unescaped, so they must not contain quotes, ampersands or angle brackets.
juce::String parameterElement (const juce::String& name, const juce::String& value)
{
    return "<Parameter Name=\"" + name + "\" Value=\"" + value + "\"/>";
}
} // namespace

TEST (InstanceState, ChoicesAreWrittenAndReadAsTheirNames)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();

    struct Case { const char* name; int id; const char* text; float expected; };
    // Two ways of reading. Amplifier and cabinet names match in either letter case, and unknown
    // text, numbers included, gives 0. Sound Mode wants its exact name or a whole number that is
    // one of its choices: "1.9" reads as 1, while "7" and "-1" fall back to 0.
    const Case cases[] = {
        { "AMP-Type-Index", 206, "lead 800", 3.0f },
        { "AMP-Type-Index", 206, "MESA DOUBLE", 5.0f },
        { "AMP-Type-Index", 206, "3", 0.0f },              // a choice is read as a name only
        { "AMP-Type-Index", 206, "Plexi", 0.0f },
        { "AMP-Cabinet Type Index", 283, "4X12-60B", 4.0f },
        { "AMP-Cabinet Mic1 Index", 281, "Dyn57", 0.0f },
        { "AMP-Cabinet Mic2 Index", 282, "rib160", 7.0f },
        { "AMP-Triple-PreODType", 442, "bossHm2", 3.0f },
        { "Sound Mode", 299, "DI", 1.0f },
        { "Sound Mode", 299, "di", 0.0f },                 // names match exactly
        { "Sound Mode", 299, "1", 1.0f },
        { "Sound Mode", 299, "7", 0.0f },
        { "Sound Mode", 299, "-1", 0.0f },
        { "Sound Mode", 299, "1.9", 1.0f },                // its leading whole number
    };
    for (const auto& c : cases)
    {
        // Starting values for the load to replace: 2 is expected in no row, and Sound Mode then
        // starts from 1, so the rows that fall back to 0 must really write it.
        list.setParameter (c.id, 2.0f);
        list.setParameter (299, 1.0f);
        ASSERT_TRUE (list.loadState (parse ("<KTG_STATE>" + parameterElement (c.name, c.text) + "</KTG_STATE>").get()));
        EXPECT_FLOAT_EQ (list.getParameter (c.id), c.expected) << c.name << " = " << c.text;
    }

    // Written back as names.
    const struct { int id; float value; const char* name; const char* text; } written[] = {
        { 206, 3.0f, "AMP-Type-Index", "Lead 800" },
        { 283, 4.0f, "AMP-Cabinet Type Index", "4x12-60B" },
        { 281, 0.0f, "AMP-Cabinet Mic1 Index", "Dyn57" },
        { 442, 3.0f, "AMP-Triple-PreODType", "bossHm2" },
        { 299, 0.0f, "Sound Mode", "Stereo" },
        { 413, 432.0f, "Master Tune", "432" },
    };
    // The last row is a plain number, written without decimals.
    for (const auto& w : written)
    {
        list.setParameter (w.id, w.value);
        EXPECT_EQ (writtenValue (list, w.name), w.text) << w.name;
    }

    // An amplifier preset writes them as names too, and reads them back.
    list.setParameter (206, 4.0f);
    list.setParameter (283, 5.0f);
    auto preset = KVFxPresetFile::createAmpPreset (list.getStateAccess(), "me", "Rock");
    const auto file = TestFolders::getRoot().getChildFile ("amp.xml");
    ASSERT_TRUE (preset->writeTo (file));
    // The choice has to stand in the file as its name; a bare index would not be read back, as the
    // "3" row above shows.
    EXPECT_TRUE (file.loadFileAsString().contains ("Metal Treble"));
    // Both choices are moved away first, so that 4 and 5 can come only from the file.
    list.setParameter (206, 1.0f);
    list.setParameter (283, 0.0f);
    ASSERT_TRUE (KVFxPresetFile::loadFile (file, ampPreset, list.getStateAccess()));
    EXPECT_FLOAT_EQ (list.getParameter (206), 4.0f);
    EXPECT_FLOAT_EQ (list.getParameter (283), 5.0f);
}

TEST (InstanceState, ANumberIsReadFromTheTextsLeadingDigits)
{
    // A value text is read as far as it is a number; one that does not start
    // with a number reads 0 rather than keeping what the instance had.
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "3frets" gives 3. Empty text gives 0 just like "abc".
    const struct { const char* text; float expected; } cases[] = {
        { "7", 7.0f }, { " 5", 5.0f }, { "4.0", 4.0f }, { "3frets", 3.0f }, { "2.0x", 2.0f },
        { "abc", 0.0f }, { "", 0.0f }, { "x7", 0.0f },
    };
    for (const auto& c : cases)
    {
        // 9 is not expected in any row, so a value kept from before the load would show.
        list.setParameter (15, 9.0f);
        ASSERT_TRUE (list.loadState (parse ("<KTG_STATE>" + parameterElement ("M-Capo", c.text) + "</KTG_STATE>").get()));
        EXPECT_FLOAT_EQ (list.getParameter (15), c.expected) << "\"" << c.text << "\"";
    }
}

TEST (InstanceState, HandPositionStaysWithinTheInstancesCapoRange)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();

    struct Case { int capo; int logic; int position; int expected; };
    // The position is held between the capo and an upper limit, 18 with the capo logic on and 10
    // with it off. So 2 under a capo at 5 becomes 5, and 15 stays 15 or becomes 10 depending on
    // the logic.
    const Case cases[] = {
        { 5, 1, 2, 5 },     // below the capo: the capo
        { 0, 0, 15, 10 },   // capo logic off: at most 10
        { 0, 1, 15, 15 },
        { 0, 1, 19, 18 },
        { 3, 1, 7, 7 },
    };
    for (const auto& c : cases)
    {
        // Capo and logic are set on the instance and are not in the document, so the limits must
        // come from the list as it stands when the position is read.
        list.setParameter (15, (float) c.capo);
        list.setParameter (320, (float) c.logic);
        ASSERT_TRUE (list.loadState (parse ("<KTG_STATE><Position Value=\"" + juce::String (c.position) + "\"/></KTG_STATE>").get()));
        EXPECT_EQ (list.getCapoPosition(), c.expected) << "capo " << c.capo << " logic " << c.logic << " position " << c.position;
    }
}

namespace
{
/** A "Chords" element with one chord in slot 1; frets from the lowest string up. */
juce::String chordsElement (const char* root, const char* type, int pos, std::array<int, 6> frets)
{
    juce::String text = "<Chords Author=\"me\" Category=\"Rock\" Key=\"C\"><Chord ID=\"1\" Root=\"" + juce::String (root)
                        + "\" Type=\"" + type + "\" Pos=\"" + juce::String (pos) + "\">";
    // String 6 is the lowest, so ID 6 takes frets[0] and ID 1 takes frets[5]. Chord ID 1 ends up
    // in slot 0.
    for (int k = 6; k >= 1; --k)
        text << "<String ID=\"" << k << "\" Fret=\"" << frets[(size_t) (6 - k)] << "\"/>";
    return text + "</Chord></Chords>";
}

std::array<int, 6> slotFrets (KNGParameterList& list, int slot)
{
    std::array<int, 6> frets {};
    for (size_t s = 0; s < 6; ++s)
        frets[s] = list.chordSlots[slot].frets[s];
    return frets;
}
} // namespace

TEST (InstanceState, ChordBanksKeepTheUsersFingeringAndNameUserChords)
{
    // The first line of values is what the document says, the members after it are what the list
    // must hold. A root_ or position of -1 means that the value is not checked.
    struct Case
    {
        const char* what;
        const char* root; const char* type; int pos; std::array<int, 6> frets;
        int root_, type_, position; std::array<int, 6> expectedFrets;
    };
    // Three outcomes. A named chord keeps its name and its own frets, but its position becomes 3
    // although the document says 4. User frets that form a chord are renamed: open A minor gives
    // root 9 and type 1. A single note forms no chord and stays type 30, "User".
    const Case cases[] = {
        { "own fingering of C major", "C", "Maj", 4, { -1, 3, 5, 5, 5, 3 }, 0, 0, 3, { -1, 3, 5, 5, 5, 3 } },
        { "User frets of A minor", "C", "User", 4, { -1, 0, 2, 2, 1, 0 }, 9, 1, -1, { -1, 0, 2, 2, 1, 0 } },
        { "User frets of a single note", "C", "User", 4, { 3, -1, -1, -1, -1, -1 }, -1, 30, 3, { 3, -1, -1, -1, -1, -1 } },
    };
    // Each case runs twice, from a .chords file and inside a state document, since both ways in
    // must treat the chord alike.
    for (bool throughAState : { false, true })
        for (const auto& c : cases)
        {
            // A new instance per case, so that no chord from an earlier one can be mistaken for a
            // loaded one.
            ProcessorFixture fixture;
            auto& list = fixture.processor->getParameterList();
            const auto chords = chordsElement (c.root, c.type, c.pos, c.frets);
            if (throughAState)
            {
                ASSERT_TRUE (list.loadState (parse ("<KTG_STATE>" + chords + "</KTG_STATE>").get()));
            }
            else
            {
                const auto folder = TestFolders::getRoot().getChildFile ("banks");
                folder.createDirectory();
                folder.getChildFile ("Mine.chords").replaceWithText (chords);
                KVChordFile file;
                // Folder and name are given separately, and the name comes without the extension.
                file.folder = folder.getFullPathName();
                file.name = "Mine";
                ASSERT_TRUE (list.loadChords (file));
            }
            const auto where = juce::String (c.what) + (throughAState ? " (state)" : " (bank)");
            EXPECT_EQ (slotFrets (list, 0), c.expectedFrets) << where;
            if (c.root_ >= 0)
                EXPECT_EQ ((int) list.getParameter (327), c.root_) << where;
            EXPECT_EQ ((int) list.getParameter (352), c.type_) << where;
            if (c.position >= 0)
                EXPECT_EQ ((int) list.getParameter (377), c.position) << where;

            // And saved back as loaded.
            const auto bank = list.getChordBank();
            EXPECT_EQ (bank.slots[0].frets, c.expectedFrets) << where;
            // Compared with the parameter and not with the case, so the position is covered for
            // the A minor row as well.
            EXPECT_EQ (bank.slots[0].position, (int) list.getParameter (377)) << where;
        }
}

namespace
{
// The tab path has an element of its own and is not among the "Parameter" children, so
// writtenValue() cannot find it.
juce::String savedTabPath (KNGParameterList& list)
{
    auto state = list.saveState();
    auto* element = state->getChildByName ("Tab-Path");
    return element != nullptr ? element->getStringAttribute ("Value") : "<missing>";
}
} // namespace

TEST (InstanceState, TheTabInUseIsSavedAndAFailedLoadKeepsIt)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    const auto welcome = list.defaultTabPath;
    // Asserted because the rest of the test copies this file.
    ASSERT_TRUE (juce::File (welcome).existsAsFile()) << "first start installs the Welcome tab";
    EXPECT_EQ (savedTabPath (list), welcome) << "the tab loaded at start-up";

    // A copy elsewhere, named by a state, is the one saved next.
    const auto copy = TestFolders::getRoot().getChildFile ("Copy of Welcome.gpx");
    // A second path with the same contents: what is saved afterwards can then be told apart from
    // the default tab.
    ASSERT_TRUE (juce::File (welcome).copyFileTo (copy));
    ASSERT_TRUE (list.loadState (parse ("<KTG_STATE><Tab-Path Value=\"" + copy.getFullPathName() + "\"/></KTG_STATE>").get()));
    EXPECT_EQ (savedTabPath (list), copy.getFullPathName());

    // Saved and loaded into a new instance: the same tab again.
    auto state = list.saveState();
    ProcessorFixture other;
    ASSERT_TRUE (other.processor->getParameterList().loadState (state.get()));
    EXPECT_EQ (savedTabPath (other.processor->getParameterList()), copy.getFullPathName());

    // A path that does not load keeps the tab in use.
    ASSERT_TRUE (list.loadState (parse ("<KTG_STATE><Tab-Path Value=\"/no/such/song.gp5\"/></KTG_STATE>").get()));
    // The load above still reports success: a tab that cannot be opened does not make the whole
    // state fail.
    EXPECT_EQ (savedTabPath (list), copy.getFullPathName());
}

TEST (InstanceState, AReverbPresetKeepsItsUserImpulseResponse)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& access = list.getStateAccess();
    const auto response = TestFolders::getRoot().getChildFile ("room.wav");
    // Four characters and no audio: the test follows the path through loading and saving, not the
    // sound.
    response.replaceWithText ("RIFF");

    auto withPath = [] (const juce::String& path)
    {
        return "<Reverb><third_IR path=\"" + path + "\"/></Reverb>";
    };
    // The order of the rows matters, because they run on one instance. The second expects the path
    // that the first one loaded, and the third then clears it. A missing element and an empty path
    // therefore mean different things.
    const struct { const char* what; juce::String preset; juce::String expected; } cases[] = {
        { "a response", withPath (response.getFullPathName()), response.getFullPathName() },
        { "no third_IR keeps it", "<Reverb/>", response.getFullPathName() },
        { "an empty path clears it", withPath (""), "" },
    };
    for (const auto& c : cases)
    {
        const auto file = TestFolders::getRoot().getChildFile ("preset.xml");
        file.replaceWithText (c.preset);
        ASSERT_TRUE (KVFxPresetFile::loadFile (file, reverbPreset, access)) << c.what;
        auto saved = KVFxPresetFile::createEffectPreset (reverbPreset, access, "me", "Rock");
        ASSERT_NE (saved, nullptr);
        auto* ir = saved->getChildByName ("third_IR");
        // The element is written even when there is no response, with an empty path, so a saved
        // preset clears the response on loading instead of leaving the old one.
        ASSERT_NE (ir, nullptr) << saved->toString();
        EXPECT_EQ (ir->getStringAttribute ("path"), c.expected) << c.what;
    }
}

TEST (InstanceState, EachDatabaseHasItsOwnTuningLibrary)
{
    auto& info = LocalAppInfo::getInstance();
    const juce::File folder (info.getTunePath());
    folder.createDirectory();
    // A tuning file belongs to a database by its extension, which is the database's name.
    const juce::String finger (info.getSupportedDBName (0)), pick (info.getSupportedDBName (1));
    // Both files are in the same folder before the processor is made, so they are there whenever
    // its tuning managers read it.
    folder.getChildFile ("Bright." + finger).replaceWithText ("<Tune/>");
    folder.getChildFile ("Warm." + pick).replaceWithText ("<Tune/>");

    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto names = [] (const KVPresetManager* manager)
    {
        juce::StringArray found;
        for (const auto& preset : manager->getPresetList())
            found.add (preset.name);
        return found;
    };

    ASSERT_NE (list.getTuningManager (0), nullptr);
    ASSERT_NE (list.getTuningManager (1), nullptr);
    // There are two libraries, one per database, and an index past them gives null.
    EXPECT_EQ (list.getTuningManager (2), nullptr);
    EXPECT_TRUE (names (list.getTuningManager (0)).contains ("Bright"));
    EXPECT_FALSE (names (list.getTuningManager (0)).contains ("Warm"));
    EXPECT_TRUE (names (list.getTuningManager (1)).contains ("Warm"));
    EXPECT_FALSE (names (list.getTuningManager (1)).contains ("Bright"));
    EXPECT_EQ (list.getTuningManager (1)->getWantedExtensions()[0], pick);

    // The tuning library asked for by kind is the one of the database in use.
    auto& dbName = fixture.processor->getInstrument().dbName;
    // dbName is a reference into the instrument, so assigning to it changes the database in use as
    // far as the list can tell. The old name is put back at the end, before the fixture is
    // destroyed.
    const auto previous = dbName;
    dbName = pick.toStdString();
    EXPECT_EQ (list.getPresetManager (tuningPreset), list.getTuningManager (1));
    dbName = finger.toStdString();
    EXPECT_EQ (list.getPresetManager (tuningPreset), list.getTuningManager (0));
    dbName = previous;
}

TEST (InstanceState, TheHostGetsBackTheNormalisedValuesItSet)
{
    ProcessorFixture fixture;
    fixture.prepare (48000);
    auto& processor = *fixture.processor;
    auto params = processor.getParameters();
    ASSERT_GT (params.size(), 200);

    // A fixed seed gives the same values on every run, so a failure can be repeated.
    juce::Random random (7);
    // Sets parameters the way a host does, with normalised values from 0 up to 1. Bypass is left
    // alone here and skipped in both comparisons.
    auto setAll = [&]
    {
        for (auto* p : params)
            if (p != processor.getBypassParameter())
                p->setValue (random.nextFloat());
    };

    setAll();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The values are read back from the parameters instead of keeping the random numbers, so one
    // that rounds to a step is compared with what it really held when the state was saved.
    std::vector<float> original;
    for (auto* p : params)
        original.push_back (p->getValue());

    // A second set of random values, so that the restore has something to undo.
    setAll();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Restoring goes on in a loading thread after setStateInformation() returns; comparing without
    // the wait could read values not yet restored.
    processor.waitForLoadingThread();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[(int) i] != processor.getBypassParameter())
            EXPECT_NEAR (params[(int) i]->getValue(), original[i], 1.0e-6f) << params[(int) i]->getName (64);

    // And the same in a new instance restored from that state.
    ProcessorFixture other;
    other.prepare (48000);
    other.processor->setStateInformation (state.getData(), (int) state.getSize());
    other.processor->waitForLoadingThread();
    auto otherParams = other.processor->getParameters();
    // The two instances are matched by index, which relies on their parameters being made in the
    // same order. The bypass entry is found through the first processor and skipped at that index
    // in both.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[(int) i] != processor.getBypassParameter())
            EXPECT_NEAR (otherParams[(int) i]->getValue(), original[i], 1.0e-6f) << params[(int) i]->getName (64);
}
