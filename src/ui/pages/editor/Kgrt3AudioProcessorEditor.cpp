/*
 * Builds the plugin's main window: the guitar in the upper half, one of six pages below it, and
 * separate settings and sample editor windows. Pages are made the first time they are asked for
 * and then kept, and switchToPage() slides, swaps or overlays them while currentPage and
 * pageBeingHidden record who is coming and going. Sliders send their values to the processor, and
 * the way back is applyGuiFlag(), which passes each change flag to the widgets it concerns. While
 * samples load, the editor is disabled under a spinner until the processor's change message
 * arrives. The destructor has to undo the registrations with the controller, the processor and the
 * shared animator.
 */
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"

#include "plugin/LocalAppInfo.h"
#include "plugin/PluginProcessor.h"
#include "presets/KVUpdateCheck.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/editor/KNGFretBoard.h"
#include "ui/pages/editor/KNGMainPanel.h"
#include "ui/pages/fx/FXPanelWrapped.h"
#include "ui/pages/strum/KGStrumPanelV2.h"
#include "ui/pages/amp/KVAmpPanel.h"
#include "ui/pages/editor/KVEmptyPage.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/editor/KVTabPanelV1.h"
#include "ui/pages/editor/KVPick.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/KVSettingsWriter.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/foundation/KVAutomationContentV1.h"
#include "ui/pages/settings/MidiPage.h"
#include "ui/pages/settings/PresetComponent.h"
#include "ui/pages/settings/RifferPage.h"

#include <cstdlib>
#include <utility>

namespace
{
// The parameter behind the pick: above 0.5 the pick is shown and the main page uses its strum
// tooltips.
constexpr int strumModeId = 18;
// Top edge of the lower pages, and also their height wherever a page rectangle is built from it.
constexpr int pageY = 290;

struct PageButtonSpec
{
    const char* picture;
    const char* tooltip;
    const char* page;   // empty for the two window toggles
};
// The order is fixed: an entry's index is the button's number, and the first six must match
// pageNames(). The two window toggles come last so that b < settingsButton tells pages from
// windows.
constexpr PageButtonSpec pageButtonSpecs[Kgrt3AudioProcessorEditor::numPageButtons] = {
    { "pageButtonMain", "Main", "main" },       { "pageButtonStrum", "Vodivuzi", "strum" },
    { "pageButtonRiff", "Riffer", "riff" },     { "pageButtonTab", "Tab", "tab" },
    { "pageButtonAmp", "Amp", "amp" },          { "pageButtonFx", "FX", "fx" },
    { "pageButtonSettings", "Settings", "" },   { "pageButtonEditor", "Editor", "" }
};

// Builds 18 texts, three for each string, with string i lowered by t semitones at index 3 * i + t.
// tunerText1() and tunerText2() depend on that layout.
juce::StringArray makeTunerTexts (bool pitch)
{
    static const char* names[] = { "6E", "5A", "4D", "3G", "2B", "1E" };
    static const int openNotes[] = { 40, 45, 50, 55, 59, 64 };
    static const char* pitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    juce::StringArray texts;
    for (int i = 0; i < 6; ++i)
        for (int t = 0; t < 3; ++t)
        {
            // For the 6E string lowered by two, 40 - 2 = 38; 38 % 12 = 2 gives "D" and 38 / 12 - 2
            // = 1 gives the octave, so the text reads "Pitch: D1(38)".
            const int note = openNotes[i] - t;
            texts.add (pitch ? "Pitch: " + juce::String (pitchNames[note % 12]) + juce::String (note / 12 - 2) + "("
                                   + juce::String (note) + ")"
                             : "String: " + juce::String (names[i]) + " Tuner: " + juce::String (-t));
        }
    return texts;
}
} // namespace

const juce::Rectangle<int> Kgrt3AudioProcessorEditor::fretBoardBound_ { KVFretTables::boardX, KVFretTables::boardY,
                                                                       KVFretTables::boardWidth,
                                                                       KVFretTables::boardHeight };
const juce::StringArray Kgrt3AudioProcessorEditor::tunerTexts1_ = makeTunerTexts (false);
const juce::StringArray Kgrt3AudioProcessorEditor::tunerTexts2_ = makeTunerTexts (true);

