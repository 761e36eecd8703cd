#pragma once

#include "presets/KVStateDocument.h"

#include <array>
#include <functional>

class KNGParameterList;

/** The instance's side of the instance-state document: what a state holds
    beyond the parameters (articulation, hand position, the user content,
    learned controllers, the sample database) read from and applied to the
    parameter list. Message thread, or the host's thread delivering a state. */
class KNGStateAccess final : public KVStateAccess
{
public:
    explicit KNGStateAccess (KNGParameterList& list);

    // Parameters.
    int getNumParameters() const override;
    juce::String getShortName (int id) const override;
    float getValue (int id) const override;
    void setValue (int id, float value) override;
    int findIdIgnoringCase (const juce::String& name) const override;
    juce::String valueToText (int id, float value) const override;
    float textToValue (int id, const juce::String& text) const override;

    // Effect preset blocks: the EQ and the reverb are rebuilt once, at the end.
    void beginEQBlock() override;
    void endEQBlock() override;
    void beginReverbBlock() override;
    void setUserImpulseResponse (const juce::String& path) override;
    juce::String getUserImpulseResponse() const override;
    void endReverbBlock() override;

    // What a saved state reads.
    juce::String getPresetName() const override;
    int getArticulation() const override;
    int getPosition() const override;
    juce::String getFolder (Folder folder) const override { return folders[(size_t) folder]; }
    KVChordBankData getChordBank() const override;
    KVPatternData getPattern (int slot) const override;
    KVRiffData getRiff() const override;
    juce::String getTabPath() const override;
    std::vector<int> getLayers() const override;
    int getControlParameter (int row) const override;
    juce::String getDatabaseName() const override;
    juce::String getTunePath() const override;
    juce::String getPresetDirectory() const override;

    // What a loaded state applies.
    void setPresetName (const juce::String& name) override;
    /** Both reach the control module through the engine while it plays. */
    void setArticulation (int code) override;
    void setPosition (int value) override;
    /** The instance's own capo and capo logic, as they read now. */
    int getCapo() const override;
    bool getCapoLogicSwitch() const override;
    void setFolder (Folder folder, const juce::String& path) override { folders[(size_t) folder] = path; }
    void applyChords (const juce::XmlElement&, const juce::String& folder, const juce::String& name) override;
    void applyPattern (int slot, const juce::XmlElement&, const juce::String& folder, const juce::String& name) override;
    void applyRiff (const juce::XmlElement&, const juce::String& folder, const juce::String& name) override;
    bool loadTab (const juce::String& path) override;
    int getNumLayers() const override;
    void setLayer (int index, int value) override;
    void clearControls() override;
    void setControl (int row, int parameterId) override;
    float getHostValue (int id) const override;
    void setHostValue (int id, float normalised) override;
    void finishState (const juce::String& databaseName, const juce::String& tunePath, bool hadDatabaseName) override;

    /** The database a state or preset selects: (name, remove the old one). */
    std::function<void (const std::string&, bool)> onDatabaseSelected;

private:
    /** Tells an open editor what the state changed (a controller GUI flag). */
    void raiseEditorFlag (int flag);

    KNGParameterList& list;
    std::array<juce::String, 3> folders;
    KVChordBankData chordBank;
    std::array<KVPatternData, numPatternSlots> patterns;
    KVRiffData riff;
};
