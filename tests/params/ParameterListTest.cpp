// The product parameter list: construction, defaults, the host parameters,
// setting from every side, clamping, state and teardown.

#include "params/MultiParamControl.h"
#include "params/MultiParametersAutomationControl.h"
#include "params/ParamControls.h"
#include "presets/KVProperty.h"
#include "ParamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Counts what a host would be told about one host parameter. */
struct HostListener : juce::AudioProcessorParameter::Listener
{
    // One instance is attached to a single host parameter with addListener. It has to be removed
    // again before it goes out of scope, because the parameter keeps only a pointer to it.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { starting ? ++begins : ++ends; }
    int changes = 0, begins = 0, ends = 0;
};

// Turns a row's raw table default into the number getParameter should give once the defaults are
// in place. The order of the checks matters: 326 reads 0 whatever its kind or default, so it is
// settled before the kind is looked at.
float expectedDefaultReading (const KVParamSpec& spec)
{
    if (spec.id == 326)
        return 0.0f;
    // A default counts as on only above 0.5, so a raw -1 is as much off as a raw 0. What off reads
    // as depends on the row: -1 where offReadsMinusOne is set, otherwise 0.
    if (spec.kind == KVParamKind::Bool)
        return spec.defaultValue > 0.5f ? 1.0f : (spec.offReadsMinusOne ? -1.0f : 0.0f);
    // The cast cuts towards zero and does not round, the same rule that makes parameter 15 read 3
    // after being set to 3.7.
    if (spec.kind == KVParamKind::Int)
        return (float) (int) spec.defaultValue;
    return spec.defaultValue;
}
} // namespace

TEST (ParameterList, ConstructionWiresEveryParameter)
{
    // No initParams call follows, so the list is seen as its constructor leaves it; that is why
    // hostParameter is still expected to be null at the end of the loop.
    KNGParameterList list (nullptr, nullptr, nullptr);
    for (int id = 0; id < list.numParameters; ++id)
    {
        auto* param = list.params[(size_t) id];
        // A fatal assertion, since the next lines dereference the pointer.
        ASSERT_NE (param, nullptr) << id;
        EXPECT_EQ (param->paramId, id);
        EXPECT_EQ (param->ownerList, &list);
        EXPECT_TRUE (static_cast<bool> (param->setCallback));
        EXPECT_EQ (param->kind, KVParamSpec::table[(size_t) id].kind);
        EXPECT_EQ (param->shortName, KVParamSpec::table[(size_t) id].shortName);
        EXPECT_EQ (param->automatable, KVParamSpec::table[(size_t) id].hostVisible);
        // Looking the short name up must lead back to the same id, so short names have to stay
        // distinct even when case is ignored. Two rows differing only in case would make one of
        // them fail here.
        EXPECT_EQ (list.findParameterId (param->shortName.toLowerCase()), id);
        EXPECT_EQ (param->hostParameter, nullptr);
    }
}

TEST (ParameterList, NameMapIsLowerCase)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    // Lookup folds the case of its argument but nothing else. Hyphens count: "freq1" and "freq3"
    // are reached through differently hyphenated names, and altering either spelling would break
    // the lookup. A name that is not found gives -1.
    const std::pair<const char*, int> cases[] = {
        { "m-master vol", 2 }, { "M-Master Vol", 2 }, { "num host params", 326 },
        { "fx-delay-lowcut-freq1", 189 }, { "fx-delay-lowcutfreq3", 191 }, { "no such name", -1 }, { "", -1 },
    };
    for (auto [name, id] : cases)
        EXPECT_EQ (list.findParameterId (name), id) << name;
}

