#include "ui/pages/riff/KVRiffSaveWindowV1.h"

#include "generators/KVRiff.h"
#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "presets/KVPresetManager.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

KVRiffSaveWindowV1::KVRiffSaveWindowV1 (KNGParameterList& l, KVPresetManager&, KVRiff& r, int timeSignature,
                                        int quantize, int tempo)
    : PresetSaveDialog (nullptr, &l, riffPreset), riff (r)
{
    auto picture = std::make_unique<juce::ImageComponent>();
    picture->setImage (KVPictures::get ("presetIconRiff"));
    icon = std::move (picture);
    addAndMakeVisible (*icon);

    // An edited riff proposes its own name without the unsaved mark.
    if (! nameField->getText().equalsIgnoreCase (riff.name))
        nameField->setText (riff.name.removeCharacters ("*"), juce::dontSendNotification);
    if (riff.folder.isNotEmpty())
        folder = riff.folder;
    categoryBox->setSelectedId (juce::jlimit (0, numCategories - 1, (int) riff.category) + 1, juce::dontSendNotification);

    auto makeBox = [this] (const juce::StringArray& items, int index)
    {
        auto box = std::make_unique<KVSimpleComboBox> (nullptr, KVPictures::get ("whiteCombo100"));
        box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        for (int i = 0; i < items.size(); ++i)
            box->addItem (items[i], i + 1);
        if (juce::isPositiveAndBelow (index, items.size()))
            box->setSelectedId (index + 1, juce::dontSendNotification);
        addAndMakeVisible (*box);
        return box;
    };
    juce::StringArray types;
    for (const auto& t : KVRiff::typeNames_)
        types.add (t);
    keyBox = makeBox (NOTE_NAMES, riff.key);
    typeBox = makeBox (types, riff.type);
    signatureBox = makeBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures), timeSignature);
    quantizeBox = makeBox (juce::StringArray (QUANTIZES, numQuantizes), quantize);

    tempoField = std::make_unique<FXLabel> (KVPictures::get ("whiteField60"), true);
    chordField = std::make_unique<FXLabel> (KVPictures::get ("whiteField360"), true);
    for (auto* field : { tempoField.get(), chordField.get() })
    {
        // Typed on a single click; a click elsewhere keeps what was typed.
        field->setEditable (true, false, false);
        field->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*field);
    }
    tempoField->setText (juce::String (tempo), juce::dontSendNotification);
    chordField->setText (riff.chord, juce::dontSendNotification);
    setSize (520, 406);
}

KVRiffSaveWindowV1::~KVRiffSaveWindowV1()
{
    for (auto* box : { typeBox.get(), keyBox.get(), quantizeBox.get(), signatureBox.get() })
        box->setLookAndFeel (nullptr);
}

int KVRiffSaveWindowV1::bpmFromText (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

void KVRiffSaveWindowV1::presentModally (juce::ModalComponentManager::Callback* done)
{
    addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    enterModalState (true, done, false);
}

void KVRiffSaveWindowV1::finish (int r)
{
    result = r;
    setVisible (false);
    if (isCurrentlyModal (false))
        exitModalState (r);
}

void KVRiffSaveWindowV1::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        finish (0);
        return;
    }
    if (button == saveButton.get())
    {
        // A riff tempo of 0 would divide the host's tempo by zero when the riff plays unsynced.
        const int bpm = bpmFromText (tempoField->getText());
        if (bpm < minBpm || bpm > maxBpm)
        {
            tell (TRANS (bpmProblemText));
            return;
        }
    }
    PresetSaveDialog::buttonClicked (button);
}

bool KVRiffSaveWindowV1::savePreset (const juce::String& path)
{
    if (paramList == nullptr)
        return false;
    const juce::String folderPart = path.upToLastOccurrenceOf ("/", false, false);
    juce::String namePart = path.fromLastOccurrenceOf ("/", false, false);
    if (namePart.containsChar ('.'))
        namePart = namePart.upToLastOccurrenceOf (".", false, false);

    auto data = paramList->getRiffData();
    data.folder = folderPart;
    data.name = namePart;
    data.author = authorField->getText();
    data.category = juce::jmax (0, categoryBox->getSelectedItemIndex());
    data.key = keyBox->getSelectedItemIndex();
    data.timeSignature = juce::jmax (0, signatureBox->getSelectedItemIndex());
    data.quantize = juce::jmax (0, quantizeBox->getSelectedItemIndex());
    data.tempo = bpmFromText (tempoField->getText());
    data.type = juce::jmax (0, typeBox->getSelectedItemIndex());
    data.chord = chordField->getText();
    if (! KVRiffFile::save (data))
        return false;   // the riff keeps its header and its unsaved mark

    riff.folder = data.folder;
    riff.name = data.name;
    riff.author = data.author;
    riff.category = data.category;
    riff.key = data.key;
    riff.timeSignature = data.timeSignature;
    riff.quantize = data.quantize;
    riff.tempo = data.tempo;
    riff.type = data.type;
    riff.chord = data.chord;
    riff.setSaveState (true);
    paramList->riffPath = riff.folder;
    if (manager != nullptr)
    {
        manager->fileCreated (juce::File (path));
        manager->usePreset (path, true);
    }
    finish (1);
    return true;
}

void KVRiffSaveWindowV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
    const struct { const char* text; const juce::Component& field; int x, width; } captions[] = {
        { "BPM", *tempoField, 342, 80 },       { "Signature", *signatureBox, 41, 80 }, { "Quantize", *quantizeBox, 301, 80 },
        { "Key", *keyBox, 41, 80 },            { "Type", *typeBox, 301, 80 },          { "Chord", *chordField, 41, 80 },
    };
    g.setFont (KVLookAndFeelWhite::textFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    for (const auto& c : captions)
        g.drawText (TRANS (c.text), c.x, c.field.getY() + 6, c.width, 14, juce::Justification::centredLeft, true);
}

void KVRiffSaveWindowV1::resized()
{
    layOutCommon();
    tempoField->setBounds (422, categoryBox->getY(), 60, 26);
    signatureBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    quantizeBox->setBounds (382, signatureBox->getY(), 100, 26);
    keyBox->setBounds (122, signatureBox->getY() + 36, 100, 26);
    typeBox->setBounds (382, keyBox->getY(), 100, 26);
    chordField->setBounds (122, typeBox->getY() + 36, 360, 26);
}
