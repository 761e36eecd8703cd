/*
 * Exercises the amplifier page on a real processor, from widget geometry and parameter bindings to
 * metering and the drawn pictures. Page tests change something by a click, a drag or a host value,
 * then compare the parameter list with what the widgets show. A widget writes its parameter from
 * its own callback, while a widget that was not touched catches up only when the list refreshes
 * its flagged widgets, so tests that skip the click and host helpers run that refresh themselves.
 * Among the ids used throughout, 205 switches the amplifier, 206 chooses the model and 283 the
 * cabinet. The picture tests at the end need no page and read pixels straight from the picture
 * store.
 */
#include "amp/graph/KVGuitarAmpModule.h"
#include "params/LocalParameters.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVStateIndicator.h"
#include "ui/pages/amp/AmpHeadTriple.h"
#include "ui/pages/amp/KVAmpPanel.h"
#include "ui/pages/PageTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** The amp page on a real processor's parameter list and amplifier rack,
    with the slides switched off so that every change is immediate. */
struct AmpPage
{
    // The slides are switched off before the page is built, so a test can check positions right
    // after a change without waiting for a movement to finish.
    AmpPage()
    {
        list().animationOff = true;
        page = std::make_unique<KVAmpPanel> (KVPictures::get ("ampPageBackground"), fixture.processor.get(), &list());
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVAmpHeadPanel& heads() { return page->headPanel; }
    KVAmpCabPanel& cab() { return page->cabPanel; }

    void setFromHost (int id, float value) { pagetest::setFromHost (fixture, id, value); }
    void click (juce::Button& b) { pagetest::click (fixture, b); }

    /** A drag of knob on its listener, from its value by delta. */
    static void drag (juce::Slider::Listener& owner, KVKnob& knob, double delta, bool release = true)
    {
        // The listener is called directly because no mouse is involved. The synchronous
        // notification makes the value callback run inside setValue, between the start and the end
        // of the drag, as in a real one. With release false the drag stays open, so a test can
        // look at the state before the knob is let go.
        owner.sliderDragStarted (&knob);
        knob.setValue (knob.getValue() + delta, juce::sendNotificationSync);
        if (release)
            owner.sliderDragEnded (&knob);
    }

    // Declared before the page so that it is built first and destroyed last: the page is given
    // pointers to this processor and its parameter list.
    ProcessorFixture fixture;
    std::unique_ptr<KVAmpPanel> page;
};

// Tells a drawn picture from a blank or flat one. It samples every seventh pixel both ways, which
// on a 1250 by 580 page is 179 by 83 samples, and wants more than 20 distinct colours among them.
bool hasSeveralColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size() > 20;
}
} // namespace

TEST (AmpPage, StaticTablesHoldThePageGeometry)
{
    EXPECT_EQ (KVAmpPanel::ctrlBarBgBound_, juce::Rectangle<int> (0, 527, 1250, 53));
    EXPECT_EQ (KVAmpPanel::inMeterBound_, juce::Rectangle<int> (10, 543, 153, 32));
    EXPECT_EQ (KVAmpPanel::outMeterBound_, juce::Rectangle<int> (1087, 543, 153, 32));
    EXPECT_EQ (KVAmpCabPanel::mixerBound_, juce::Rectangle<int> (910, 156, 347, 384));
    // The stripes under the meter bars, in the control bar's own coordinates.
    const juce::Point<int> inBar[] = { { 10, 16 }, { 10, 34 }, { 1087, 16 }, { 1087, 34 } };
    // Subtracting the bar's origin (0, 527) turns page coordinates into the bar's own: the first
    // stripe at (10, 16) lies at (10, 543) on the page, the top left corner of the input meter.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (KVAmpPanel::meterBgBounds_[(size_t) i].getPosition() - KVAmpPanel::ctrlBarBgBound_.getPosition(),
                   inBar[i]);
    // Five mixer columns at a pitch of 65 pixels: 932, 997, 1062, 1127 and 1192.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (KVAmpCabPanel::meterBounds_[(size_t) i], juce::Rectangle<int> (932 + 65 * i, 333, 43, 129));

    // Heads to their cabinets; list positions to microphone types.
    const int cabinets[] = { 0, 1, 2, 3, 5, 6 };
    // The two tables do not run in step to the end: no head defaults to cabinet 4, so heads 4 and
    // 5 take cabinets 5 and 6.
    for (int head = 0; head < 6; ++head)
        EXPECT_EQ (KVAmpCabPanel::defaultCabinetOf (head), cabinets[head]) << "head " << head;
    EXPECT_EQ (KVAmpCabPanel::defaultCabinetOf (6), 0) << "beyond the table";
    const int types[] = { 0, 1, 5, 2, 4, 3, 6, 7 };
    // The two lookups must undo each other over all eight entries, for example position 2 gives
    // type 5 and type 5 gives position 2. If only one table were edited, a box would show another
    // microphone than the one it writes.
    for (int p = 0; p < 8; ++p)
    {
        EXPECT_EQ (KVAmpCabPanel::micTypeAt (p), types[p]);
        EXPECT_EQ (KVAmpCabPanel::positionOfMic (types[p]), p);
    }
    // The two lookups fail differently: a position past the end falls back to type 0, which is
    // also a real type, while an unknown type gives -1, which can't be a list position.
    EXPECT_EQ (KVAmpCabPanel::micTypeAt (8), 0);
    EXPECT_EQ (KVAmpCabPanel::positionOfMic (8), -1);
}

