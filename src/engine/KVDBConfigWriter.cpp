/*
 * Builds the configuration as an XML tree in memory and saves it through KVDBConfigReader::encode,
 * the inverse of the reader's decoding. The constructor lays out four sections under the root,
 * each add method appends to one of them, and write serialises whatever has been added so far.
 * Nothing checks for duplicates or for references between sections, so callers must keep ids and
 * names consistent.
 */
#include "engine/KVDBConfigWriter.h"
#include "engine/KVDBConfigReader.h"

KVDBConfigWriter::KVDBConfigWriter (const juce::String& dbName)
    : root (std::make_unique<juce::XmlElement> ("DBConfigs"))
{
    root->setAttribute ("DBName", dbName);
    // The root owns these children; the members only point into it and stay valid as long as it
    // does.
    compact = root->createNewChildElement ("CompactConfigs");
    groups = root->createNewChildElement ("GroupConfigs");
    cycles = root->createNewChildElement ("CycleConfigs");
    samples = root->createNewChildElement ("SampleConfigs");
}

void KVDBConfigWriter::addCompactFile (const juce::String& fileName)
{
    // Numbered from the attributes already present: the first file becomes CompactFileName1, the
    // second CompactFileName2. This element must therefore carry no other attributes.
    compact->setAttribute ("CompactFileName" + juce::String (compact->getNumAttributes() + 1), fileName);
}

void KVDBConfigWriter::addGroup (const Group& g)
{
    auto* e = groups->createNewChildElement ("Group");
    e->setAttribute ("GroupID", g.id);
    e->setAttribute ("Name", g.name);
    e->setAttribute ("Attack", g.attack);
    e->setAttribute ("Decay", g.decay);
    e->setAttribute ("Sustain", g.sustain);
    e->setAttribute ("Release", g.release);
}

void KVDBConfigWriter::addCycle (const Cycle& c)
{
    auto* e = cycles->createNewChildElement ("Cycle");
    // The same attribute name that addSample writes from cycleGroupId.
    e->setAttribute ("CycleGroupID", c.id);
    e->setAttribute ("OwnerGroupID", c.ownerGroupId);
    e->setAttribute ("NoteRangeL", c.noteRangeL);
    e->setAttribute ("NoteRangeR", c.noteRangeR);
    e->setAttribute ("VelBottom", c.velBottom);
    e->setAttribute ("VelTop", c.velTop);
    e->setAttribute ("VelLayer", c.velLayer);
}

// Attribute names are part of the file's form: KVDBConfigDocument looks them up by exact
// comparison, so a renamed one would not be found.
void KVDBConfigWriter::addSample (const Sample& s)
{
    auto* e = samples->createNewChildElement ("Sample");
    // 64-bit positions go in as decimal text, since setAttribute's number forms take an int or a
    // double and neither holds every such value.
    auto setLarge = [e] (const char* name, int64_t value) { e->setAttribute (name, juce::String (static_cast<juce::int64> (value))); };
    e->setAttribute ("SampleID", s.sampleId);
    e->setAttribute ("GroupName", s.groupName);
    e->setAttribute ("RootNote", s.rootNote);
    e->setAttribute ("NoteRangeLeft", s.noteRangeLeft);
    e->setAttribute ("NoteRangeRight", s.noteRangeRight);
    e->setAttribute ("VelBottom", s.velBottom);
    e->setAttribute ("VelTop", s.velTop);
    e->setAttribute ("VelLayer", s.velLayer);
    setLarge ("StartSamplePos", s.startSamplePos);
    setLarge ("EndSamplePos", s.endSamplePos);
    e->setAttribute ("UseLoop", s.useLoop);
    setLarge ("LoopStartPos", s.loopStartPos);
    setLarge ("LoopEndPos", s.loopEndPos);
    setLarge ("CueStartPos", s.cueStartPos);
    e->setAttribute ("Tune", s.tune);
    e->setAttribute ("Gain", s.gain);
    e->setAttribute ("UseCue", s.useCue);
    setLarge ("CueOffset", s.cueOffset);
    setLarge ("CueNumFrames", s.cueNumFrames);
    e->setAttribute ("CycleGroupID", s.cycleGroupId);
    e->setAttribute ("Cycle", s.cycle);
    e->setAttribute ("IsDounblingEnabled", s.isDoublingEnabled ? 1 : 0);
    e->setAttribute ("IsTuningEnabled", s.isTuningEnabled ? 1 : 0);
    e->setAttribute ("CompactFileName", s.compactFileName);
    setLarge ("Offset", s.offset);
}

bool KVDBConfigWriter::write (const juce::File& file) const
{
    juce::XmlElement::TextFormat format;
    // These line ends lie inside the encoded document, not in the base-64 text around it.
    format.newLineChars = "\r\n";
    // The false flags choose UTF-8 without a byte-order mark, so the file is plain ASCII and the
    // reader takes its direct decoding path. The null line ending leaves the text unaltered.
    return file.replaceWithText (KVDBConfigReader::encode (root->toString (format)), false, false, nullptr);
}