Kgrt3AudioProcessorEditor::Kgrt3AudioProcessorEditor (Kgrt3AudioProcessor& p)
    : juce::AudioProcessorEditor (p), KVAutomationControl (&p.getParameterList(), strumModeId), processor (p),
      list (p.getParameterList()), animator (juce::Desktop::getInstance().getAnimator()),
      tooltipWindow (nullptr, 1000)
{
    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    // The processor's change message is what takes the spinner away and enables the editor again
    // after a load.
    processor.addChangeListener (this);
    // Both pictures must be in place before composeBoardImage() and composeLowerHalf() cut their
    // pieces out of them.
    background1 = KVPictures::get ("editorBack");
    background2 = KVPictures::get ("editorOverlay");

    // Pick accentuation: ratio and its humanisation, a knob and a field each.
    accentRatioKnob = std::make_unique<KVKnob> (this, KVPictures::get ("pickAccentKnob"), &list, 5, 0.1);
    // Knob and field carry the same parameter id, 5 here and 6 for the humanisation, so both edit
    // one value.
    accentRatioSlider = std::make_unique<KVTextSlider> (this, KVPictures::get ("headerField"), &list, 5, 0.1);
    accentHumanKnob = std::make_unique<KVKnob> (this, KVPictures::get ("pickAccentKnob"), &list, 6, 0.1);
    accentHumanSlider = std::make_unique<KVTextSlider> (this, KVPictures::get ("headerField"), &list, 6, 0.1);
    accentRatioSlider->setName ("Pick Attack Accentuation Ratio");
    accentHumanSlider->setName ("Pick Attack Accentuation Ratio Humanization");
    for (auto* s : { accentRatioSlider.get(), accentHumanSlider.get() })
    {
        s->colourOverride = juce::Colours::white;
        s->hasColourOverride = true;
        // The fields are 11 pixels high: the skin's 16-point figures would spill over them.
        s->fontOverride = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f);
        s->hasFontOverride = true;
    }
    for (juce::Component* c : { (juce::Component*) accentRatioKnob.get(), (juce::Component*) accentRatioSlider.get(),
                                (juce::Component*) accentHumanKnob.get(), (juce::Component*) accentHumanSlider.get() })
        addAndMakeVisible (c);

    readout1 = std::make_unique<KVLabel> ("", "", juce::Image());
    readout2 = std::make_unique<KVLabel> ("", "", juce::Image());
    for (auto* label : { readout1.get(), readout2.get() })
    {
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffee8a));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label->setFont (juce::Font (15.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        // Added hidden; both labels are handed to the tuners below, and showTunerReadouts() fills
        // in their text.
        addChildComponent (label);
    }
    for (int i = 0; i < 6; ++i)
    {
        // Tuner i edits parameter 300 + i, so the ids run from 300 to 305. The same i picks the
        // string's texts and its place in resized(), so the order of creation matters.
        auto* tuner = tuners.add (new KVTuner (this, KVPictures::get ("tunerStrip"), &list, 300 + i));
        tuner->readouts = { readout1.get(), readout2.get() };
        tuner->addChangeListener (this);
        addAndMakeVisible (tuner);
    }

    headstock = std::make_unique<juce::ImageComponent>();
    headstock->setImage (KVPictures::get ("headstock"));
    // The headstock lies in front of the tuners and overlaps their edges, so clicks have to pass
    // through it to reach them.
    headstock->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*headstock);

    std::vector<const int*> rows;
    for (const auto& row : KVFretTables::rows)
        rows.push_back (row);
    auto& controller = processor.getPluginController();
    // The lambda captures a reference to the processor's controller and not a local object, so it
    // stays valid after the constructor returns, for as long as the processor lives.
    fretBoard = std::make_unique<KNGFretBoard> (composeBoardImage(), fretXL_, fretXR_, rows, fretBoardBound_.getPosition(),
                                                [&controller] (const KVCtrlMsg& m) { return controller.postCtrlMsg (m); });
    // These four are addresses of values held by the controller and the parameter list, so the
    // board can see later changes without being told. Both owners must outlive the board.
    fretBoard->soundingNotes = &controller.getSoundingNotes();
    fretBoard->position = &list.capoPosition;
    fretBoard->capoLogic = &list.capoLogic;
    fretBoard->articulationCode = &list.articulationCode;
    // Unlike the pointers above, this is a copy of parameter 15 as it stands now.
    fretBoard->capo = (int) list.getParameter (15);
    addAndMakeVisible (*fretBoard);

    pick = std::make_unique<KVPick>();
    addChildComponent (*pick);
    // The same test as in update(), needed here because the parameter may already be on when the
    // editor opens.
    pick->setVisible (list.getParameter (strumModeId) > 0.5f);

    stringMarker = std::make_unique<juce::ImageComponent>();
    stringMarker->setImage (KVPictures::get ("manualStringMarker"));
    stringMarker->setInterceptsMouseClicks (false, false);
    addChildComponent (*stringMarker);

    for (int b = 0; b < numPageButtons; ++b)
    {
        auto& button = pageButtons[(size_t) b];
        button = std::make_unique<KVStateButton> (this, KVPictures::get (pageButtonSpecs[b].picture), nullptr, -1);
        // The six page buttons form one radio group, so pressing one releases the others. The
        // settings and editor buttons stay out of it and can be down together with a page button.
        if (b < settingsButton)
            button->setRadioGroupId (1, juce::dontSendNotification);
        button->setTooltip (TRANS (pageButtonSpecs[b].tooltip));
        addAndMakeVisible (*button);
    }

    databaseSelector = std::make_unique<KVPopupImageIndexButton> (
        this, std::vector<std::pair<juce::String, juce::Image>> { { "Finger Library", KVPictures::get ("dbFinger") },
                                                                  { "Pick Library", KVPictures::get ("dbPick") } });
    databaseSelector->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    databaseSelector->setTooltip (TRANS ("DB"));
    selectCurrentDatabase();
    addAndMakeVisible (*databaseSelector);

    presetBar = std::make_unique<PresetComponent> (&list, instrumentPreset, &processor.getInstrument());
    presetBar->setBounds (504, 11, 241, 26);
    addAndMakeVisible (*presetBar);

    headerStrip = std::make_unique<juce::ImageComponent>();
    headerStrip->setImage (KVPictures::get ("headerStrip"));
    headerStrip->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*headerStrip);

    spinner.setBufferedToImage (true);
    // Keeps the spinner in front of pages that are created later and added above the existing
    // children.
    spinner.setAlwaysOnTop (true);
    addChildComponent (spinner);

    // The page the player looked at last, by the name the parameter list keeps.
    const int first = juce::jmax (0, pageNames().indexOf (list.pageName));
    // The first page is set up by hand because switchToPage() needs a current page to hide, and
    // there is none yet. The other pages wait until they are chosen.
    switch (first)
    {
        case strumButton: initStrumPanel(); currentPage = strumPage.get(); break;
        case riffButton: initRiffPanel(); currentPage = riffPage.get(); break;
        case tabButton: initTabPanel(); currentPage = tabPage.get(); break;
        case ampButton: initAmpPanel(); currentPage = ampPage.get(); break;
        case fxButton: initFXPanel(); currentPage = fxPage.get(); break;
        default: initMainPanel(); currentPage = mainPage.get(); break;
    }
    pageButtons[(size_t) first]->setToggleState (true, juce::dontSendNotification);
    currentPage->setVisible (true);
    pageBeingHidden = nullptr;
    // This is the desktop's shared animator, so its messages also arrive for animations other than
    // the page slides; changeListenerCallback() has to allow for that.
    animator.addChangeListener (this);

    tooltipWindow.setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    tooltipWindow.setEnabled (! list.tooltipsOff);

    // Asks the update server once per process, in the background; the About
    // page shows the answer.
    KVUpdateCheck::checkNeedUpdate();

    // Triggers resized(), which uses the buttons, knobs, tuners, board and readouts without null
    // checks, so it must come after they have all been made.
    setSize (editorWidth, editorHeight);
    placeStringMarker (list.forcedString);

    // A development host (kgrt-host edit/snapshot) asks for a page through the
    // environment and reads the refusal from it; it shares this process.
    if (const char* page = std::getenv ("KGRT_EDITOR_PAGE"); page != nullptr && *page != 0)
        if (! showPage (juce::String::fromUTF8 (page)))
            ::setenv ("KGRT_EDITOR_PAGE_ERROR", ("no page named \"" + juce::String::fromUTF8 (page) + "\"").toRawUTF8(), 1);

    // Registered near the end, so that the controller's calls find the widgets ready. The
    // destructor takes it back before anything else.
    controller.setPageActions (this);
    // If the editor is not visible yet, showLoading() does nothing and visibilityChanged() catches
    // up when it appears.
    if (processor.isThreadRunning())
        showLoading();
}

