/*
 * Keeps in memory the state that preset documents read and write, so they can be tested without
 * the instrument. Writes land in public members, and the getters return those same members.
 * Parameter writes and block calls are also logged in order, so a test can check the sequence as
 * well as the result. Chords, patterns and riffs go through the real file readers, whose fallbacks
 * therefore apply here too.
 */
#pragma once

#include "presets/KVStateDocument.h"

#include <map>

/** A parameter list of 468 parameters named "P<id>" (a few with real names),
    recording what the documents do to it. */
class FakeParameters : public KVStateAccess
{
public:
    static constexpr int count = 468;

    FakeParameters()
    {
        // Every parameter starts with its own value, id 10 with 5.0 for example. Halves are exact
        // in a float, so tests can compare without a tolerance.
        for (int id = 0; id < count; ++id)
        {
            names.add ("P" + juce::String (id));
            values.push_back ((float) id * 0.5f);
        }
        // These calls come after the loop because StringArray::set replaces an existing entry but
        // appends when the index is past the end.
        names.set (206, "AMP-Type-Index");
        names.set (299, "Sound Mode");
        names.set (61, "FX-Comp Thresh");
        names.set (62, "fx-comp thresh");  // differs from 61 only in letter case
    }

    int getNumParameters() const override { return count; }
    juce::String getShortName (int id) const override { return names[id]; }
    float getValue (int id) const override { return values[(size_t) id]; }
    void setValue (int id, float value) override
    {
        values[(size_t) id] = value;
        // An id written twice is listed twice, so the log shows repeated writes and their order.
        applied.push_back (id);
    }

    juce::String valueToText (int id, float value) const override
    {
        // The value is limited to the list before it is used as an index. The starting value of id
        // 206 is 103, which gives the last head, "Mesa Double".
        if (id == 206)
            return heads[juce::jlimit (0, heads.size() - 1, (int) value)];
        return KVParameterAccess::valueToText (id, value);
    }
    float textToValue (int id, const juce::String& text) const override
    {
        if (id == 206)
            return (float) KVStateDocument::readChoiceIgnoringCase (heads, text);
        if (id == 299)
            return (float) KVStateDocument::readSoundMode ({ "Stereo", "DI" }, text);
        return KVParameterAccess::textToValue (id, text);
    }

    void beginEQBlock() override { events.add ("eq{"); }
    void endEQBlock() override { events.add ("}eq"); }
    void beginReverbBlock() override { events.add ("rev{"); }
    // Logged among the block markers, so a test can see that the path arrives inside its block:
    // "rev{", "ir:" with the path, "}rev".
    void setUserImpulseResponse (const juce::String& path) override { userIR = path; events.add ("ir:" + path); }
    juce::String getUserImpulseResponse() const override { return userIR; }
    void endReverbBlock() override { events.add ("}rev"); }
    void beginAmpPreset() override { events.add ("amp{"); }
    void endAmpPreset() override { events.add ("}amp"); }

    // --- state ---
    juce::String getPresetName() const override { return presetName; }
    int getArticulation() const override { return articulation; }
    int getPosition() const override { return position; }
    // There are three folders, so the enumerator's value must be 0 to 2.
    juce::String getFolder (Folder f) const override { return folders[(size_t) f]; }
    KVChordBankData getChordBank() const override { return bank; }
    KVPatternData getPattern (int slot) const override { return patterns[(size_t) slot]; }
    KVRiffData getRiff() const override { return riff; }
    juce::String getTabPath() const override { return tabPath; }
    std::vector<int> getLayers() const override { return layers; }
    int getControlParameter (int row) const override { return controls[(size_t) row]; }
    juce::String getDatabaseName() const override { return databaseName; }
    juce::String getTunePath() const override { return tunePath; }
    juce::String getPresetDirectory() const override { return presetDirectory; }

    void setPresetName (const juce::String& n) override { presetName = n; }
    void setArticulation (int code) override { articulation = code; }
    void setPosition (int p) override { position = p; }
    int getCapo() const override { return capo; }
    bool getCapoLogicSwitch() const override { return logicSwitch; }
    void setFolder (Folder f, const juce::String& path) override { folders[(size_t) f] = path; }
    void applyChords (const juce::XmlElement& e, const juce::String& folder, const juce::String& name) override
    {
        // An empty folder keeps the current one, whereas the name is replaced even by an empty
        // one.
        if (folder.isNotEmpty())
            bank.folder = folder;
        bank.name = name;
        KVChordBankFile::readXml (e, bank);
    }
    void applyPattern (int slot, const juce::XmlElement& e, const juce::String& folder, const juce::String& name) override
    {
        auto& p = patterns[(size_t) slot];
        // Written straight into values, so the slot last applied can be read as parameter 406
        // without an entry in applied.
        values[406] = (float) slot;
        if (folder.isNotEmpty())
            p.folder = folder;
        p.name = name;
        KVPatternFile::readXml (e, p);
    }
    void applyRiff (const juce::XmlElement& e, const juce::String& folder, const juce::String& name) override
    {
        if (folder.isNotEmpty())
            riff.folder = folder;
        riff.name = name;
        KVRiffFile::readXml (e, riff);
    }
    bool loadTab (const juce::String& path) override
    {
        // Only the file's existence is checked, not its content. On failure the previous path
        // stays.
        if (! juce::File (path).existsAsFile())
            return false;
        tabPath = path;
        return true;
    }
    int getNumLayers() const override { return (int) layers.size(); }
    // Replaces an existing layer and never grows the list, so the index must be below
    // getNumLayers().
    void setLayer (int index, int value) override { layers[(size_t) index] = value; }
    void clearControls() override { std::fill (controls.begin(), controls.end(), -1); }
    void setControl (int row, int id) override { controls[(size_t) row] = id; }
    void finishState (const juce::String& db, const juce::String& tune, bool hadDb) override
    {
        // The arguments are only stored. The counter lets a test tell a single call from a missing
        // or repeated one.
        finishedWith = db;
        finishedHadDatabase = hadDb;
        finishedTune = tune;
        ++finishCount;
    }

    juce::StringArray names;
    std::vector<float> values;
    std::vector<int> applied;
    juce::StringArray events;
    juce::String userIR;
    // The order matters: parameter 206 holds an index into this list, so 2 reads as "Jazz 120".
    juce::StringArray heads { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };

    juce::String presetName = "Default";
    int articulation = 86;
    int position = 0;
    int capo = 0;
    bool logicSwitch = true;
    std::array<juce::String, 3> folders;
    KVChordBankData bank;
    std::array<KVPatternData, 8> patterns;
    KVRiffData riff;
    juce::String tabPath;
    std::vector<int> layers { 3, 1 };
    // -1 marks a row without a parameter. The array cannot stay zero-filled, because 0 is a valid
    // parameter id and every row would look bound to it.
    std::array<int, 132> controls = [] { std::array<int, 132> a {}; a.fill (-1); return a; }();
    juce::String databaseName = "KGRTFg";
    juce::String tunePath;
    juce::String presetDirectory;
    juce::String finishedWith, finishedTune;
    bool finishedHadDatabase = false;
    int finishCount = 0;
};