TEST (AmpPage, WidgetsSitWhereThePageDrawsThem)
{
    AmpPage t;
    auto& p = *t.page;
    auto& c = t.cab();
    // Bounds are relative to a widget's parent, so these figures are page coordinates only for
    // widgets whose parent starts at the page's origin.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> cases {
        { &p, { 0, 0, 1250, 580 } },
        { &p.headButton, { 1146, 11, 27, 27 } },        { &p.cabButton, { 1193, 11, 27, 27 } },
        { &p.ctrlBar, { 0, 527, 1250, 53 } },           { p.inMeter.get(), { 10, 543, 153, 32 } },
        { p.outMeter.get(), { 1087, 543, 153, 32 } },   { p.ampSwitch.get(), { 449, 545, 26, 26 } },
        { p.valueLabel.get(), { 775, 545, 120, 26 } },  { &t.heads(), { 0, 0, 1250, 580 } },
        { &t.heads().head (0), { 60, 85, 1130, 495 } }, { t.heads().selectButtons[3].get(), { 1172, 71, 17, 17 } },
        { t.heads().prevButton.get(), { 54, 290, 22, 38 } }, { t.heads().nextButton.get(), { 1174, 290, 22, 38 } },
        { &c.cabinetPicture (0), { 162, 85, 596, 495 } }, { &c.micPicture (2), { 57, 235, 309, 356 } },
        { &c.micPicture (3), { 553, 235, 309, 356 } },  { c.prevCabButton.get(), { 57, 305, 22, 38 } },
        { c.nextCabButton.get(), { 841, 305, 22, 38 } }, { &c.mixerPanel, { 910, 156, 347, 384 } },
        { &c.roomIcon, { 1056, 174, 56, 56 } },         { &c.diIcon, { 1121, 174, 56, 56 } },
        { c.selectBoxes[0].get(), { 926, 174, 56, 56 } }, { c.selectBoxes[2].get(), { 1186, 174, 56, 56 } },
        { &c.channelLabels[1], { 990, 233, 56, 26 } },  { c.panKnobs[4].get(), { 1188, 265, 52, 59 } },
        { c.meters[2].get(), { 1062, 333, 43, 129 } },  { c.gainSliders[1].get(), { 1012, 327, 13, 142 } },
        { c.muteButtons[4].get(), { 1187, 475, 26, 26 } }, { c.soloButtons[0].get(), { 955, 475, 26, 26 } },
        { c.invertButtons[3].get(), { 1122, 502, 26, 26 } }, { c.linkButtons[1].get(), { 1020, 502, 26, 26 } },
    };
    for (auto& [widget, bounds] : cases)
        EXPECT_EQ (widget->getBounds(), bounds) << widget->getName() << " " << widget->getBounds().toString();
}

// The ids are compared as ordered lists, so rearranging the order in which a face binds its
// controls fails here even if the same parameters are bound.
TEST (AmpPage, EachFaceBindsItsControlsToItsModelsParameters)
{
    AmpPage t;
    auto range = [] (int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back (id);
        return ids;
    };
    // Builds the expected list of a three-channel face from its channel parameter. That id comes
    // three times, once for each channel selector. For 237 the list is 205, 237 three times, 256
    // to 258, then 238 to 255, which makes 25 entries.
    auto threeChannel = [&range] (int first)
    {
        std::vector<int> ids { 205, first, first, first, first + 19, first + 20, first + 21 };
        for (int id : range (first + 1, first + 18))
            ids.push_back (id);
        return ids;
    };
    const std::vector<std::pair<const char*, std::vector<int>>> faces {
        { "57 Delight", { 210, 205, 207, 208, 209 } },
        { "65 Twang", { 215, 219, 205, 211, 212, 213, 214, 216, 217, 218 } },
        { "Jazz 120", { 220, 205, 221, 222, 223, 224, 225, 226, 227, 228, 229 } },
        { "Lead 800", { 205, 236, 230, 231, 232, 233, 234, 235 } },
        { "Metal Treble", threeChannel (237) },
        { "Metal Double", threeChannel (259) },
    };
    std::set<int> shown;
    for (int i = 0; i < 6; ++i)
    {
        auto& face = t.heads().head (i);
        EXPECT_EQ (face.getName(), faces[(size_t) i].first);
        EXPECT_EQ (face.getBounds().getWidth(), 1130);
        auto ids = face.boundParameters();
        // Removing entries this way keeps the order of the others, which the comparison below
        // depends on.
        ids.erase (std::remove (ids.begin(), ids.end(), -1), ids.end());   // the lamps
        EXPECT_EQ (ids, faces[(size_t) i].second) << face.getName();
        shown.insert (ids.begin(), ids.end());
    }
    // The set holds the ids of all six faces by now, so this checks the faces together.
    for (int id = 436; id <= 462; ++id)
        EXPECT_EQ (shown.count (id), 0u) << "no face shows parameter " << id;
    // Power lamps on every face but the Lead 800's.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (t.heads().head (i).powerLamp != nullptr, i != 3) << i;
}