Kgrt3AudioProcessorEditor::~Kgrt3AudioProcessorEditor()
{
    // First of all, so that the controller cannot call into an editor that is being taken apart.
    processor.getPluginController().setPageActions (nullptr);
    if (settingsWindow != nullptr)
        settingsWindow->removeFromDesktop();
    if (sampleEditorWindow != nullptr)
        sampleEditorWindow->removeFromDesktop();
    animator.removeChangeListener (this);
    processor.removeChangeListener (this);
    // The animator outlives the editor, so slides still running must be dropped before the pages
    // are destroyed. With false the pages are not moved to their final places first. Pages that
    // were never made are null and are skipped.
    for (auto* page : { (juce::Component*) mainPage.get(), strumPage.get(), riffPage.get(), tabPage.get(), ampPage.get(),
                        fxPage.get() })
        if (page != nullptr)
            animator.cancelAnimation (page, false);
    // The skins are shared objects set by hand on these components, and JUCE expects them to be
    // detached before the components go.
    tooltipWindow.setLookAndFeel (nullptr);
    databaseSelector->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Cuts the board's rectangle out of both background layers, so that the board can redraw itself
// without help from the editor. A missing picture leaves its layer transparent.
juce::Image Kgrt3AudioProcessorEditor::composeBoardImage() const
{
    const auto area = fretBoardBound_;
    juce::Image board (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (board);
    // The overlay must be drawn second, in the same order as in paint(), or the board would not
    // match its surroundings.
    for (const auto& image : { background1, background2 })
        if (image.isValid())
            g.drawImage (image, 0, 0, area.getWidth(), area.getHeight(), area.getX(), area.getY(), area.getWidth(),
                         area.getHeight());
    return board;
}

// Flattens the part of the background below pageY into one picture of pageY rows, which becomes
// the backdrop of the FX page.
juce::Image Kgrt3AudioProcessorEditor::composeLowerHalf() const
{
    juce::Image half (juce::Image::ARGB, editorWidth, pageY, true);
    juce::Graphics g (half);
    if (background1.isValid())
        g.drawImage (background1, 0, 0, editorWidth, pageY, 0, pageY, editorWidth, pageY);
    // The overlay may be shorter than the window, so just the rows it has below pageY are drawn.
    // An overlay 400 high would give 400 - 290 = 110 rows; one of 290 or less gives none.
    if (background2.isValid() && background2.getHeight() > pageY)
        g.drawImage (background2, 0, 0, editorWidth, background2.getHeight() - pageY, 0, pageY, editorWidth,
                     background2.getHeight() - pageY);
    return half;
}

// A page with a name and a picture, used for the riff and tab pages when the parameter list has no
// riffer or tab player.
std::unique_ptr<juce::Component> Kgrt3AudioProcessorEditor::makeEmptyPage (const juce::String& name,
                                                                          const juce::String& picture) const
{
    return std::make_unique<KVEmptyPage> (name, KVPictures::get (picture));
}

// ---- pages ----------------------------------------------------------------

void Kgrt3AudioProcessorEditor::addLowerPage (juce::Component& page)
{
    // In front of everything made before it, hidden until chosen, in the lower half.
    addChildComponent (page, -1);
    // Sets the position alone; the page keeps the size it gave itself until switchToPage() or a
    // slide sets its bounds.
    page.setTopLeftPosition (0, pageY);
}

// Index and button number are the same thing here: findPage(), showPage() and the constructor turn
// a name into a button number, and switchToPage() goes the other way. A new page needs the same
// place in pageButtonSpecs.
juce::StringArray Kgrt3AudioProcessorEditor::pageNames()
{
    return { "main", "strum", "riff", "tab", "amp", "fx" };
}

// Null means either an unknown name or a page that has not been made yet, so run the matching init
// method first.
juce::Component* Kgrt3AudioProcessorEditor::findPage (const juce::String& name)
{
    switch (pageNames().indexOf (name))
    {
        case mainButton: return mainPage.get();
        case strumButton: return strumPage.get();
        case riffButton: return riffPage.get();
        case tabButton: return tabPage.get();
        case ampButton: return ampPage.get();
        case fxButton: return fxPage.get();
        default: return nullptr;
    }
}

// Like the other init methods, it returns at once if the page exists, so it can be called before
// every switch and the page keeps its state.
void Kgrt3AudioProcessorEditor::initMainPanel()
{
    if (mainPage != nullptr)
        return;
    mainPage = std::make_unique<KNGMainPanel> (KVPictures::get ("pageBackMain"), &processor, &list, this,
                                               &processor.getInstrument());
    addLowerPage (*mainPage);
}

void Kgrt3AudioProcessorEditor::initStrumPanel()
{
    if (strumPage != nullptr)
        return;
    // The strum page works directly on the control module's chord, sequencer and open strings, not
    // on data of its own.
    auto& module = processor.getCtrlModule();
    auto page = std::make_unique<KGStrumPanelV2> (KVPictures::get ("strumPageBackground"), &processor, &list,
                                                  &processor.getPluginController(), this, module.getStrummer().chord,
                                                  module.getSequencer(), module.getOpenStrings().data());
    page->showRiffPage = [this] { clickPageButton (riffButton); };
    strumPage = std::move (page);
    addLowerPage (*strumPage);
}

void Kgrt3AudioProcessorEditor::initRiffPanel()
{
    if (riffPage != nullptr)
        return;
    // Without a riffer there is nothing to edit, so a plain page takes the place. applyGuiFlag()
    // tells the two apart with a dynamic_cast, which gives null for the plain page.
    if (list.riffer == nullptr)
    {
        addLowerPage (*(riffPage = makeEmptyPage ("Riffer", "pageBackPlain")));
        return;
    }
    riffPage = std::make_unique<KVRiffPanelV3> (*list.riffer, &processor, &list, &processor.getPluginController(), this);
    addLowerPage (*riffPage);
}

void Kgrt3AudioProcessorEditor::initTabPanel()
{
    if (tabPage != nullptr)
        return;
    if (list.tabPlayer == nullptr)
    {
        addLowerPage (*(tabPage = makeEmptyPage ("Tab", "pageBackTab")));
        return;
    }
    // Held by its own type until the callbacks are set, because tabPage is a general component
    // pointer that also has to hold the empty page.
    auto page = std::make_unique<KVTabPanelV1> (KVPictures::get ("tabPageBackground"), *list.tabPlayer, &processor,
                                                &list, &processor.getPluginController(), this);
    // After a conversion the page the result lives on comes to the front, as
    // its button would bring it.
    page->showRiffPage = [this] { clickPageButton (riffButton); };
    page->showStrumPage = [this] { clickPageButton (strumButton); };
    tabPage = std::move (page);
    addLowerPage (*tabPage);
}

// Imitates a user's click: the state is changed silently, which also releases the other buttons of
// the radio group, and the handler is then called once by hand.
void Kgrt3AudioProcessorEditor::clickPageButton (int button)
{
    pageButtons[(size_t) button]->setToggleState (true, juce::dontSendNotification);
    buttonClicked (pageButtons[(size_t) button].get());
}

// Unlike the other five pages this one covers the whole editor, so it is not added through
// addLowerPage() and takes no part in the slides.
void Kgrt3AudioProcessorEditor::initAmpPanel()
{
    if (ampPage != nullptr)
        return;
    ampPage = std::make_unique<KVAmpPanel> (KVPictures::get ("ampPageBackground"), &processor, &list);
    // Behind the page buttons and what was made after them, in front of the guitar.
    addChildComponent (*ampPage, getIndexOfChildComponent (pageButtons[mainButton].get()));
    ampPage->setBounds (0, 0, editorWidth, editorHeight);
}

void Kgrt3AudioProcessorEditor::initFXPanel()
{
    if (fxPage != nullptr)
        return;
    auto page = std::make_unique<FXPanelWrapped> (composeLowerHalf(), &processor, &list, &processor.getFxModule());
    // A development host may ask for one unit's page (kgrt-host --page eq).
    if (const char* unit = std::getenv ("KGRT_EDITOR_FX_PAGE"); unit != nullptr && *unit != 0)
        page->getPanel().showUnit (KVFXPanelV1::unitForName (juce::String::fromUTF8 (unit)));
    // The displays use the GL unless the settings say "false"; a development host may ask for software.
    const char* hostGL = std::getenv ("KGRT_EDITOR_GL");
    // Both must agree: the saved setting has to want the GL, and the host's variable must not be
    // "off". An unset variable leaves the decision to the setting.
    page->getPanel().setGLUse (KVFXPanelV1::glWantedBy (KVSettingsWriter::read ("GLEnabled"))
                               && ! (hostGL != nullptr && juce::String (hostGL) == "off"));
    fxPage = std::move (page);
    addLowerPage (*fxPage);
}

// Opens a page or window by name and returns false if the name is unknown. Special names are
// tested first, then the settings pages, and last the six lower pages.
bool Kgrt3AudioProcessorEditor::showPage (const juce::String& name)
{
    if (name == "browser")
    {
        // The instrument preset browser, shown over the editor.
        presetBar->showBrowserIn (*this);
        // The browser counts as shown when its window really exists after the call.
        return presetBar->getBrowserWindow() != nullptr;
    }
    if (name == "sample-editor")
    {
        // Its rows are the loaded database's samples: a load in progress comes first.
        if (processor.isThreadRunning())
            sampleEditorAfterLoad = true;
        else
            openSampleEditor (false);
        return true;
    }
    if (name == "midi-learn")
    {
        // What a right click on the pick accentuation knob opens, inside the editor.
        midiLearnPanel = std::make_unique<KVAutomationContentV1> (*accentRatioKnob);
        // The editor grows if the panel is taller than it, and never gets smaller than its normal
        // height.
        setSize (editorWidth, juce::jmax (editorHeight, midiLearnPanel->getHeight()));
        addAndMakeVisible (*midiLearnPanel);
        midiLearnPanel->setTopLeftPosition ((getWidth() - midiLearnPanel->getWidth()) / 2, 0);
        return true;
    }
    if (name.startsWith ("settings-"))
    {
        // The prefix "settings-" has nine characters, so substring (9) leaves the bare page name
        // to look up.
        const int settingsPage = KVSettingsPanelV1::pageNames().indexOf (name.substring (9));
        if (settingsPage < 0)
            return false;
        // Does nothing if the settings are already open; the page is then changed in the existing
        // window.
        openSettings (false);
        settingsWindow->showPage (settingsPage);
        return true;
    }
    const int index = pageNames().indexOf (name);
    if (index < 0)
        return false;
    // The button is set silently, so switchToPage() has to be called directly for the page to
    // change.
    pageButtons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    switchToPage (index);
    return true;
}

// Makes the page if needed, stores its name and brings it to the front. There are four ways in:
// the amp page covers everything at once, a page replacing the amp page appears at once, with
// animations off the two pages are swapped, and otherwise both slide.
void Kgrt3AudioProcessorEditor::switchToPage (int button)
{
    switch (button)
    {
        case mainButton: initMainPanel(); break;
        case strumButton: initStrumPanel(); break;
        case riffButton: initRiffPanel(); break;
        case tabButton: initTabPanel(); break;
        case ampButton: initAmpPanel(); break;
        case fxButton: initFXPanel(); break;
        default: return;
    }
    // Stored in the parameter list, which outlives the editor, so the next editor opens on the
    // same page.
    list.pageName = pageNames()[button];
    auto* page = findPage (list.pageName);
    // Pressing the button of the current page must stop here, or the page would be hidden as the
    // old one after being shown as the new one.
    if (page == currentPage)
        return;

    if (page == ampPage.get())
    {
        currentPage->setVisible (false);
        // The editor may have grown since the amp page was made, so its bounds are refreshed each
        // time it is shown.
        ampPage->setBounds (getLocalBounds());
        ampPage->setVisible (true);
        pageBeingHidden = currentPage;
        currentPage = page;
        return;
    }

    if (ampPage != nullptr)
        ampPage->setVisible (false);
    // The new page starts just below the bottom edge, so it is out of sight until the slide lifts
    // it.
    page->setTopLeftPosition (0, editorHeight);
    page->setVisible (true);
    auto* old = currentPage;
    pageBeingHidden = old;
    currentPage = page;
    // pageY serves as both the top and the height of the page area.
    const juce::Rectangle<int> shown (0, pageY, editorWidth, pageY);
    if (old == ampPage.get())
    {
        page->setBounds (shown);
        // The amp page was hidden above, so there is nothing left for the animator's message to
        // hide.
        pageBeingHidden = nullptr;
    }
    else if (list.animationOff)
    {
        old->setVisible (false);
        page->setBounds (shown);
    }
    else
    {
        // The old page slides down past the bottom edge while the new one rises, both within 250
        // ms. The final opacity stays 1, so the animator does not hide the old page;
        // changeListenerCallback() does that through pageBeingHidden once the slide is over.
        animator.animateComponent (old, shown.withY (editorHeight), 1.0f, 250, true, 1.0, 1.0);
        animator.animateComponent (page, shown, 1.0f, 250, true, 1.0, 1.0);
    }
}

// ---- callbacks --------------------------------------------------------------

void Kgrt3AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == databaseSelector.get())
    {
        // The selector has already taken the user's choice, and its index counts in the order of
        // the supported databases, as in selectCurrentDatabase().
        const int index = databaseSelector->currentIndex;
        // The editor's rows belong to the database being replaced.
        closeSampleEditor();
        // The selector offers a fixed pair of entries, while the number of supported databases is
        // asked for at run time, so the index is checked before it is used.
        if (index >= 0 && index < LocalAppInfo::getInstance().getNumSupportedDB())
            processor.changeDB (LocalAppInfo::getInstance().getSupportedDBName (index), true);
        return;
    }
    for (int b = 0; b < numPageButtons; ++b)
        if (button == pageButtons[(size_t) b].get())
        {
            // Relies on the button order: numbers below settingsButton are pages, then come the
            // settings toggle and the sample editor toggle.
            if (b < settingsButton)
                switchToPage (b);
            else if (b == settingsButton)
                settingsWindow == nullptr ? openSettings (true) : closeSettings (true);
            else if (sampleEditorWindow == nullptr)
                openSampleEditor (true);
            else
            {
                // The window answers later (it may ask first); the button stays
                // pressed until the window has closed.
                button->setToggleState (true, juce::dontSendNotification);
                sampleEditorWindow->closeButtonPressed();
            }
            return;
        }
}