TEST (ParameterList, ValuesBeforeTheDefaultsAreApplied)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    for (const auto& spec : KVParamSpec::table)
    {
        // Logarithmic floats start at 1 and the other kinds at 0. The two overrides below come
        // after this line and win over it, so their order has to stay.
        float expected = spec.kind == KVParamKind::FloatLog ? 1.0f : 0.0f;
        if (spec.kind == KVParamKind::Bool && spec.offReadsMinusOne)
            expected = -1.0f;
        // Placed last so that 44 is expected to read 1 whatever its kind; it is the fixed theme,
        // which no setParameter call changes either.
        if (spec.id == 44)
            expected = 1.0f;
        EXPECT_EQ (list.getParameter (spec.id), expected) << spec.id;
    }
    EXPECT_EQ (list.savedPlayMode, 0.0f);
    EXPECT_EQ (list.savedAutoLegato, 0.0f);
    EXPECT_EQ (list.capoLogic, 1);
}

TEST (ParameterList, InstanceDefaultsAndMidiBindings)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    // A MIDI controller sits at row 4 + its number, so row 68 is controller 64 (hold pedal), row
    // 11 is controller 7 (volume, to parameter 2) and row 14 is controller 10 (pan, to parameter
    // 3). Row 3 lies below the controllers. Shifting the rows would break these bindings.
    for (int row = 0; row < KVParameterList::numMidiSources; ++row)
    {
        // -1 marks a row bound to no parameter.
        int expected = -1;
        switch (row)
        {
            case 3: expected = 16; break;
            case 5: expected = 17; break;
            case 11: expected = 2; break;
            case 14: expected = 3; break;
            case 68: expected = 307; break;
            default: break;
        }
        EXPECT_EQ (list.midiControllerMap[(size_t) row], expected) << row;
    }
    EXPECT_EQ (list.learnPendingId, -1);
    for (int i = 0; i < 8; ++i)
    {
        // Names count from 1 while the array counts from 0, so element 0 is "Default 1" and
        // element 7 is "Default 8".
        EXPECT_EQ (list.defaultPatterns[(size_t) i].name, "Default " + juce::String (i + 1));
        EXPECT_EQ (list.defaultPatterns[(size_t) i].timeSignature, 2);
        EXPECT_EQ (list.defaultPatterns[(size_t) i].bpm, 120);
    }
    EXPECT_EQ (list.defaultRiff.name, "Default");
    EXPECT_EQ (list.defaultChordFile.author, "Korvane");
    EXPECT_EQ (list.pageName, "main");
    EXPECT_EQ (list.strumNoteVelocity, 90);
    // Only the end of the path is compared, which leaves the folder in front free to differ
    // between machines.
    EXPECT_TRUE (list.defaultTabPath.endsWith ("/Welcome.gpx"));
}

TEST (ParameterList, DefaultsReadBackAfterInitParams)
{
    ListWithHost instance;
    auto& list = *instance.list;
    for (const auto& spec : KVParamSpec::table)
        EXPECT_NEAR (list.getParameter (spec.id), expectedDefaultReading (spec), 1e-3f) << spec.id;

    // The loop above takes its expectations from the same table the list uses, so a wrong table
    // entry would pass it. These written-out values are independent of the table and catch that.
    const std::pair<int, float> spots[] = { { 23, 500 }, { 415, 100 }, { 44, 1 }, { 206, 0 }, { 299, 1 }, { 402, 12 },
                                            { 413, 440 }, { 414, 128 }, { 83, 1000 }, { 84, 20 }, { 4, 1 }, { 13, 1 },
                                            { 9, 0 }, { 60, 1 }, { 64, 0 }, { 61, -1 }, { 326, 0 } };
    for (auto [id, value] : spots)
        EXPECT_FLOAT_EQ (list.getParameter (id), value) << id;
}