TEST (AmpPage, KnobIntervalsAndTheirReadouts)
{
    AmpPage t;
    auto& chorus = *t.heads().head (2).knobs.back();
    EXPECT_EQ (chorus.getName(), "JC120 Chorus Knob");
    // The interval also decides the readout: a step of 1 shows "1" without decimals, a step of 0.1
    // shows "6.0".
    EXPECT_DOUBLE_EQ (chorus.getInterval(), 1.0);
    // Starting the drag hands the value label to this knob; the value set next is then what the
    // label shows.
    t.heads().head (2).sliderDragStarted (&chorus);
    chorus.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (t.page->valueLabel->getText(), "1");
    auto& volume = *t.heads().head (2).knobs.front();
    EXPECT_DOUBLE_EQ (volume.getInterval(), 0.1);
    AmpPage::drag (t.heads().head (2), volume, 1.0);
    EXPECT_EQ (t.page->valueLabel->getText(), "6.0");
}

TEST (AmpPage, KnobsAndSwitchesWriteTheirParametersAndFollowThemBack)
{
    AmpPage t;
    auto& face = t.heads().head (0);
    auto& gain = *face.knobs[1];
    // The knob stands at 3.5 on a fresh processor, so a drag by 2 has to leave 5.5 in the
    // parameter.
    AmpPage::drag (face, gain, 2.0);
    EXPECT_FLOAT_EQ (t.list().getParameter (208), 5.5f);
    EXPECT_EQ (t.page->valueLabel->getOwner(), &gain);

    t.setFromHost (208, 9.0f);
    EXPECT_DOUBLE_EQ (gain.getValue(), 9.0) << "the knob follows at the refresh";

    // On and off are judged against 0.5 instead of being compared with exact values, since off may
    // be stored as -1.
    t.click (*face.stateButtons[0]);
    EXPECT_GT (t.list().getParameter (210), 0.5f);
    t.click (*face.stateButtons[0]);
    EXPECT_LT (t.list().getParameter (210), 0.5f);

    // The three-channel faces: a channel selector writes its channel, a mode switch steps and wraps.
    auto& triple = dynamic_cast<AmpHeadTriple&> (t.heads().head (4));
    t.click (*triple.channelSelectors[0]);
    EXPECT_FLOAT_EQ (t.list().getParameter (237), 0.0f);
    EXPECT_TRUE (triple.channelLamps[0]->isOn());
    EXPECT_FALSE (triple.channelLamps[2]->isOn());
    // This is the opposite direction to the click above: the channel arrives from outside, and
    // both the selector and its lamp have to move from channel 0 to channel 2.
    t.setFromHost (237, 2.0f);
    EXPECT_TRUE (triple.channelSelectors[2]->getToggleState());
    EXPECT_TRUE (triple.channelLamps[2]->isOn());
    auto& mode = *triple.indexButtons[0];
    // Three clicks step through all three modes, and the last one proves the wrap from 2 back to
    // 0.
    for (float expected : { 1.0f, 2.0f, 0.0f })
    {
        t.click (mode);
        EXPECT_FLOAT_EQ (t.list().getParameter (256), expected);
    }
}

TEST (AmpPage, PowerSwitchesAndLampsFollowTheAmplifierOnEveryFace)
{
    AmpPage t;
    t.setFromHost (205, 1.0f);
    for (int i = 0; i < 6; ++i)
    {
        auto& face = t.heads().head (i);
        EXPECT_TRUE (face.powerButton->getToggleState()) << i;
        if (face.powerLamp != nullptr)
        {
            EXPECT_TRUE (face.powerLamp->isOn()) << i;
        }
    }
    t.click (*t.heads().head (1).powerButton);
    // Off is written as -1, not 0. Only face 1 was clicked, so the checks that follow show another
    // face and the control bar's switch catching up through the shared parameter.
    EXPECT_FLOAT_EQ (t.list().getParameter (205), -1.0f);
    t.list().refreshFlaggedWidgets();
    EXPECT_FALSE (t.heads().head (4).powerButton->getToggleState());
    EXPECT_FALSE (t.page->ampSwitch->getToggleState());
}

