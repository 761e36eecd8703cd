/*
 * Ties four check boxes and a skin box to the parameter list and the stored settings. The
 * constructor sets the controls from those two sources, and the listener callbacks carry a change
 * the other way: into the parameter list for the running instance, through the settings writer for
 * later, and for some controls to the controller as a GUI flag. The OpenGL state has no copy in
 * the parameter list and is read from and written to the settings alone.
 */
#include "ui/pages/settings/DisplayPage.h"

#include "params/LocalParameters.h"
#include "plugin/KVPluginController.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/KVSettingsWriter.h"

DisplayPage::DisplayPage (juce::Component* parent, KVPluginExtAPI* extApi, KNGParameterList* list, KVPluginController* ctrl,
                          KVSettingsWriter& writer)
    : DraggableComponent (parent), api (extApi), paramList (list), controller (ctrl), settings (writer)
{
    const auto check = KVPictures::get ("checkBox15");
    auto toggle = [&] (bool state, const juce::String& tip)
    {
        auto b = std::make_unique<KVSimpleStateButton> (this, check);
        // Set silently, so that building the page is not taken for a click that writes the
        // settings again.
        b->setToggleState (state, juce::dontSendNotification);
        b->setTooltip (tip);
        addAndMakeVisible (*b);
        return b;
    };
    dlgOnTopButton = toggle (list->dialogsOnTop, "Set if pop up windows are always on top");
    disableAniButton = toggle (list->animationOff, TRANS ("DisableAniC"));
    disableTtButton = toggle (list->tooltipsOff, TRANS ("DisableTtC"));

    kbSkinBox = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo200"));
    kbSkinBox->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    kbSkinBox->setJustificationType (juce::Justification::centredLeft);
    for (int i = 0; i < 3; ++i)
        kbSkinBox->addItem (KeyboardSkinNames[i], i + 1);
    // keyboardSkin is not a row number: 3 selects row 2, 2 selects row 1 and other values row 0.
    // comboBoxChanged goes the other way through keyboardSkinIndex_.
    kbSkinBox->setSelectedItemIndex (list->keyboardSkin == 3 ? 2 : list->keyboardSkin == 2 ? 1 : 0, juce::dontSendNotification);
    addAndMakeVisible (*kbSkinBox);

    disableGLButton = toggle (KVSettingsWriter::read ("GLEnabled").equalsIgnoreCase ("false"), TRANS ("DisableGLC"));
}

DisplayPage::~DisplayPage()
{
    // The look-and-feel is a shared object, so the box lets go of it before it is destroyed.
    kbSkinBox->setLookAndFeel (nullptr);
}

void DisplayPage::paint (juce::Graphics& g)
{
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 16.5f, 543.0f, 166.0f });
    const struct { const char* key; int x, y, w; } labels[] = {
        { "DlgOnTop", 57, 22, 480 }, { "DisableAni", 57, 52, 480 }, { "DisableGL", 57, 82, 480 },
        { "DisableTt", 57, 112, 480 }, { "KBSkin", 32, 147, 85 }
    };
    for (const auto& l : labels)
        KVSettingsPanelV1::drawLabel (g, l.key, { l.x, l.y, l.w, 30 }, juce::Justification::centredLeft);
}

void DisplayPage::resized()
{
    // Each check box is centred on its label in paint: 29 plus half of 15 is 36.5, and the label's
    // 22 plus half of 30 is 37. Move both together.
    dlgOnTopButton->setBounds (32, 29, 15, 15);
    disableAniButton->setBounds (32, 59, 15, 15);
    disableGLButton->setBounds (32, 89, 15, 15);
    disableTtButton->setBounds (32, 119, 15, 15);
    kbSkinBox->setBounds (120, 149, 200, 26);
}

void DisplayPage::raise (int flag)
{
    if (controller != nullptr)   // raised only while an editor is open
        controller->raiseGuiFlag (flag);
}

void DisplayPage::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();
    if (button == disableGLButton.get())
    {
        // The box says "disable" and the key says "enabled", so a ticked box writes false.
        settings.writeFlag ("GLEnabled", ! on);
    }
    else if (button == disableAniButton.get())
    {
        paramList->animationOff = on;
        settings.writeFlag ("AnimationEnabled", ! on);
    }
    else if (button == dlgOnTopButton.get())
    {
        paramList->dialogsOnTop = on;
        settings.writeFlag ("DlgAlwaysOnTop", on);
        if (auto* window = getParentComponent())
            window->setAlwaysOnTop (on);
        raise (12);
    }
    else if (button == disableTtButton.get())
    {
        paramList->tooltipsOff = on;
        settings.writeFlag ("TooltipEnabled", ! on);
        raise (13);
    }
}

void DisplayPage::comboBoxChanged (juce::ComboBox* box)
{
    // With nothing selected the index is -1, which would read in front of keyboardSkinIndex_.
    if (box != kbSkinBox.get() || box->getSelectedItemIndex() < 0)
        return;
    paramList->keyboardSkin = keyboardSkinIndex_[box->getSelectedItemIndex()];
    settings.write ("KBSkin", box->getText());
    raise (1);
}
