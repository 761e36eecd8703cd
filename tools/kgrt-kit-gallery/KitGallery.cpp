/*
 * Builds a fixed-size sheet of widgets and draws it into an image. The constructor stacks three
 * skinned panels and a dialog strip; buildPanel fills each panel, and Panel::add records every
 * widget for ownership, caption drawing and, if it is an automation control, refreshing. Bound
 * widgets get their parameter values from the shared list and are handed one shared writer.
 * refreshFromParameters must run after parameter changes made elsewhere, since it is what pushes
 * the current values into the controls, the envelope and the meters; render then paints whatever
 * they hold.
 */
#include "KitGallery.h"

#include "params/KVParameterList.h"
#include "plugin/KVLocalisedStrings.h"
#include "plugin/KVPluginExtAPI.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/KVADSRCurve.h"
#include "ui/foundation/KVTableListBoxV1.h"
#include "ui/foundation/WhiteComponent.h"
#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXRoundPoint.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVClickButton.h"
#include "ui/foundation/KVImageIndexButton.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVPopUpIndexButton.h"
#include "ui/foundation/KVLookAndFeel.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVMultipleSlidersV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVSlider.h"
#include "ui/foundation/KVSliderAndKnobLabel.h"
#include "ui/foundation/KVSliderH.h"
#include "ui/foundation/KVSpinner.h"
#include "ui/foundation/KVStarsV1.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVString.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/foundation/KVTuner.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Parameters the gallery binds: a spread of kinds and ranges.
constexpr int mic1Volume = 0, mic2Volume = 1, masterVolume = 2, pan = 3, doublingToggle = 9, releaseGain = 10,
              fretSoundToggle = 13, capo = 15, strumTime = 20, seqQuantize = 32, eqFrequency = 83;

// The look of one panel. The look-and-feel is borrowed from its class's shared default, so a Skin
// can be copied freely and must not delete it.
struct Skin
{
    // Also the lookup key for the translated panel title, so changing the wording can lose its
    // translation.
    const char* name;
    juce::LookAndFeel* lookAndFeel;
    juce::Colour background, caption, frame;
};

// Indices 0 and 1 choose the first two skins, and anything else falls through to White. buildPanel
// tests for index 2 separately to pick colours and images for a light background, so the order
// here and those tests must change together.
Skin skinFor (int index)
{
    switch (index)
    {
        case 0: return { "Dark", &KVLookAndFeelV1::getDefault(), juce::Colour (0xff1b1d20), juce::Colour (0xff8c939b), juce::Colour (0xff2c3035) };
        case 1: return { "First generation", &KVLookAndFeel::getDefault(), juce::Colour (0xff23303c), juce::Colour (0xff9fb4c6), juce::Colour (0xff34475a) };
        default: return { "White", &KVLookAndFeelWhite::getDefault(), juce::Colour (0xfff4f4f4), juce::Colour (0xff707070), juce::Colour (0xffdadada) };
    }
}

/** The section titles' face: translated titles need the Chinese face's characters. */
juce::Font titleFont()
{
    return (KVLocalisedStrings::langType_ == 1 ? KVLookAndFeelWhite::titleCNFontInfo_
                                               : KVLookAndFeelWhite::titleENFontInfo_).getFont();
}

// A captioned frame painted behind the widgets; the area is in panel coordinates and includes the
// caption strip at the bottom.
struct Cell
{
    juce::String caption;
    juce::Rectangle<int> area;
};
} // namespace

// One skin's strip. The widgets vector owns the components, while bound and meters are plain
// pointers into it, so a widget must not be removed from widgets without also clearing it from
// those lists.
struct KitGallery::Panel : public juce::Component
{
    Skin skin;
    std::vector<Cell> cells;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<int> thresholds { 95, 63, 47, 31 };
    // Widgets that refreshFromParameters updates; add fills this by itself, so a new parameter
    // widget needs no registration.
    std::vector<KVAutomationControl*> bound;
    // Filled by hand in buildPanel, because meters are fed a level computed from the master volume
    // and are not refreshed through update.
    std::vector<FXMeter*> meters;
    std::vector<juce::Rectangle<int>> slots;   // fader tracks, drawn by the background
    KVString* string = nullptr;