TEST (AmpPage, ArrowsWrapRoundAndTheChosenModelPlaysThroughItsCabinet)
{
    AmpPage t;
    auto& heads = t.heads();
    EXPECT_EQ (heads.getCurrentHead(), 0);
    // Going back from the first head wraps to the last, 5. The cabinet has to come along: the
    // default of head 5 is cabinet 6, and the step forward to head 0 brings back cabinet 0.
    t.click (*heads.prevButton);
    EXPECT_EQ (heads.getCurrentHead(), 5);
    EXPECT_FLOAT_EQ (t.list().getParameter (206), 5.0f);
    EXPECT_EQ (t.list().ampRack->getAmpType(), 5) << "the sound follows the face";
    EXPECT_TRUE (heads.selectButtons[5]->getToggleState());
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 6.0f);
    t.click (*heads.nextButton);
    EXPECT_EQ (heads.getCurrentHead(), 0);
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 0.0f);

    // Exactly the current face is shown.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (heads.head (i).isVisible(), i == 0) << i;

    // A selector two places away goes straight there; Metal Treble's cabinet is "4x12-Ro", not "4x12-60B".
    t.click (*heads.selectButtons[4]);
    // Head 4 is the first one whose default cabinet has another number than the head, so using the
    // head's number as the cabinet would give 4 and fail here.
    EXPECT_EQ (heads.getCurrentHead(), 4);
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 5.0f);
    EXPECT_EQ (t.cab().columnTitle (4), "-Ro");
    EXPECT_TRUE (t.cab().cabinetPicture (5).isVisible());
    EXPECT_FALSE (t.cab().cabinetPicture (0).isVisible());

    // The shown model's selector again: the cabinet returns to the model's own.
    t.click (*t.cab().nextCabButton);
    // Moves the cabinet from 5 to 6, away from the model's own, so that the next click on the
    // already lit selector has something to restore.
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 6.0f);
    t.click (*heads.selectButtons[4]);
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 5.0f);
}

// Differs from a click on a selector: model 3 would bring cabinet 3 with it when clicked, but a
// model set from outside leaves parameter 283 at 0. If the page also wrote the cabinet here, it
// would overwrite a value the host or preset had set.
TEST (AmpPage, AHostChangeOfTheModelSwapsTheFaceAndKeepsTheCabinet)
{
    AmpPage t;
    t.setFromHost (206, 3.0f);
    EXPECT_EQ (t.heads().getCurrentHead(), 3);
    EXPECT_TRUE (t.heads().head (3).isVisible());
    EXPECT_FALSE (t.heads().head (0).isVisible());
    // With the slides off, the incoming face must already stand in its resting place instead of
    // beside it.
    EXPECT_EQ (t.heads().head (3).getPosition(), juce::Point<int> (60, 85));
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 0.0f);
}

TEST (AmpPage, AFreshInstanceHearsMicrophoneOneInTheSmallCabinet)
{
    AmpPage t;
    auto& c = t.cab();
    EXPECT_FALSE (c.muteButtons[0]->getToggleState());
    // Only the other three sources are checked to be muted; the loop stops before column 4, the
    // master.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE (c.muteButtons[(size_t) i]->getToggleState()) << i;
    EXPECT_EQ (c.selectBoxes[0]->getText(), "Dyn421");
    EXPECT_EQ (c.selectBoxes[1]->getText(), "Dyn421");
    EXPECT_EQ (c.selectBoxes[2]->getText(), "1x12-57D");
    // The master column shows the cabinet's name without its speaker size, so "1x12-57D" in the
    // box becomes "-57D" here.
    const juce::String titles[] = { "Dyn421", "Dyn421", "ROOM", "DI", "-57D" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (c.columnTitle (i), titles[i]);
    // The pictures come in pairs, one pair for each list position: the even one belongs to
    // microphone 1, the odd one to microphone 2. Both start at position 1, hence 2 and 3.
    EXPECT_TRUE (c.micPicture (2).isVisible());
    EXPECT_TRUE (c.micPicture (3).isVisible());
    EXPECT_TRUE (t.page->headPanel.isVisible());
    EXPECT_FALSE (c.isVisible());
}

TEST (AmpPage, MicrophoneBoxesListByKindAndWriteTheMicrophoneType)
{
    AmpPage t;
    auto& c = t.cab();
    // Pairs of list position and expected type, chosen mostly where the two differ. The last one
    // leaves type 0 behind, so the host value 5 set afterwards is a real change.
    const std::vector<std::pair<int, float>> choices { { 2, 5.0f }, { 4, 4.0f }, { 5, 3.0f }, { 0, 0.0f } };
    for (auto [position, type] : choices)
    {
        c.selectBoxes[0]->setSelectedItemIndex (position, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (t.list().getParameter (281), type) << position;
    }
    t.setFromHost (281, 5.0f);
    // Item ids in a combo box start at 1, because JUCE keeps 0 for no selection; id 3 is therefore
    // list position 2, where type 5 stands.
    EXPECT_EQ (c.selectBoxes[0]->getSelectedId(), 3);
    EXPECT_EQ (c.selectBoxes[0]->getText(), "Dyn609");
    EXPECT_EQ (c.columnTitle (0), "Dyn609");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (c.micPicture (2 * i).isVisible(), i == 2) << i;
    EXPECT_TRUE (c.micPicture (3).isVisible()) << "microphone 2 keeps its picture";
}

TEST (AmpPage, CabinetArrowsWrapAndTheMasterTitleFollows)
{
    AmpPage t;
    auto& c = t.cab();
    t.click (*c.prevCabButton);
    // There are seven cabinets, 0 to 6, so one step back from 0 lands on 6.
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 6.0f);
    EXPECT_EQ (c.getCurrentCab(), 6);
    EXPECT_EQ (c.selectBoxes[2]->getText(), "4x12-Ri");
    EXPECT_EQ (c.columnTitle (4), "-Ri");
    t.click (*c.nextCabButton);
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 0.0f);
    EXPECT_TRUE (c.cabinetPicture (0).isVisible());
    EXPECT_FALSE (c.cabinetPicture (6).isVisible());

    // Unlike the microphone boxes, the cabinet box needs no translation: item 3 writes cabinet 3.
    c.selectBoxes[2]->setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (t.list().getParameter (283), 3.0f);
    EXPECT_EQ (c.columnTitle (4), "-60A");
    // The choice was made without the click helper, which would have refreshed the widgets, so the
    // refresh is run here before the picture is checked.
    t.list().refreshFlaggedWidgets();
    EXPECT_TRUE (c.cabinetPicture (3).isVisible());

    // Cabinet 4 is no head's default, yet it can be chosen, and the page has to show it like the
    // others.
    t.setFromHost (283, 4.0f);
    EXPECT_EQ (c.getCurrentCab(), 4);
    EXPECT_TRUE (c.cabinetPicture (4).isVisible());
    EXPECT_EQ (c.columnTitle (4), "-60B");
}