void Kgrt3AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // The knobs, fields and tuners are both sliders and automation controls, so the cast finds the
    // parameter id. A slider without one is ignored.
    auto* control = dynamic_cast<KVAutomationControl*> (slider);
    if (control == nullptr)
        return;
    // The control is passed along with the value, so the processor knows where the change came
    // from.
    processor.setParameterFromGUI (control->paramId, (float) slider->getValue(), control);
    if (auto* tuner = dynamic_cast<KVTuner*> (slider))
        showTunerReadouts (*tuner);
}

void Kgrt3AudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    // Opens a gesture that sliderDragEnded() closes with the same id; the two must stay paired, so
    // change them together.
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        list.beginParameterChangeGesture (control->paramId);
}

void Kgrt3AudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        list.endParameterChangeGesture (control->paramId);
}

juce::String Kgrt3AudioProcessorEditor::tunerText1 (int tuner, int value)
{
    // Subtracting the value steps forward through the string's three texts: tuner 5 at -2 gives 15
    // + 2 = 17, the last of the 18. Both inputs are clamped, so the index stays within 0 to 17.
    return tunerTexts1_[3 * juce::jlimit (0, 5, tuner) - juce::jlimit (-2, 0, value)];
}

juce::String Kgrt3AudioProcessorEditor::tunerText2 (int tuner, int value)
{
    return tunerTexts2_[3 * juce::jlimit (0, 5, tuner) - juce::jlimit (-2, 0, value)];
}