TEST (ParameterList, HostSeesTheTwoHundredEighteenParametersInIdOrder)
{
    ListWithHost instance;
    const auto& hostParams = instance.sink.getParameters();
    ASSERT_EQ (hostParams.size(), 218);

    int previous = -1;
    for (auto* p : hostParams)
    {
        // The parameter ID and the value range are offered by RangedAudioParameter, not by the
        // base class the host list holds.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const int id = ranged->getParameterID().getIntValue();
        // getIntValue would also accept text such as "2x" or "02". Converting the number back and
        // comparing shows that the ID is exactly the plain decimal id.
        EXPECT_EQ (ranged->getParameterID(), juce::String (id));
        // Starting from -1 and demanding a strict rise proves the order and rules out duplicates
        // in one check.
        EXPECT_GT (id, previous);
        previous = id;

        const auto& spec = KVParamSpec::table[(size_t) id];
        EXPECT_TRUE (spec.hostVisible) << id;
        EXPECT_EQ (ranged->getName (100), spec.shortName);
        EXPECT_EQ (instance.list->params[(size_t) id]->hostParameter, ranged);

        if (spec.kind == KVParamKind::Bool)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << id;
            // The host side knows only 0 and 1 for a switch. A row whose off reads -1 in the list
            // still has a host default of 0.
            EXPECT_EQ (ranged->getDefaultValue(), spec.defaultValue > 0.5f ? 1.0f : 0.0f) << id;
        }
        else
        {
            EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, spec.minValue) << id;
            EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, spec.maxValue) << id;
            // The tolerance grows with the range because the default passes through the 0 to 1
            // scale and back. With a maximum of 20000 it is about 20; the added 1e-4 keeps it
            // above zero when the maximum is 0.
            EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), spec.defaultValue, 1e-3f * std::abs (spec.maxValue) + 1e-4f) << id;
        }
        if (spec.kind == KVParamKind::Int)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr) << id;
        }
    }
    // 325 is the highest id a host sees. The ids below it have gaps, 7 being one, so a position in
    // the host's list must not be used as an id.
    EXPECT_EQ (previous, 325);
    EXPECT_EQ (instance.sink.find ("2")->getName (100), "M-Master Vol");
    EXPECT_EQ (instance.sink.find ("7"), nullptr);
    EXPECT_EQ (instance.sink.find ("326"), nullptr);

    auto* freq = instance.sink.find ("83");
    // The range 20 to 20000 is logarithmic, so halfway is the geometric mean: the square root of
    // 20 * 20000 = 400000, about 632.46. A linear range would give 10010.
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 632.46f, 0.01f);
    EXPECT_EQ (freq->getText (freq->convertTo0to1 (1000.0f), 0), "1000.00");
}

TEST (ParameterList, OutsideValuesAreClampedAndNonFiniteRefused)
{
    ListWithHost instance;
    auto& list = *instance.list;
    const float nan = std::nanf (""), inf = std::numeric_limits<float>::infinity();

    struct Case { int id; float input; float reading; };
    // Each row is id, value set, value read back. Parameter 15 shows both Int rules: 20 is held at
    // 11 and 3.7 is cut to 3. The switches 9 and 61 differ in their off reading, 0 against -1. The
    // rows run on one list, so a row starts from what the previous ones left.
    const Case cases[] = {
        { 0, 5.0f, 2.0f }, { 0, -1.0f, 0.0f }, { 15, 20.0f, 11.0f }, { 15, 3.7f, 3.0f }, { 413, 1000.0f, 450.0f },
        { 23, 5000.0f, 1000.0f }, { 23, 10.0f, 60.0f }, { 83, 5.0f, 20.0f }, { 83, 1e9f, 20000.0f },
        { 206, -3.0f, 0.0f }, { 206, 99.0f, 5.0f }, { 9, 1.0f, 1.0f }, { 9, -1.0f, 0.0f }, { 307, 1.0f, 1.0f },
        { 61, 7.0f, 1.0f }, { 61, 0.0f, -1.0f },
    };
    for (const auto& c : cases)
    {
        list.setParameter (c.id, c.input);
        EXPECT_FLOAT_EQ (list.getParameter (c.id), c.reading) << c.id << " <- " << c.input;
    }

    // A finite value is stored first so that a refusal can be told from a clamp: infinity must
    // leave 1.25 in place, not move the parameter to the end of its range.
    list.setParameter (2, 1.25f);
    for (float bad : { nan, inf, -inf })
    {
        list.setParameter (2, bad);
        EXPECT_FLOAT_EQ (list.getParameter (2), 1.25f);
        // doSetParameter is called directly as well, because it has to refuse such values without
        // relying on setParameter.
        list.doSetParameter (2, bad);
        EXPECT_FLOAT_EQ (list.getParameter (2), 1.25f);
    }

    // Ids outside the table change nothing and read 0.
    list.setParameter (468, 1.0f);
    list.setParameter (-1, 1.0f);
    // The table's ids run from 0 to 467, so 468 is the first one past it. -1 is what a failed name
    // lookup or an unbound MIDI row gives, and it can therefore be passed on without changing
    // anything.
    EXPECT_EQ (list.getParameter (468), 0.0f);
    EXPECT_EQ (list.getParameter (-1), 0.0f);

    // The fixed theme and the marker ignore every change.
    list.setParameter (44, 0.0f);
    list.setParameter (326, 5.0f);
    EXPECT_EQ (list.getParameter (44), 1.0f);
    EXPECT_EQ (list.getParameter (326), 0.0f);
}