TEST (AmpPage, MixerButtonsWriteOnOrOff)
{
    AmpPage t;
    auto& c = t.cab();
    const std::vector<std::pair<KVStateButton*, int>> buttons {
        { c.muteButtons[0].get(), 431 }, { c.muteButtons[4].get(), 435 }, { c.soloButtons[2].get(), 428 },
        { c.invertButtons[3].get(), 297 },
    };
    for (auto [button, id] : buttons)
    {
        // The buttons do not all start in the same state, so the expected value comes from the one
        // before the click: a button that was on must write -1, one that was off must write 1.
        const float before = t.list().getParameter (id);
        t.click (*button);
        EXPECT_FLOAT_EQ (t.list().getParameter (id), before > 0.5f ? -1.0f : 1.0f) << id;
    }
}

TEST (AmpPage, LinkedFadersMoveTogetherAndStopAtTheEndOfTheirRange)
{
    AmpPage t;
    auto& c = t.cab();
    t.click (*c.linkButtons[0]);
    t.click (*c.linkButtons[2]);
    auto& mic1 = *c.gainSliders[0];
    auto& room = *c.gainSliders[2];
    // Microphone 2 and the DI are not linked; their values are kept to show that the drag leaves
    // them alone.
    const float mic2Before = t.list().getParameter (290);
    const float diBefore = t.list().getParameter (292);
    AmpPage::drag (c, mic1, 0.2);
    kittest::runMessages (20);
    EXPECT_NEAR (t.list().getParameter (289), 1.2f, 1e-4);
    // Linked faders move by the same amount, not by the same ratio: microphone 1 goes from 1.0 to
    // 1.2 and the room from 0.75 to 0.95, where scaling would have given 0.9.
    EXPECT_NEAR (t.list().getParameter (291), 0.95f, 1e-4) << "room moved with microphone 1";
    EXPECT_FLOAT_EQ (t.list().getParameter (290), mic2Before);
    EXPECT_FLOAT_EQ (t.list().getParameter (292), diBefore);

    // Microphone 1 at 0.5 with the room at 1.9: microphone 1 stops at 0.6, where the room reaches 2.
    t.setFromHost (289, 0.5f);
    t.setFromHost (291, 1.9f);
    AmpPage::drag (c, mic1, 0.3);
    // The drag asks for 0.8, but the room has only 0.1 left below 2. The whole group is held to
    // that step, which keeps the distance of 1.4 between the two faders; stopping the room alone
    // would shrink it.
    EXPECT_NEAR (mic1.getValue(), 0.6, 1e-6);
    EXPECT_NEAR (room.getValue(), 2.0, 1e-6);

    // Unlinked and master faders and pan knobs move nothing else.
    for (auto* knob : { c.gainSliders[1].get(), c.gainSliders[4].get(), c.panKnobs[0].get() })
    {
        c.updateLinkedSliders (knob);
        EXPECT_TRUE (knob->linkedKnobs.empty());
    }
}

TEST (AmpPage, TheDIDelayIsTakenOnReleaseButATypedOneAtOnce)
{
    AmpPage t;
    auto& c = t.cab();
    auto& delay = *c.panKnobs[3];
    EXPECT_EQ (delay.getTextValueSuffix(), "ms");
    // The drag is left open on purpose, so the next check sees the parameter before the release.
    AmpPage::drag (c, delay, 2.5, false);
    EXPECT_FLOAT_EQ (t.list().getParameter (287), 0.0f) << "nothing while the drag runs";
    c.sliderDragEnded (&delay);
    EXPECT_FLOAT_EQ (t.list().getParameter (287), 2.5f);

    auto& label = *t.page->valueLabel;
    // The label still belongs to the delay knob after the drag has ended, which is why a typed
    // number reaches it.
    EXPECT_EQ (label.getOwner(), &delay);
    label.showEditor();
    label.getCurrentTextEditor()->setText ("4", false);
    // Passing false keeps the typed text instead of discarding it, as pressing return would. No
    // drag is open now, so the value must be written at once, without waiting for a release.
    label.hideEditor (false);
    EXPECT_FLOAT_EQ (t.list().getParameter (287), 4.0f);
}