void Kgrt3AudioProcessorEditor::showTunerReadouts (KVTuner& tuner)
{
    // The place in the list is the string's number. A tuner that is not in the list gives -1 and
    // leaves the readouts alone.
    const int i = tuners.indexOf (&tuner);
    if (i < 0)
        return;
    const int v = (int) tuner.getValue();
    readout1->setText (tunerText1 (i, v), juce::dontSendNotification);
    readout2->setText (tunerText2 (i, v), juce::dontSendNotification);
}

void Kgrt3AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &animator)
    {
        // The message may come from another animation or from the start of a slide, so the old
        // page is hidden only once it has stopped moving.
        if (pageBeingHidden != nullptr && ! animator.isAnimating (pageBeingHidden))
        {
            pageBeingHidden->setVisible (false);
            pageBeingHidden = nullptr;
        }
        return;
    }
    if (source == &processor)
    {
        // For a hidden editor the clean-up is left to visibilityChanged(), which finds the spinner
        // still on when the editor is shown again.
        if (isVisible())
        {
            spinner.setVisible (false);
            setEnabled (true);
            repaint();
        }
        // The flag is cleared as it is read, so a request made during a load opens the sample
        // editor once and not again after later loads.
        if (std::exchange (sampleEditorAfterLoad, false))
            openSampleEditor (false);
        return;
    }
    if (settingsWindow != nullptr && source == settingsWindow.get())
    {
        closeSettings (false);
        return;
    }
    if (sampleEditorWindow != nullptr && source == sampleEditorWindow.get())
    {
        closeSampleEditor();
        return;
    }
    // A tuner can send a change message without a new value; the readouts are then filled for that
    // tuner.
    if (auto* tuner = dynamic_cast<KVTuner*> (source))
        showTunerReadouts (*tuner);
}

