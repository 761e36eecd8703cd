#pragma once

#include "presets/KVChordBankFile.h"
#include "presets/KVParameterAccess.h"
#include "presets/KVPatternFile.h"
#include "presets/KVRiffFile.h"

#include <limits>
#include <memory>
#include <vector>

/** What the instance-state document reads from and writes to an instance,
    beyond its parameters. The product parameter list implements it; every
    setter defaults to nothing so a partial implementation (a test) is short. */
class KVStateAccess : public KVParameterAccess
{
public:
    enum Folder { chordFolder, patternFolder, riffFolder };
    static constexpr int numPatternSlots = 8;
    static constexpr int numControlRows = 132;
    /** Only parameters below this id can be learned onto a MIDI controller. */
    static constexpr int numLearnableParameters = 326;

    // --- what saveState reads ---
    virtual juce::String getPresetName() const = 0;
    virtual int getArticulation() const = 0;           // code 86..92
    virtual int getPosition() const = 0;
    virtual juce::String getFolder (Folder) const = 0;
    virtual KVChordBankData getChordBank() const = 0;  // folder and name included
    virtual KVPatternData getPattern (int slot) const = 0;
    virtual KVRiffData getRiff() const = 0;
    virtual juce::String getTabPath() const = 0;
    virtual std::vector<int> getLayers() const = 0;
    virtual int getControlParameter (int row) const = 0;  // -1 for a free row
    virtual juce::String getDatabaseName() const = 0;
    virtual juce::String getTunePath() const = 0;
    virtual juce::String getPresetDirectory() const = 0;

    // --- what loadState calls, in document order ---
    virtual void beginState() {}
    virtual void setPresetName (const juce::String&) {}
    virtual void setArticulation (int /*code*/) {}
    /** The hand position, already limited to the capo's range (see clampPosition). */
    virtual void setPosition (int) {}
    virtual int getCapo() const { return 0; }
    virtual bool getCapoLogicSwitch() const { return true; }
    /** Only an existing file or folder reaches these. */
    virtual void setFolder (Folder, const juce::String& /*path*/) {}
    /** Apply a "Chords", "Pattern" or "Riff" element (with KVChordBankFile::readXml
        and friends) to the current bank, the slot or the edited riff. The folder
        is empty unless the element's "Path" names an existing file or folder. */
    virtual void applyChords (const juce::XmlElement&, const juce::String& /*folder*/, const juce::String& /*name*/) {}
    // (A name that is not a plain file name arrives empty.)
    virtual void applyPattern (int /*slot*/, const juce::XmlElement&, const juce::String& /*folder*/, const juce::String& /*name*/) {}
    virtual void applyRiff (const juce::XmlElement&, const juce::String& /*folder*/, const juce::String& /*name*/) {}
    /** Loads the tab; answers whether it loaded (only then is the path kept). */
    virtual bool loadTab (const juce::String&) { return false; }
    virtual int getNumLayers() const { return 0; }
    virtual void setLayer (int /*index*/, int /*value*/) {}
    /** Called once before the elements: forget every learned controller. */
    virtual void clearControls() {}
    virtual void setControl (int /*row*/, int /*parameterId*/) {}
    /** A host may hold a switch at any normalised value on its side of 0.5:
        the value the host set, when it is not the switch's own 0 or 1 (NaN
        otherwise), saved beside the parameter so the host gets it back. */
    virtual float getHostValue (int /*id*/) const { return std::numeric_limits<float>::quiet_NaN(); }
    /** After a parameter was applied: the host's value as saved (NaN when none was). */
    virtual void setHostValue (int /*id*/, float /*normalised*/) {}
    /** The database and tuning named by the document (empty when absent); called once, after everything else. */
    virtual void finishState (const juce::String& /*databaseName*/, const juce::String& /*tunePath*/, bool /*hadDatabaseName*/) {}
};

/** The instance-state document "KTG_STATE": host state, state files and, with
    six more root attributes, instrument presets. */
class KVStateDocument
{
public:
    static constexpr const char* version = "3.5.0";

    static std::unique_ptr<juce::XmlElement> create (const KVStateAccess& state);

    /** Applies a document. Tags are compared ignoring case, attribute names
        exactly; unknown elements and parameter names are skipped; parameters
        the document does not name keep their values. Ids that would index
        outside their tables ("Pattern", "Layer", "Control") are skipped. */
    static void apply (const juce::XmlElement& root, KVStateAccess& state);

    /** The hand position from a document value: not below the capo, not above
        18 (with the capo logic switch on) or 10 (off); the capo wins. */
    static int clampPosition (int value, int capo, bool logicSwitch);

    /** A choice name read back: the first entry equal ignoring case, else 0. */
    static int readChoiceIgnoringCase (const juce::StringArray& names, const juce::String& text);

    /** "Sound Mode": a name ("Stereo", "DI") matched exactly, else a number 0..1; never below 0. */
    static int readSoundMode (const juce::StringArray& names, const juce::String& text);

private:
    static bool namesExistingItem (const juce::String& path);
    static juce::String safeName (const juce::String& name);
};