    // Constructs a widget from the trailing arguments, shows it and records it with a new cell.
    // The cell argument only places the frame and caption; the caller still has to set the
    // widget's bounds. Since each call adds a cell, a caller that puts a second widget into the
    // same cell pops the extra entry afterwards, or the frame would be drawn twice.
    template <typename W, typename... Args>
    W& add (const juce::String& caption, juce::Rectangle<int> cell, Args&&... args)
    {
        auto widget = std::make_unique<W> (std::forward<Args> (args)...);
        auto& w = *widget;
        addAndMakeVisible (w);
        // The cast looks at the finished object, so it finds the control interface whichever
        // widget class W is, and gives null for purely decorative widgets.
        if (auto* control = dynamic_cast<KVAutomationControl*> (&w))
            bound.push_back (control);
        // Moving the pointer leaves the component itself where it is, so w and the pointer in
        // bound stay valid, even when the vector grows later.
        widgets.push_back (std::move (widget));
        cells.push_back ({ caption, cell });
        return w;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (skin.background);
        g.setColour (skin.frame);
        g.drawRect (getLocalBounds().reduced (4), 1);
        g.setColour (skin.caption);
        g.setFont (titleFont());
        g.drawText (juce::translate (skin.name).toUpperCase(), 16, 8, 400, 22, juce::Justification::centredLeft);
        g.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f));
        // Fader tracks are painted here, behind the child widgets, so that the thumbs lie on top
        // of them.
        for (const auto& slot : slots)
        {
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (slot.toFloat(), 2.0f);
            g.setColour (skin.caption.withAlpha (0.35f));
            // Scale marks every 14 pixels, left of the track. A 110-pixel track gets marks at
            // offsets 6, 20, 34 and so on to 104, eight in all, as the loop stops before offset
            // 106.
            for (int y = slot.getY() + 6; y < slot.getBottom() - 4; y += 14)
                g.fillRect (slot.getX() - 8, y, 5, 1);
        }
        for (const auto& cell : cells)
        {
            g.setColour (skin.frame);
            g.drawRoundedRectangle (cell.area.toFloat().reduced (2.0f), 4.0f, 1.0f);
            g.setColour (skin.caption);
            // The caption takes 14 pixels starting 18 above the cell's bottom edge, inside the 20
            // pixels that place keeps free in buildPanel.
            g.drawText (cell.caption, cell.area.getX(), cell.area.getBottom() - 18, cell.area.getWidth(), 14,
                        juce::Justification::centred);
        }
    }
};

/** The white skin's dialog pieces: the product's own alert box (a question
    with OK and Cancel), the envelope editor and a table list. */
struct KitGallery::Dialogs : public juce::Component, private KVTableListBoxModel
{
    // The table receives this object as its model while the object is still being built, so the
    // model's methods should not depend on members that are set later in this body.
    Dialogs (KVPluginExtAPI& api, KVParameterList& list) : envelope (&api, &list, 321), table (this)
    {
        setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        // An alert box is a window of its own, made on the desktop: without a
        // display there is none to show, and its place says so.
        if (hasDisplay())
        {
            alert = std::make_unique<KVAlertWindow> ("Unsaved chords",
                                                     juce::translate ("Unsaved changes will be lost. Do you want to proceed?"),
                                                     true);
            // The box is taken off the desktop and made a child, because painting the gallery
            // reaches only its child components, not separate windows.
            alert->removeFromDesktop();
            addAndMakeVisible (*alert);
        }
        addAndMakeVisible (envelope);
        table.getHeader().addColumn ("Name", 1, 150);
        table.getHeader().addColumn ("Value", 2, 80);
        addAndMakeVisible (table);
        table.selectRow (2);
    }