void Kgrt3AudioProcessorEditor::openSettings (bool onDesktop)
{
    // One settings window at a time; a second request leaves the open one as it is.
    if (settingsWindow != nullptr)
        return;
    settingsWindow = std::make_unique<KVSettingsPanelV1> (&processor, &list, &processor.getInstrument(),
                                                          &processor.getPluginController());
    // A change on either the MIDI or the riffer page makes the processor apply its MIDI export
    // settings again.
    settingsWindow->getMidiPage().exportSettingsChanged = [this] { processor.applyMidiExportSettings(); };
    settingsWindow->getRifferPage().exportSettingsChanged = [this] { processor.applyMidiExportSettings(); };
    // The window reports its own closing with a change message, which leads to closeSettings
    // (false).
    settingsWindow->addChangeListener (this);
    pageButtons[settingsButton]->setToggleState (true, juce::dontSendNotification);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (! onDesktop || display == nullptr)
    {
        // Inside the editor (a snapshot, or no screen to put a window on).
        addAndMakeVisible (*settingsWindow);
        settingsWindow->setCentrePosition (getLocalBounds().getCentre());
        return;
    }
    settingsWindow->setCentrePosition (display->userArea.getCentre());
    settingsWindow->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    settingsWindow->setAlwaysOnTop (list.dialogsOnTop);
    if (list.animationOff)
        settingsWindow->setVisible (true);
    else
    {
        // The opacity must be 0 first: JUCE's fadeIn() does nothing for a component that is
        // already visible and fully opaque.
        settingsWindow->setAlpha (0.0f);
        settingsWindow->setVisible (true);
        animator.fadeIn (settingsWindow.get(), 250);
    }
    settingsWindow->toFront (true);
}

// On the desktop the window presents itself; otherwise its panel is taken out and placed inside
// the editor. In both cases sampleEditorWindow stays alive and marks the editor as open.
void Kgrt3AudioProcessorEditor::openSampleEditor (bool onDesktop)
{
    if (sampleEditorWindow != nullptr)
        return;
    sampleEditorWindow = std::make_unique<KVSampleEditorWindowV1> (&list, &processor.getInstrument());
    sampleEditorWindow->addChangeListener (this);
    pageButtons[editorButton]->setToggleState (true, juce::dontSendNotification);
    if (onDesktop && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        sampleEditorWindow->present (list.dialogsOnTop);
        return;
    }
    // A snapshot: the panel inside the editor, which grows to hold it.
    auto& panel = sampleEditorWindow->getEditor();
    // The window has to let go of the panel before the editor takes it as a child. The window is
    // not shown here, but it must be kept, because closeSampleEditor() asks it for the panel
    // again.
    sampleEditorWindow->clearContentComponent();
    // Done before the panel is centred, since the position below is worked out from the editor's
    // width.
    setSize (editorWidth, juce::jmax (editorHeight, panel.getHeight()));
    addAndMakeVisible (panel);
    panel.setTopLeftPosition ((getWidth() - panel.getWidth()) / 2, 0);
}