TEST (ParameterList, ControllersSwitchTheDegenerateRangeSwitches)
{
    // Sixteen host switches are declared -1..-1; a controller scaled onto them
    // must still switch them, the hold pedal on controller 64 first of all.
    const int switches[] = { 9, 18, 30, 34, 35, 41, 53, 54, 59, 306, 307, 310, 312, 316, 318, 319 };
    // Run with and without host parameters, since the conversion has to give the same answer when
    // hostParameter is null.
    for (bool withHost : { false, true })
    {
        // Declared before the list and so destroyed after it: the list goes first while its host
        // parameters still exist.
        HostParameterSink sink;
        KNGParameterList list (nullptr, nullptr, nullptr);
        if (withHost)
            list.initParams (sink);

        const int holdPedal = list.midiControllerMap[4 + 64];
        ASSERT_EQ (holdPedal, 307);
        list.setParameter (holdPedal, list.params[307]->convertFromNormValue (127.0f / 127.0f));
        EXPECT_EQ (list.getParameter (307), 1.0f);
        list.setParameter (holdPedal, list.params[307]->convertFromNormValue (0.0f));
        EXPECT_EQ (list.getParameter (307), 0.0f);

        for (int id : switches)
        {
            // With both ends at -1, ordinary scaling gives -1 + position * 0 = -1 for every
            // controller position. On and off must therefore come from the position itself, and
            // these two checks confirm the range really is of that kind.
            EXPECT_EQ (KVParamSpec::table[(size_t) id].minValue, -1.0f);
            EXPECT_EQ (KVParamSpec::table[(size_t) id].maxValue, -1.0f);
            // 100/127 is about 0.79 and must switch on; 10/127 below is about 0.08 and must switch
            // off. The exact switching point between them is not fixed by this test.
            list.setParameter (id, list.params[(size_t) id]->convertFromNormValue (100.0f / 127.0f));
            EXPECT_EQ (list.getParameter (id), 1.0f) << id;
            list.setParameter (id, list.params[(size_t) id]->convertFromNormValue (10.0f / 127.0f));
            EXPECT_EQ (list.getParameter (id), 0.0f) << id;
        }
    }
}

TEST (ParameterList, PanSetsTheTwoOutputGains)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    struct Case { float pan, left, right; };
    // Only the side being panned away from gets quieter, in a straight line: pan 50 gives left 1 -
    // 50/100 = 0.5 with right still 1, and pan -40 gives right 0.6. Pan 300 is first held at 100,
    // hence 0 and 1.
    const Case cases[] = { { 0, 1, 1 }, { 100, 0, 1 }, { -100, 1, 0 }, { 50, 0.5f, 1 }, { -40, 1, 0.6f }, { 25, 0.75f, 1 },
                           { 300, 0, 1 } };
    for (const auto& c : cases)
    {
        list.setParameter (3, c.pan);
        EXPECT_NEAR (list.panGainLeft.getValue(), c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (list.panGainRight.getValue(), c.right, 1e-6f) << c.pan;
    }
}