    // The look-and-feel is shared and not owned, so it is detached before the child widgets are
    // destroyed.
    ~Dialogs() override { setLookAndFeel (nullptr); }

    static bool hasDisplay()
    {
        // A DISPLAY variable that is set but empty counts as no display.
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    // alertBoxArea is in gallery coordinates, with y = 3 * 340 + 34 = 1054. This strip starts at y
    // = 1020, so the same place is y = 34 here; x needs no change as the strip starts at 0.
    juce::Rectangle<int> alertArea() const { return KitGallery::alertBoxArea().withY (34); }

    void resized() override
    {
        // The alert stays null without a display, so each use has to test for it.
        if (alert != nullptr)
            alert->setBounds (alertArea());
        envelope.setBounds (484, 50, 480, 150);
        table.setBounds (976, 30, 262, 230);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffe2e4e7));
        g.setColour (juce::Colour (0xff707070));
        g.setFont (titleFont());
        g.drawText (juce::translate ("White").toUpperCase() + " - DIALOGS", 16, 6, 400, 22, juce::Justification::centredLeft);
        if (alert == nullptr)
        {
            g.setFont (KVLookAndFeelWhite::textFont());
            g.drawText ("The alert box is a window: it is drawn only with a display.", alertArea(),
                        juce::Justification::centred);
        }
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        // The tablature face and the Chinese face, under the envelope.
        g.setColour (juce::Colour (0xff202020));
        g.setFont (KVLookAndFeelV1::tabFontInfo_.getFont().withHeight (22.0f));
        g.drawText ("0123456789 s FGHIJ efghi :;< pqr tuvwxy mnmn o", 484, 206, 480, 30, juce::Justification::centredLeft, false);
        g.setFont (KVLookAndFeelWhite::textCNFontInfo_.getFont().withHeight (14.0f));
        // The escaped bytes are wrapped in CharPointer_UTF8 because a JUCE string made from a
        // plain char pointer expects ASCII only.
        g.drawText (juce::translate ("OK") + " / " + juce::translate ("Cancel") + "    "
                        + juce::String (juce::CharPointer_UTF8 ("\xe9\x94\xae\xe7\x9b\x98\xe6\xa8\xa1\xe5\xbc\x8f")),
                    484, 238, 480, 20, juce::Justification::centredLeft);
    }

    // paintCell uses the row directly as an index into CATEGORIES, so this count must not exceed
    // the number of entries there.
    int getNumRows() override { return 7; }
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        g.setColour (KVLookAndFeelWhite::textColour_);
        g.setFont (KVLookAndFeelWhite::textFont());
        const auto text = column == 1 ? CATEGORIES[row] : juce::String (row + 1);
        g.drawText (text, 6, 0, width - 6, height, juce::Justification::centredLeft);
    }

    std::unique_ptr<KVAlertWindow> alert;
    KVADSRCurve envelope;
    KVTableListBoxV1 table;
};

// Widgets keep using the writer they are given, and members are destroyed in reverse order of
// declaration. The header declares panels after writer, so the widgets go first; keep that order.
KitGallery::KitGallery (KVPluginExtAPI& api, KVParameterList& l) : list (l), writer (api, l)
{
    for (int i = 0; i < 3; ++i)
    {
        auto panel = std::make_unique<Panel>();
        // The skin has to be in place before buildPanel runs, which reads its caption colour, and
        // the look-and-feel is set first so that widgets find it as soon as they are added.
        panel->skin = skinFor (i);
        panel->setLookAndFeel (panel->skin.lookAndFeel);
        panel->setBounds (0, i * panelHeight, galleryWidth, panelHeight);
        addAndMakeVisible (*panel);
        buildPanel (*panel, i);
        panels.push_back (std::move (panel));
    }
    dialogs = std::make_unique<Dialogs> (api, list);
    dialogs->setBounds (0, 3 * panelHeight, galleryWidth, dialogHeight);
    addAndMakeVisible (*dialogs);
    setSize (galleryWidth, 3 * panelHeight + dialogHeight);
    // Comes last because it walks the finished panels and the dialogs; the widgets then show the
    // list's current values from the first drawing on.
    refreshFromParameters();
}