void Kgrt3AudioProcessorEditor::closeSampleEditor()
{
    if (sampleEditorWindow == nullptr)
        return;
    pageButtons[editorButton]->setToggleState (false, juce::dontSendNotification);
    // Has an effect when the panel was placed inside the editor and none when it sits in its own
    // window. It must happen before the window is destroyed, while getEditor() can still be
    // called.
    removeChildComponent (&sampleEditorWindow->getEditor());
    sampleEditorWindow->setVisible (false);
    sampleEditorWindow->removeFromDesktop();
    sampleEditorWindow.reset();
}

// The settings button passes true and the window's own message passes false. Either way the window
// is destroyed before the method returns, so a pointer to it must not be used afterwards.
void Kgrt3AudioProcessorEditor::closeSettings (bool fade)
{
    if (settingsWindow == nullptr)
        return;
    pageButtons[settingsButton]->setToggleState (false, juce::dontSendNotification);
    // The fade runs on a proxy image, so the window itself goes at once.
    if (fade && settingsWindow->isShowing() && settingsWindow->isOnDesktop())
        animator.fadeOut (settingsWindow.get(), 250);
    animator.cancelAnimation (settingsWindow.get(), false);
    settingsWindow->setVisible (false);
    // Has no effect if the window was a child of the editor instead of standing on the desktop.
    settingsWindow->removeFromDesktop();
    settingsWindow.reset();
}

// Brings the pick and the main page in line with the strum mode parameter. The main page is made
// on demand, so it may be missing.
void Kgrt3AudioProcessorEditor::update()
{
    const bool strumMode = list.getParameter (strumModeId) > 0.5f;
    pick->setVisible (strumMode);
    if (mainPage != nullptr)
    {
        mainPage->useStrumTooltips (strumMode);
        mainPage->checkKeyboardState();
    }
}

// ---- controller refresh ---------------------------------------------------

void Kgrt3AudioProcessorEditor::applyGuiFlag (int flag)
{
    auto& controller = processor.getPluginController();
    // Pages are made on demand, so each case that concerns one checks that it exists. The
    // dynamic_casts also skip the empty riff and tab pages.
    switch (flag)
    {
        case kgFlagKeyboardSkin:
            if (mainPage != nullptr)
                mainPage->keyboardViewport->setSkin (list.keyboardSkin);
            break;
        case kgFlagStrokeUp:
        case kgFlagStrokeDown:
            // Flag 2 sweeps from string 0 up to string 5, flag 3 back down.
            pick->stroke (flag == kgFlagStrokeUp,
                          KGLocalPluginController::pickStrokeMs ((int) list.getParameter (20), (int) list.getParameter (19)));
            break;
        case kgFlagPickToNote:
            // The pick goes to the string of the note added last. The check matters because back()
            // on an empty list is undefined.
            if (! controller.getSoundingNotes().empty())
                pick->moveTo (controller.getSoundingNotes().back().playedString);
            break;
        case kgFlagTooltips:
            tooltipWindow.setEnabled (! list.tooltipsOff);
            // Disabling the tooltip window stops further tips, and hideTip() removes one that is
            // on screen at that moment.
            if (list.tooltipsOff)
                tooltipWindow.hideTip();
            break;
        case kgFlagSoundingNotes:
            fretBoard->updateStrings();
            // An open sample editor follows the playing and selects the sample the instrument used
            // last.
            if (sampleEditorWindow != nullptr)
                sampleEditorWindow->getEditor().selectSample (processor.getInstrument().lastSample);
            break;
        case kgFlagAlwaysOnTop:
            // Staying on top concerns desktop windows, so a panel shown inside the editor is left
            // out.
            if (sampleEditorWindow != nullptr && sampleEditorWindow->isOnDesktop())
                sampleEditorWindow->setAlwaysOnTop (list.dialogsOnTop);
            if (settingsWindow != nullptr && settingsWindow->isOnDesktop())
                settingsWindow->setAlwaysOnTop (list.dialogsOnTop);
            if (auto* riff = dynamic_cast<KVRiffPanelV3*> (riffPage.get()))
                riff->applyGuiFlag (flag);
            break;
        case kgFlagArticulation:
            // The keyboard and the board both depend on the articulation, so both are refreshed,
            // the keyboard just when its page exists.
            if (mainPage != nullptr)
                mainPage->checkKeyboardState();
            fretBoard->repaint();
            break;
        case kgFlagFretBoard:
            fretBoard->repaint();
            break;
        case kgFlagForcedString:
            placeStringMarker (list.forcedString);
            break;
        case kgFlagKeySwitches:
            if (mainPage != nullptr)
                mainPage->checkKeyboardState();
            break;
        case kgFlagDatabaseSelected:
            selectCurrentDatabase();
            closeSampleEditor();   // a loaded state switched the database
            break;
        case kgFlagTempo:
            // The tempo concerns both the strum and the riff page, so each one that exists is
            // told, whether or not it is in front.
            if (auto* strum = dynamic_cast<KGStrumPanelV2*> (strumPage.get()))
                strum->applyGuiFlag (flag);
            if (auto* riff = dynamic_cast<KVRiffPanelV3*> (riffPage.get()))
                riff->applyGuiFlag (flag);
            break;
        case kgFlagPatternDisplay:
        case kgFlagPatternLoaded:
            if (auto* strum = dynamic_cast<KGStrumPanelV2*> (strumPage.get()))
                strum->applyGuiFlag (flag);
            break;
        case kgFlagRiffPosition:
        case kgFlagRiffChanged:
        case kgFlagRiffBoxes:
        case kgFlagRiffPage:
            if (auto* riff = dynamic_cast<KVRiffPanelV3*> (riffPage.get()))
                riff->applyGuiFlag (flag);
            break;
        case kgFlagTabPosition:
            if (auto* tab = dynamic_cast<KVTabPanelV1*> (tabPage.get()))
                tab->cursorMoved();
            break;
        case kgFlagSongLoaded:
            if (auto* tab = dynamic_cast<KVTabPanelV1*> (tabPage.get()))
                tab->songLoaded();
            break;
        default:
            break;
    }
}