TEST (ParameterList, ListChangesReachTheHostOnceAndNeverEcho)
{
    ListWithHost instance;
    auto& list = *instance.list;
    auto* master = instance.sink.find ("2");
    HostListener host;
    master->addListener (&host);

    list.setParameter (2, 1.5f);
    EXPECT_EQ (host.changes, 1);
    EXPECT_FLOAT_EQ (master->convertFrom0to1 (master->getValue()), 1.5f);
    list.setParameter (2, 1.5f);   // unchanged: not pushed again
    EXPECT_EQ (host.changes, 1);
    list.setParameter (2, 0.333f);
    list.setParameter (2, 0.333f);   // off the host's 0.01 grid, still pushed once
    EXPECT_EQ (host.changes, 2);
    // The list keeps the exact 0.333 even though the host's grid holds 0.33. Deciding whether to
    // push by comparing with the host's rounded value would find a difference each time and notify
    // again.
    EXPECT_FLOAT_EQ (list.getParameter (2), 0.333f);

    // Int and Bool push whole values.
    auto* capo = instance.sink.find ("15");
    list.setParameter (15, 4.9f);
    // 4.9 arrives as 4: the value is cut, not rounded, before it goes to the host.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (capo)->get(), 4);
    auto* compressor = dynamic_cast<juce::AudioParameterBool*> (instance.sink.find ("61"));
    list.setParameter (61, 1.0f);
    EXPECT_TRUE (compressor->get());
    // The listener is destroyed before the host parameters, so it is taken off while both still
    // exist.
    master->removeListener (&host);
}

TEST (ParameterList, HostChangesReachTheListAndFlagWidgets)
{
    ListWithHost instance;
    auto& list = *instance.list;
    CountingWidget knob (&list, 2);
    struct Panel : MultiParametersAutomationControl
    {
        using MultiParametersAutomationControl::MultiParametersAutomationControl;
        // Left empty because the test reads only the updateNeeded flag that the list raises.
        void update() override {}
    } panel (&list, 0, 10);

    HostListener host;
    auto* master = instance.sink.find ("2");
    master->addListener (&host);
    // The call plays the host's part. It expects a 0 to 1 position, so the wanted 0.4 is converted
    // first.
    master->setValueNotifyingHost (master->convertTo0to1 (0.4f));
    EXPECT_FLOAT_EQ (list.getParameter (2), 0.4f);
    EXPECT_EQ (host.changes, 1);   // the host's own change, nothing pushed back
    EXPECT_TRUE (knob.updateNeeded);
    EXPECT_TRUE (panel.updateNeeded);
    master->removeListener (&host);

    // A Bool switched off by the host reaches the dispatch as off.
    auto* compressor = instance.sink.find ("61");
    compressor->setValueNotifyingHost (1.0f);
    EXPECT_EQ (list.getParameter (61), 1.0f);
    compressor->setValueNotifyingHost (0.0f);
    // The host's 0 has to be translated on the way in, because this switch reads -1 when off.
    EXPECT_EQ (list.getParameter (61), -1.0f);

    auto* freq = instance.sink.find ("83");
    freq->setValueNotifyingHost (0.5f);
    EXPECT_NEAR (list.getParameter (83), 632.46f, 0.01f);

    auto* strumTime = instance.sink.find ("20");
    strumTime->setValueNotifyingHost (strumTime->convertTo0to1 (250.0f));
    EXPECT_EQ (list.getParameter (20), 250.0f);
}