TEST (AmpPage, AValueTypedBeforeAnyKnobWasTouchedChangesNothing)
{
    AmpPage t;
    auto& label = *t.page->valueLabel;
    EXPECT_EQ (label.getText(), "VALUE");
    const float before = t.list().getParameter (208);
    // No knob owns the label yet, so the test opens the editor itself. The typed 7 has nowhere to
    // go: it must reach no parameter, and the label must return to its placeholder.
    label.setEditable (true);
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("7", false);
    label.hideEditor (false);
    EXPECT_FLOAT_EQ (t.list().getParameter (208), before);
    EXPECT_EQ (label.getText(), "VALUE");
}

TEST (AmpPage, MeteringRunsWhileShownAndTheAmplifierIsOn)
{
    AmpPage t;
    auto& page = *t.page;
    auto* rack = t.list().ampRack;
    ASSERT_NE (rack, nullptr);
    // A JUCE component starts out invisible, and metering needs both conditions: the page shown
    // and the amplifier on. The steps below switch them one at a time.
    EXPECT_FALSE (page.isMetering()) << "a page made hidden does not meter";
    EXPECT_FLOAT_EQ (page.inMeter->getLevel (0), KVAmpPanel::emptyMeterDb);

    t.setFromHost (205, -1.0f);
    page.setVisible (true);
    EXPECT_FALSE (page.isMetering()) << "the amplifier is off";
    EXPECT_FALSE (rack->meteringOn.load());

    // The state is set silently and the handler is then called directly, so the page sees a switch
    // that is already on, just as it would after a real click.
    page.ampSwitch->setToggleState (true, juce::dontSendNotification);
    page.buttonClicked (page.ampSwitch.get());
    t.list().refreshFlaggedWidgets();
    EXPECT_FLOAT_EQ (t.list().getParameter (205), 1.0f);
    EXPECT_TRUE (page.isMetering());
    EXPECT_TRUE (rack->meteringOn.load());

    // The cabinet area's channels meter only while it is shown.
    auto* mic1 = KVAmpCabPanel::channelHistory (rack, 0);
    ASSERT_NE (mic1, nullptr);
    EXPECT_FALSE (mic1->meteringOn.load());
    t.click (page.cabButton);
    EXPECT_TRUE (mic1->meteringOn.load());

    // Off from a face's power switch: the switch's change message stops the meters.
    page.timerCallback();
    t.click (*page.headPanel.head (0).powerButton);
    t.list().refreshFlaggedWidgets();
    // The change message arrives asynchronously, so the message loop has to run before the page
    // can react to the switch.
    kittest::runMessages (30);
    EXPECT_FALSE (page.isMetering());
    EXPECT_FALSE (rack->meteringOn.load());
    EXPECT_FALSE (mic1->meteringOn.load());
    // Stopping must also empty the meters; otherwise they would stay frozen at the last level they
    // showed.
    for (auto& meter : page.cabPanel.meters)
        EXPECT_FLOAT_EQ (meter->getLevel (1), KVAmpPanel::emptyMeterDb);
    EXPECT_FLOAT_EQ (rack->getReading (2), -70.0f);

    t.setFromHost (205, 1.0f);
    EXPECT_TRUE (page.isMetering());
    // The amplifier stays on here, so hiding the page alone has to be enough to stop the metering.
    page.setVisible (false);
    EXPECT_FALSE (page.isMetering());
}

TEST (AmpPage, TheChosenAreaOutlivesThePage)
{
    // Uses the fixture without the AmpPage helper because the page has to be destroyed while the
    // processor lives on.
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    {
        KVAmpPanel page (KVPictures::get ("ampPageBackground"), fixture.processor.get(), &list);
        EXPECT_TRUE (page.headButton.getToggleState());
        page.cabButton.triggerClick();
        kittest::runMessages (20);
        EXPECT_TRUE (page.cabPanel.isVisible());
        EXPECT_FALSE (page.headPanel.isVisible());
        // The choice is kept in the parameter list, with 1 for the cabinet area; the page built
        // below reads it from there.
        EXPECT_EQ (list.ampPageView, 1);
    }
    KVAmpPanel reopened (KVPictures::get ("ampPageBackground"), fixture.processor.get(), &list);
    EXPECT_TRUE (reopened.cabButton.getToggleState());
    EXPECT_FALSE (reopened.headButton.getToggleState());
    EXPECT_TRUE (reopened.cabPanel.isVisible());
}

TEST (AmpPage, BothAreasDrawAPicture)
{
    AmpPage t;
    auto& page = *t.page;
    page.setVisible (true);
    EXPECT_TRUE (hasSeveralColours (page.createComponentSnapshot (page.getLocalBounds())));
    t.click (page.cabButton);
    EXPECT_TRUE (hasSeveralColours (page.createComponentSnapshot (page.getLocalBounds())));
    // The faders stand in front of the meters they share their place with.
    auto& c = page.cabPanel;
    // A higher child index is further in front. The first fader is compared with the last meter,
    // so if both rows are added in order, this one check covers all the pairs.
    EXPECT_GT (c.getIndexOfChildComponent (c.gainSliders[0].get()), c.getIndexOfChildComponent (c.meters[4].get()));
    // The meter backdrop holds the control bar and its stripes.
    EXPECT_EQ (page.meterBackdrop().getBounds(), juce::Rectangle<int> (0, 0, 1250, 53));
}