void Kgrt3AudioProcessorEditor::refreshWidgets()
{
    list.refreshFlaggedWidgets();
}

void Kgrt3AudioProcessorEditor::placeStringMarker (int s)
{
    // The control module writes the index; anything outside the six strings hides the marker.
    if (s < 0 || s > 5)
    {
        stringMarker->setVisible (false);
        return;
    }
    // The tables run the other way round from the string index: string 0 uses entry 5 and string 5
    // uses entry 0.
    stringMarker->setBounds (strManX_[5 - s], strManY_[5 - s], 8, 9);
    stringMarker->setVisible (true);
}

void Kgrt3AudioProcessorEditor::selectCurrentDatabase()
{
    const auto& info = LocalAppInfo::getInstance();
    int index = -1;
    // Looks for the instrument's database by name. The resulting index must count in the same
    // order that buttonClicked() uses to turn a choice back into a name.
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (info.getSupportedDBName (i) == processor.getInstrument().dbName)
            index = i;
    // No match (no database loaded yet): no choice is shown and none is ticked.
    databaseSelector->setCurrentIndex (index);
}

// ---- loading status -------------------------------------------------------

void Kgrt3AudioProcessorEditor::showLoading()
{
    // A hidden editor is left alone; visibilityChanged() calls this again when it is shown while
    // the load is still running.
    if (! isVisible())
        return;
    spinner.setVisible (true);
    // Disabling the editor also disables its children, so no control can be used until the load
    // ends.
    setEnabled (false);
}

void Kgrt3AudioProcessorEditor::visibilityChanged()
{
    // Covers the two cases a hidden editor misses: a load still running when it appears, and a
    // load that ended in the meantime.
    if (processor.isThreadRunning())
        showLoading();
    else if (isVisible() && spinner.isVisible())
    {
        // The load ended while the editor was hidden, so its message was not acted on.
        spinner.setVisible (false);
        setEnabled (true);
        repaint();
    }
}

void Kgrt3AudioProcessorEditor::paint (juce::Graphics& g)
{
    if (background1.isValid())
        g.drawImageAt (background1, 0, 0);
    else
        g.fillAll (juce::Colour (0xff1b1d21));
    if (background2.isValid())
        g.drawImageAt (background2, 0, 0);
    // During a load the status is not final yet, so no failure is shown.
    if (processor.isThreadRunning())
        return;
    // Any status other than this exact word counts as a failure and brings up the red box.
    if (processor.getLoadingStatus() == "Success")
        return;
    g.setColour (juce::Colour (0x99980000));
    g.fillRect (304, 85, 650, 60);
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    // The text starts 20 pixels inside the box and wraps at 612, ending at 324 + 612 = 936, before
    // the box's right edge at 954.
    g.drawMultiLineText (TRANS ("LoadSamplesFailed"), 324, 105, 612);
}

void Kgrt3AudioProcessorEditor::resized()
{
    // The buttons stand 47 pixels apart: the last one, number 7, starts at 13 + 329 = 342 and ends
    // at 369, which puts the database selector at 388.
    for (int b = 0; b < numPageButtons; ++b)
        pageButtons[(size_t) b]->setBounds (13 + 47 * b, 11, 27, 27);
    databaseSelector->setBounds (pageButtons[editorButton]->getRight() + 19, 11, 44, 27);
    headerStrip->setBounds (497, 58, headerStrip->getImage().getWidth(), headerStrip->getImage().getHeight());
    accentRatioKnob->setBounds (1161, 57, 41, 41);
    accentRatioSlider->setBounds (1164, 103, 33, 11);
    accentHumanKnob->setBounds (1204, 34, 41, 41);
    accentHumanSlider->setBounds (1207, 80, 33, 11);
    // In the order of the tuners: the first three sit along the lower edge of the headstock and
    // the other three along the upper edge.
    const juce::Point<int> tunerPlaces[6] = { { 165, 252 }, { 123, 253 }, { 80, 255 }, { 80, 137 }, { 122, 138 }, { 165, 137 } };
    for (int i = 0; i < tuners.size(); ++i)
        tuners[i]->setBounds (tunerPlaces[i].x, tunerPlaces[i].y, 39, 39);
    headstock->setBounds (50, 165, 209, 101);
    readout1->setBounds (116, 87, 140, 23);
    readout2->setBounds (116, 110, 140, 23);
    // The same rectangle that composeBoardImage() cut out, so the board's picture continues the
    // background without a seam.
    fretBoard->setBounds (fretBoardBound_);
    pick->setBounds (919, 130, 58, 126);
    spinner.setBounds (600, 167, 50, 50);
    placeStringMarker (list.forcedString);
    // A page in the middle of a slide is left to the animator, which would otherwise be working
    // against this position. The amp page is handled separately because it fills the whole editor.
    for (auto* page : { (juce::Component*) mainPage.get(), strumPage.get(), riffPage.get(), tabPage.get(), fxPage.get() })
        if (page != nullptr && ! animator.isAnimating (page))
            page->setTopLeftPosition (0, pageY);
    if (ampPage != nullptr)
        ampPage->setBounds (getLocalBounds());
}