TEST (ParameterList, GesturesAreFramedOnceAndHostChangesWaitForTheirEnd)
{
    ListWithHost instance;
    auto& list = *instance.list;
    auto* master = instance.sink.find ("2");
    HostListener host;
    master->addListener (&host);

    list.endParameterChangeGesture (2);   // no begin yet
    EXPECT_EQ (host.ends, 0);
    list.beginParameterChangeGesture (2);
    list.beginParameterChangeGesture (2);
    // A second begin while a gesture is running is swallowed, so the host sees one begin and,
    // further down, one end for the pair of calls.
    EXPECT_EQ (host.begins, 1);

    const float before = list.getParameter (2);
    master->setValueNotifyingHost (master->convertTo0to1 (1.9f));
    EXPECT_FLOAT_EQ (list.getParameter (2), before);   // dropped during the drag

    list.endParameterChangeGesture (2);
    list.endParameterChangeGesture (2);
    EXPECT_EQ (host.ends, 1);
    master->removeListener (&host);

    // Not host parameters: nothing happens.
    list.beginParameterChangeGesture (7);
    list.beginParameterChangeGesture (326);
    list.beginParameterChangeGesture (-1);
    // Parameter 7 has no host parameter, so a begin must not mark it as running; a gesture left
    // running would have no host side to end it on.
    EXPECT_FALSE (list.params[7]->gestureRunning);
}

TEST (ParameterList, HostParametersOutliveTheListSafely)
{
    HostParameterSink sink;
    {
        // The inner scope destroys the list while the sink keeps its parameters. The list
        // therefore has to cut the link from the host parameters to itself when it goes.
        KNGParameterList list (nullptr, nullptr, nullptr);
        list.initParams (sink);
    }
    ASSERT_EQ (sink.getParameters().size(), 218);
    for (auto* p : sink.getParameters())
        p->setValueNotifyingHost (0.7f);   // must not reach the destroyed list
    // Getting here without touching freed memory is the whole check; there is no value left to
    // compare.
    SUCCEED();
}

TEST (ParameterList, ListOutlivingItsHostParametersStaysUsable)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    {
        HostParameterSink sink;
        list.initParams (sink);
    }
    // Destroying the host parameters must reset the list's pointers to them. Otherwise the calls
    // below would follow a dangling pointer, the gesture directly and setParameter when it pushes
    // its value.
    for (int id = 0; id < KVParamSpec::numHostCandidates; ++id)
        EXPECT_EQ (list.params[(size_t) id]->hostParameter, nullptr) << id;
    list.setParameter (2, 1.1f);
    list.beginParameterChangeGesture (2);
    EXPECT_FLOAT_EQ (list.getParameter (2), 1.1f);
}

TEST (ParameterList, StateRoundTripsEveryValue)
{
    // The list is declared before its sink, so at the end of the test the host parameters are
    // destroyed first, the opposite order to ListWithHost-free tests that declare the sink first.
    KNGParameterList source (nullptr, nullptr, nullptr);
    HostParameterSink sink;
    source.initParams (sink);
    // The values are moved off their defaults, for example 413 from 440 to 445 and 299 from 1 to
    // 0, so that a target which ignored the state would fail the comparison.
    source.setParameter (2, 1.7f);
    source.setParameter (23, 120.0f);
    source.setParameter (61, 1.0f);
    source.setParameter (299, 0.0f);
    source.setParameter (413, 445.0f);
    source.setParameter (83, 2500.0f);
    source.midiControllerMap[20] = 5;
    auto state = source.saveState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "KTG_STATE");
    EXPECT_EQ (state->getStringAttribute ("Ver"), "3.5.0");
    int parameterElements = 0;
    for (auto* element : state->getChildWithTagNameIterator ("Parameter"))
        parameterElements += element != nullptr ? 1 : 0;
    // One element is written for each table row, not just for the 218 the host sees.
    EXPECT_EQ (parameterElements, 468);

    KNGParameterList target (nullptr, nullptr, nullptr);
    HostParameterSink targetSink;
    target.initParams (targetSink);
    ASSERT_TRUE (target.loadState (state.get()));
    // Values travel as text, hence a small tolerance instead of exact equality.
    for (int id = 0; id < KNGParameterList::numParameters; ++id)
        EXPECT_NEAR (target.getParameter (id), source.getParameter (id), 1e-3f) << id;
    EXPECT_EQ (target.midiControllerMap[20], 5);
    EXPECT_FALSE (target.loadingState);

    // Sound Mode is stored by the name of its value: 299 was set to 0 above, which is written as
    // "Stereo". Renaming a value would affect states that hold the old name.
    auto* soundMode = state->getChildByAttribute ("Name", "Sound Mode");
    ASSERT_NE (soundMode, nullptr);
    EXPECT_EQ (soundMode->getStringAttribute ("Value"), "Stereo");
}