KitGallery::~KitGallery()
{
    // Detaches the shared look-and-feels while the panels still exist; the panels themselves are
    // freed afterwards with the members.
    for (auto& panel : panels)
        panel->setLookAndFeel (nullptr);
}

// Lays out two rows of cells from left to right, in blocks that each take a cell, add widgets and
// position them. The blocks share the running x, so inserting or widening one shifts all that
// follow in its row. The index selects the skin's variants and varies the sample states between
// panels.
void KitGallery::buildPanel (Panel& p, int index)
{
    const int top = 36, cellH = 184;
    int x = 12;
    // Hands out the next cell and moves x on by its width plus a gap of 6: the first, 96 wide,
    // spans 12 to 108 and the next starts at 114.
    auto cell = [&] (int width) {
        const juce::Rectangle<int> r (x, top, width, cellH);
        x += width + 6;
        return r;
    };
    // Centres a widget in the cell above the 20-pixel caption strip, with dy as a vertical shift.
    // A 140-high fader in a 184-high cell sits (184 - 20 - 140) / 2 = 12 pixels below the cell's
    // top.
    auto place = [] (juce::Component& c, juce::Rectangle<int> r, int w, int h, int dy = 0) {
        c.setBounds (r.getCentreX() - w / 2, r.getY() + (r.getHeight() - 20 - h) / 2 + dy, w, h);
    };

    {
        auto r = cell (96);
        auto& knob = p.add<KVKnob> ("Master", r, &writer, KVPictures::get ("knob52"), &list, masterVolume, 0.01);
        place (knob, r, 52, 52, -16);
        auto& readout = p.add<KVSliderAndKnobLabel> ("", {});
        // Positioned from the knob's bottom edge, so the knob has to be placed first.
        readout.setBounds (r.getX() + 8, knob.getBottom() + 8, r.getWidth() - 16, 20);
        readout.setColour (juce::Label::textColourId, index == 2 ? juce::Colour (0xff3c3c3c) : p.skin.caption.brighter (0.6f));
        readout.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
        readout.setOwner (&knob);
        // The readout shares the knob's cell and was added with an empty area, so its own entry is
        // dropped.
        p.cells.pop_back();
    }
    {
        auto r = cell (72);
        place (p.add<KVKnob> ("Pan", r, &writer, KVPictures::get ("knob36"), &list, pan, 1.0), r, 36, 36);
    }
    {
        auto r = cell (60);
        place (p.add<KVTuner> ("Capo", r, &writer, KVPictures::get ("tunerStrip"), &list, capo), r, 39, 39);
    }
    {
        auto r = cell (48);
        auto& fader = p.add<KVSlider> ("Mic 1", r, &writer, KVPictures::get ("faderThumb"), &list, mic1Volume, 0.01);
        place (fader, r, 13, 140);
        // Derived from the fader's final bounds, so it follows place; the track is 30 pixels
        // shorter than the fader, 15 at each end.
        p.slots.push_back (fader.getBounds().withSizeKeepingCentre (4, 140 - 30));
    }
    {
        auto r = cell (48);
        auto& fader = p.add<FXSlider> ("Mic 2", r, &writer, KVPictures::get ("faderThumb"), &list, mic2Volume, 0.01);
        place (fader, r, 13, 140);
        p.slots.push_back (fader.getBounds().withSizeKeepingCentre (4, 140 - 30));
    }
    {
        auto r = cell (130);
        auto& bar = p.add<KVSliderH> ("Release", r, &writer, KVPictures::get ("barStrip"), &list, releaseGain, 0.01);
        bar.setBounds (r.getX() + 8, r.getY() + 60, 114, 26);
        // The identity transform makes the bounds set above the ones the bar is really shown at.
        bar.setTransform ({});
    }
    {
        auto r = cell (80);
        auto& b = p.add<KVStateButton> ("Doubling", r, &writer, KVPictures::get ("stateButton"), &list, doublingToggle);
        b.setButtonText ("DBL");
        b.font = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (12.0f);
        b.textOffsetX = 8;
        b.textColour = juce::Colour (0xffdcdcdc);
        place (b, r, 60, 26);
    }
    {
        auto r = cell (56);
        place (p.add<FXStateButton> ("Fret", r, &writer, KVPictures::get ("lampSwitch"), &list, fretSoundToggle), r, 26, 26);
    }
    {
        auto r = cell (80);
        juce::StringArray names;
        for (int i = 0; i <= 11; ++i)
            names.add (juce::String (i));
        // Bound to the same parameter as the tuner above, so both show one value after a refresh.
        // The names run from 0 to 11.
        auto& b = p.add<KVPopUpIndexButton> ("Menu", r, &writer, KVPictures::get ("clickButton"), &list, capo, names,
                                             "Capo ");
        b.font = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (12.0f);
        b.textColour = juce::Colour (0xffdcdcdc);
        place (b, r, 60, 26);
    }
    {
        auto r = cell (80);
        // No writer is passed, as this button is not tied to a parameter.
        auto& b = p.add<KVClickButton> ("Click", r, nullptr, KVPictures::get ("clickButton"), KVPictures::get ("hoverVeil"));
        b.setButtonText ("Tap");
        b.font = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (12.0f);
        b.textColour = juce::Colour (0xffdcdcdc);
        place (b, r, 60, 26);
    }
    {
        auto r = cell (96);
        auto& freq = p.add<KVTextSlider> ("EQ freq", r, &writer, KVPictures::get (index == 2 ? "textSliderBackLight" : "textSliderBack"), &list, eqFrequency, 1.0, "Hz", true);
        place (freq, r, 84, 26, -20);
        auto& strum = p.add<KVTextSlider> ("", r, &writer, KVPictures::get (index == 2 ? "textSliderBackLight" : "textSliderBack"), &list, strumTime, 1.0, "ms");
        place (strum, r, 84, 26, 20);
        p.cells.pop_back();
    }
    {
        auto r = cell (128);
        auto& combo = p.add<FXComboBox> ("Quantize", r, &writer, KVPictures::get ("comboStrip"), &list, seqQuantize);
        // Item ids start at 1 because JUCE combo boxes use 0 for no selection.
        for (int i = 0; i < 7; ++i)
            combo.addItem (QUANTIZES[i], i + 1);
        // The entries must exist before the control can show the parameter's value among them.
        combo.update();
        place (combo, r, 120, 26);
    }
    {
        auto r = cell (70);
        auto& left = p.add<FXMeter> ("Meters", r, KVPictures::get ("meterBar"), FXMeter::Direction::upward);
        left.setBounds (r.getCentreX() - 14, r.getY() + 12, 12, 141);
        auto& right = p.add<FXMeter> ("", r, KVPictures::get ("meterBar"), FXMeter::Direction::upward);
        right.setBounds (r.getCentreX() + 2, r.getY() + 12, 12, 141);
        p.cells.pop_back();
        // This assignment replaces the whole list, so it must stay ahead of the Level block, which
        // appends its meter.
        p.meters = { &left, &right };
    }
    {
        auto r = cell (90);
        auto& stars = p.add<KVStarsV1> ("Rating", r, KVPictures::get ("stars"));
        // Gives ratings of 1, 3 and 5 in the three panels.
        stars.setRating (1 + index * 2);
        place (stars, r, 75, 26);
    }
    // Second row: the wider widgets.
    const int top2 = top + cellH + 6, rowH = 104;
    x = 12;
    auto cell2 = [&] (int width) {
        const juce::Rectangle<int> r (x, top2, width, rowH);
        x += width + 6;
        return r;
    };
    {
        auto r = cell2 (230);
        auto& s = p.add<KVString> ("String", r, KVPictures::get ("stringStrip"));
        s.setBounds (r.getX() + 8, r.getY() + 38, 214, 9);
        // The motion is set and advanced by hand, so the drawn picture does not wait for a timer.
        s.vibrating = true;
        s.step();
        p.string = &s;
    }
    {
        auto r = cell2 (320);
        // One handle image for each of the four values in the panel's thresholds.
        std::vector<juce::Image> handles;
        for (const char* name : { "handleStart", "handleAttack", "handleDecay", "handleSustain" })
            handles.push_back (KVPictures::get (name));
        auto& thresholds = p.add<KVMultipleSlidersV1> ("Layers", r, p.thresholds, handles);
        thresholds.setBounds (r.getX() + 10, r.getY() + 14, r.getWidth() - 20, 60);
    }
    {
        auto r = cell2 (110);
        for (int i = 0; i < 3; ++i)
        {
            // Three consecutive images per panel: 0 to 2, 3 to 5, then 6 to 8, so the panels
            // together show all nine. Only the first point keeps its cell.
            auto& point = p.add<FXRoundPoint> (i == 0 ? "Points" : "", r, FXRoundPoint::pointImage ((i + 3 * index) % 9));
            point.setTopLeftPosition (r.getX() + 20 + 26 * i, r.getY() + 34);
            point.highlighted = i == 1;
            if (i > 0)
                p.cells.pop_back();
        }
    }
    {
        auto r = cell2 (272);
        std::vector<juce::Image> options (5, KVPictures::get ("eqTypeOptions"));
        auto& selector = p.add<KVImageIndexButton> ("Filter type", r, nullptr, options);
        selector.setTopLeftPosition (r.getX() + 9, r.getY() + 24);
        // Selects a different option in each panel without notifying listeners; the index must
        // stay below the number of option buttons.
        selector.optionButtons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    }
    {
        auto r = cell2 (180);
        auto& level = p.add<FXMeter> ("Level", r, KVPictures::get ("meterBarH"), FXMeter::Direction::rightward);
        level.setBounds (r.getX() + 13, r.getY() + 36, 153, 12);
        p.meters.push_back (&level);
    }
    {
        // Takes the width left over. Here x is 1154, so the cell is 1250 - 12 - 1154 = 84 wide and
        // ends 12 pixels from the right edge; widening an earlier cell in this row shrinks it.
        auto r = cell2 (galleryWidth - 12 - x);
        auto& spinner = p.add<KVSpinner> ("Busy", r);
        spinner.setBounds (r.getCentreX() - 20, r.getY() + 16, 40, 40);
        // Advances the spinner 1, 5 and 9 steps, so each panel shows another phase.
        for (int i = 0; i <= index * 4; ++i)
            spinner.step();
    }
}

void KitGallery::refreshFromParameters()
{
    if (dialogs != nullptr)
        dialogs->envelope.update();
    for (auto& panel : panels)
    {
        for (auto* control : panel->bound)
            control->update();
        // The meters show what the master volume would give.
        const float volume = list.getParameter (masterVolume);
        // A volume of 2 gives 0 dB and 1 gives about -6 dB. Zero or less is set to -100 dB, as the
        // logarithm has no finite value there.
        const float db = volume > 0.0f ? 20.0f * std::log10 (volume / 2.0f) : -100.0f;
        for (auto* meter : panel->meters)
            meter->setLevel (db);
    }
}

juce::Image KitGallery::render()
{
    // The image starts cleared and uses JUCE's software image type, so its pixels are held in
    // ordinary memory instead of a platform's native image.
    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Paints this component and its visible children straight into the image, so the gallery needs
    // no window of its own; true ignores the component's own alpha level.
    paintEntireComponent (g, true);
    return image;
}

void KitGallery::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