TEST (AmpPage, CtrlOnAModelButtonLightsTheDefaultModelAndPlaysIt)
{
    AmpPage t;
    // Three different models keep the possible outcomes apart: 3 is current, 4 is pressed and 0 is
    // the default, so staying put or following the pressed button would both fail.
    t.setFromHost (206, 3.0f);
    auto& heads = t.heads();
    ASSERT_TRUE (heads.selectButtons[3]->getToggleState());

    auto& pressed = *heads.selectButtons[4];
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    // The mouse handlers are called directly because a triggered click can't carry the Ctrl key.
    pressed.mouseDown (kittest::press (pressed, ctrl));
    pressed.mouseUp (kittest::press (pressed, ctrl));
    kittest::runMessages (20);
    t.fixture.processor->getParameterList().refreshFlaggedWidgets();

    for (int i = 0; i < (int) heads.selectButtons.size(); ++i)
        EXPECT_EQ (heads.selectButtons[(size_t) i]->getToggleState(), i == 0) << i;
    EXPECT_FLOAT_EQ (t.list().getParameter (206), 0.0f) << "the default model";
    EXPECT_EQ (heads.getCurrentHead(), 0);
    EXPECT_TRUE (heads.head (0).isVisible());

    // Ctrl on the default's own lit button changes nothing.
    heads.selectButtons[0]->mouseDown (kittest::press (*heads.selectButtons[0], ctrl));
    EXPECT_TRUE (heads.selectButtons[0]->getToggleState());
    EXPECT_FLOAT_EQ (t.list().getParameter (206), 0.0f);
}

TEST (AmpPage, TheThreeChannelFacesLightTheChosenChannelsSelector)
{
    AmpPage t;
    for (int face : { 4, 5 })
    {
        auto* head = dynamic_cast<AmpHeadTriple*> (&t.heads().head (face));
        ASSERT_NE (head, nullptr) << face;
        ASSERT_EQ (head->channelSelectors.size(), 3u);
        for (auto* selector : head->channelSelectors)
        {
            ASSERT_EQ (selector->getBounds().getWidth(), 22);
            // The state is changed silently, so only the picture changes and no channel is written
            // between the two paintings.
            selector->setToggleState (false, juce::dontSendNotification);
            const auto off = kittest::paint (*selector);
            selector->setToggleState (true, juce::dontSendNotification);
            const auto on = kittest::paint (*selector);
            // Both states draw a whole frame of the selector's size, and they differ.
            int drawnOff = 0, drawnOn = 0, differing = 0;
            // Counts the pixels drawn in each state and those that differ. All three counts are
            // needed: a selector that was blank when dark would still differ from its lit picture.
            for (int y = 0; y < on.getHeight(); ++y)
                for (int x = 0; x < on.getWidth(); ++x)
                {
                    drawnOff += off.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                    drawnOn += on.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                    differing += off.getPixelAt (x, y) != on.getPixelAt (x, y) ? 1 : 0;
                }
            EXPECT_GT (drawnOn, 50) << face << " channel " << selector->index << " lit";
            EXPECT_GT (drawnOff, 50) << face << " channel " << selector->index << " dark";
            EXPECT_GT (differing, 20) << face << " channel " << selector->index;
        }
    }
}

TEST (AmpPage, StereoMetersDrawLeftAndRightAtTheirEdges)
{
    AmpPage t;
    auto& page = *t.page;
    // Bottom strip meters: left along the top edge, right along the bottom edge (page y 543 and 563).
    page.inMeter->setLevels (0.0f, -60.0f);
    auto painted = kittest::paint (*page.inMeter);
    // Paints the same meter at -70 on both sides as the reference, so that whatever differs from
    // it is a level bar and not the background.
    const auto backdropOnly = [&] {
        page.inMeter->setLevels (-70.0f, -70.0f);
        return kittest::paint (*page.inMeter);
    }();
    auto rowChanged = [] (const juce::Image& a, const juce::Image& b, int y) {
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
        return false;
    };
    // The meter is 32 rows high: the left bar fills rows 0 to 11, the right bar rows 20 to 31,
    // with a gap of eight rows between them. Row 20 is 563 on the page.
    EXPECT_TRUE (rowChanged (painted, backdropOnly, 0));
    EXPECT_TRUE (rowChanged (painted, backdropOnly, 11));
    // The right channel stands at -60 and the reference at -70, so this also requires that -60
    // draws no bar at all.
    for (int y = 12; y < 32; ++y)
        EXPECT_FALSE (rowChanged (painted, backdropOnly, y)) << "the right channel is silent, row " << y;
    page.inMeter->setLevels (-60.0f, 0.0f);
    painted = kittest::paint (*page.inMeter);
    // Checks the boundary exactly: row 19 is the last of the gap and row 20 the first of the right
    // bar.
    EXPECT_FALSE (rowChanged (painted, backdropOnly, 19));
    EXPECT_TRUE (rowChanged (painted, backdropOnly, 20));
    EXPECT_TRUE (rowChanged (painted, backdropOnly, 31));

    // Cabinet channel meters: left at the left edge, right at the right edge.
    auto& meter = *page.cabPanel.meters[0];
    meter.setLevels (-70.0f, -70.0f);
    const auto quiet = kittest::paint (meter);
    meter.setLevels (0.0f, 0.0f);
    const auto loud = kittest::paint (meter);
    auto columnChanged = [&] (int x) {
        for (int y = 0; y < loud.getHeight(); ++y)
            if (loud.getPixelAt (x, y) != quiet.getPixelAt (x, y))
                return true;
        return false;
    };
    const int w = meter.getWidth();
    EXPECT_TRUE (columnChanged (0));
    EXPECT_TRUE (columnChanged (w - 1));
    // The fader is drawn over the middle of the meter, so the two bars have to leave that column
    // free.
    EXPECT_FALSE (columnChanged (w / 2)) << "nothing in the middle under the fader";
}