TEST (ParameterList, HostileStatesAreRefusedOrClamped)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    HostParameterSink sink;
    list.initParams (sink);
    list.setParameter (2, 1.0f);

    EXPECT_FALSE (list.loadState (nullptr));
    EXPECT_FLOAT_EQ (list.getParameter (2), 1.0f);

    // Any root is read as the product's own.
    juce::XmlElement foreign ("SOMETHING_ELSE");
    auto* named = foreign.createNewChildElement ("Parameter");
    named->setAttribute ("Name", "M-Master Vol");
    named->setAttribute ("Value", "1.25");
    EXPECT_TRUE (list.loadState (&foreign));
    EXPECT_FLOAT_EQ (list.getParameter (2), 1.25f);

    juce::XmlElement state ("KTG_STATE");
    auto add = [&state] (const char* name, const char* value)
    {
        auto* e = state.createNewChildElement ("Parameter");
        e->setAttribute ("Name", name);
        e->setAttribute ("Value", value);
    };
    add ("m-master vol", "nan");       // does not start with a number: reads 0
    add ("M-Capo", "1e30");            // clamped to 11
    add ("AMP-Type-Index", "-7");      // clamped to 0
    add ("S-Strum Time", "abc");       // reads 0, held at the range's lowest, 1
    add ("No Such Parameter", "1");    // skipped
    add ("sound mode", "stereo");      // name of the value, any case
    add ("M-Pan", "inf");
    // A Control element ties a MIDI row to a parameter by name. Row 500 must be skipped, not used
    // as an index into the map.
    auto* control = state.createNewChildElement ("Control");
    control->setAttribute ("ID", 500);  // no such row
    control->setAttribute ("Parameter", "M-Pan");

    // Bad entries are dealt with one by one and do not make the load fail, so the remaining
    // entries still take effect.
    ASSERT_TRUE (list.loadState (&state));
    EXPECT_FLOAT_EQ (list.getParameter (2), 0.0f);
    EXPECT_EQ (list.getParameter (15), 11.0f);
    EXPECT_EQ (list.getParameter (206), 0.0f);
    EXPECT_EQ (list.getParameter (20), 1.0f);
    EXPECT_EQ (list.getParameter (299), 0.0f);
    // "inf" must not be taken for a very large pan, which would be held at 100 and silence the
    // left side.
    EXPECT_EQ (list.getParameter (3), 0.0f);
}

//==============================================================================
namespace
{
// One run of the settings test: the key and value texts to put in the file, the check for a list
// built afterwards, and a label that names the run in a failure message.
struct SettingsCase
{
    std::vector<std::pair<const char*, const char*>> settings;
    std::function<void (const KNGParameterList&)> check;
    const char* what;
};

// Replaces the settings file with the given pairs. The old file is deleted first so that no key
// from an earlier case survives, and an empty list leaves no file at all, which is the "no
// settings" case.
void writeSettings (const std::vector<std::pair<const char*, const char*>>& settings)
{
    const auto file = KVProperty::getSettingsFile ("info", "KGRT");
    file.deleteFile();
    if (settings.empty())
        return;

    juce::XmlElement plist ("plist");
    auto* dict = plist.createNewChildElement ("dict");
    for (auto [key, value] : settings)
    {
        // Key and value are sibling elements tied together only by their order, so each string
        // must directly follow its key.
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (value);
    }
    // A fatal assertion in a helper leaves only the helper. The calling test carries on, though it
    // is still marked as failed.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (plist.writeTo (file));
}
} // namespace

TEST (ParameterList, SettingsAreReadWithTheirDefaults)
{
    const SettingsCase cases[] = {
        { {}, [] (const KNGParameterList& l)
          {
              EXPECT_TRUE (l.dialogsOnTop);
              EXPECT_FALSE (l.animationOff);
              EXPECT_FALSE (l.tooltipsOff);
              EXPECT_EQ (l.keyboardSkin, 1);
              EXPECT_TRUE (l.riffExportHum);
              EXPECT_TRUE (l.riffExportStrumF);
              EXPECT_TRUE (l.riffAutoScroll);
              EXPECT_TRUE (l.riffGridShown);
              EXPECT_EQ (l.riffNoteDisplay, 1);
              // Channels are kept counting from 0, and element 0 belongs to key
              // midiGuitarChannel6. The default 5 there is MIDI channel 6.
              EXPECT_EQ (l.midiGuitarChannels, (std::array<int, 6> { 5, 4, 3, 2, 1, 0 }));
              EXPECT_EQ (l.midiExportMode, 1);
              EXPECT_FALSE (l.midiExportByChannel);
              EXPECT_FALSE (l.midiGuitarMode);
              EXPECT_FALSE (l.midiOutEnabled);
          }, "no settings" },
        { { { "DlgAlwaysOnTop", "False" }, { "AnimationEnabled", "FALSE" }, { "KBSkin", "dark keys" },
            { "riffNoteDisp", "off velocity" }, { "midiExportMode", "CHANNEL" }, { "midiOut", "True" } },
          [] (const KNGParameterList& l)
          {
              EXPECT_FALSE (l.dialogsOnTop);
              // The stored key says enabled while the field says off, so the value is inverted on
              // reading.
              EXPECT_TRUE (l.animationOff);
              EXPECT_EQ (l.keyboardSkin, 3);
              EXPECT_EQ (l.riffNoteDisplay, 5);
              // "CHANNEL" sets two fields: the mode drops to 0 and midiExportByChannel becomes
              // true.
              EXPECT_EQ (l.midiExportMode, 0);
              EXPECT_TRUE (l.midiExportByChannel);
              EXPECT_TRUE (l.midiOutEnabled);
          }, "recognised texts" },
        { { { "DlgAlwaysOnTop", "no" }, { "KBSkin", "Seaboard" }, { "riffNoteDisp", "" }, { "midiOut", "1" },
            { "midiGuitarChannel6", "12ab" }, { "midiGuitarChannel5", "16" }, { "midiGuitarChannel4", "17" },
            { "midiGuitarChannel3", "0" }, { "midiGuitarChannel2", "abc" }, { "midiGuitarChannel1", "3" } },
          [] (const KNGParameterList& l)
          {
              // Only a recognised true or false text counts: "no" leaves this at its default of
              // true, and "1" leaves midiOutEnabled at false.
              EXPECT_TRUE (l.dialogsOnTop);
              EXPECT_EQ (l.keyboardSkin, 1);
              EXPECT_EQ (l.riffNoteDisplay, 1);
              EXPECT_FALSE (l.midiOutEnabled);
              // From key 6 down to key 1: "12ab" reads as 12 and is stored as 11, "16" as 15; "17"
              // and "0" lie outside 1 to 16 and "abc" is no number, so the defaults 3, 2 and 1
              // stay; "3" is stored as 2.
              EXPECT_EQ (l.midiGuitarChannels, (std::array<int, 6> { 11, 15, 3, 2, 1, 2 }));
          }, "unusable texts keep their defaults" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Has to come before the list is built, because the settings are read during construction.
        writeSettings (c.settings);
        KNGParameterList list (nullptr, nullptr, nullptr);
        c.check (list);
    }
    // Removes the last case's file so that lists built by later tests do not pick up its settings.
    KVProperty::getSettingsFile ("info", "KGRT").deleteFile();
}