TEST (AmpPictures, EveryFrontNamesItsSwitchesUnderThemOnItsPlate)
{
    // Each row: a front, a switch's place as the page puts it, and whether its
    // name stands above it (the channel selectors) instead of under it.
    const struct { const char* face; juce::Rectangle<int> place; bool above; } switches[] = {
        { "ampFace0", { 338, 329, 36, 28 }, false }, { "ampFace0", { 385, 329, 36, 28 }, false },
        { "ampFace1", { 273, 101, 15, 37 }, false }, { "ampFace1", { 560, 101, 15, 37 }, false },
        { "ampFace1", { 768, 101, 15, 37 }, false }, { "ampFace2", { 241, 149, 29, 44 }, false },
        { "ampFace2", { 957, 161, 26, 28 }, false }, { "ampFace3", { 144, 311, 46, 52 }, false },
        { "ampFace3", { 200, 311, 46, 52 }, false }, { "ampFace4", { 105, 316, 37, 37 }, false },
        { "ampFace4", { 544, 301, 22, 20 }, true },  { "ampFace4", { 544, 353, 22, 20 }, false },
        { "ampFace5", { 962, 301, 22, 20 }, true },  { "ampFace5", { 962, 353, 22, 20 }, false },
    };
    for (const auto& s : switches)
    {
        const auto face = KVPictures::get (s.face);
        ASSERT_TRUE (face.isValid()) << s.face;
        // The caption's band: the plate's colour with writing on it shows
        // several clearly different colours; a bare plate shows a smooth gradient.
        const auto band = juce::Rectangle<int> (s.place.getCentreX() - 20, s.above ? s.place.getY() - 12 : s.place.getBottom() + 1, 40, 11);
        int ink = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
        {
            // The reference is the leftmost pixel of the same row, so a plate that gets darker
            // from top to bottom is not counted as writing. It requires the caption to leave that
            // pixel bare.
            const auto plate = face.getPixelAt (band.getX(), y);
            for (int x = band.getX(); x < band.getRight(); ++x)
            {
                const auto c = face.getPixelAt (x, y);
                ink += std::abs (c.getPerceivedBrightness() - plate.getPerceivedBrightness()) > 0.25f ? 1 : 0;
            }
        }
        // More than 15 of the strip's 440 pixels must stand out, so a few stray dots do not pass
        // as a name.
        EXPECT_GT (ink, 15) << s.face << " switch at " << s.place.toString() << " has no name";
    }
}

TEST (AmpPictures, TheGrilleWeaveStaysOnTheCloth)
{
    // The cabinet stands 24 pixels in from the picture's sides: nothing is drawn there.
    for (int type = 0; type < 7; ++type)
    {
        const auto cab = KVPictures::get ("ampCab" + juce::String (type));
        ASSERT_TRUE (cab.isValid()) << type;
        int drawn = 0;
        // Four columns on the left and their mirror images on the right, all inside the 24 pixel
        // margin. A single pixel that is not fully transparent is enough to fail.
        for (int y = 0; y < cab.getHeight(); ++y)
            for (int x : { 0, 5, 12, 20, cab.getWidth() - 21, cab.getWidth() - 13, cab.getWidth() - 6, cab.getWidth() - 1 })
                drawn += cab.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (drawn, 0) << "ampCab" << type << ": the weave shows beside the cabinet";
    }
    // On a front, the chassis band between the edge and the grille is the chassis alone.
    for (int model = 0; model < 6; ++model)
    {
        const auto face = KVPictures::get ("ampFace" + juce::String (model));
        // One pixel at half height stands for the whole chassis. The comparison is exact, so the
        // sampled columns must have this one flat colour; a gradient or texture on the chassis
        // would fail just as the weave would.
        const auto chassis = face.getPixelAt (14, face.getHeight() / 2);
        int woven = 0;
        // The top and bottom 60 rows are left out, so only the straight side bands are compared,
        // at three columns on each side.
        for (int y = 60; y < face.getHeight() - 60; ++y)
            for (int x : { 10, 14, 18, face.getWidth() - 19, face.getWidth() - 15, face.getWidth() - 11 })
                woven += face.getPixelAt (x, y) != chassis ? 1 : 0;
        EXPECT_EQ (woven, 0) << "ampFace" << model << ": the weave shows on the chassis";
    }
}
