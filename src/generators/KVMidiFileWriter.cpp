/*
 * Exports a note sequence as a single-track MIDI file: write creates the folder, gets the path
 * from fileFor, removes the previous export and streams the new one. The first step that fails
 * ends the export with an empty File.
 */
#include "generators/KVMidiFileWriter.h"
#include "plugin/LocalAppInfo.h"

juce::File KVMidiFileWriter::exportFolder (const juce::String& folderName)
{
    return juce::File (LocalAppInfo::getInstance().getKVPath()).getChildFile (folderName);
}

juce::File KVMidiFileWriter::fileFor (const juce::File& folder, const juce::String& documentName)
{
    auto name = documentName.trimCharactersAtEnd ("*");
    // Separators, "..", and control characters must not lead out of the folder.
    name = juce::File::createLegalFileName (name.replaceCharacters ("/\\", "__")).trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    if (name.isEmpty())
        name = "Untitled";
    auto file = folder.getChildFile (name + ".mid");
    if (file.getParentDirectory() != folder)
        file = folder.getChildFile ("Untitled.mid");
    return file;
}

juce::File KVMidiFileWriter::write (const juce::MidiMessageSequence& track, int ticksPerQuarter,
                                    const juce::String& folderName, const juce::String& documentName)
{
    const auto folder = exportFolder (folderName);
    if (! folder.createDirectory())
        return {};
    const auto file = fileFor (folder, documentName);
    // juce::FileOutputStream opens an existing file at its end, so without this deletion the new
    // data would follow the old.
    if (file.exists() && ! file.deleteFile())
        return {};

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    {
        // The enclosing scope closes the stream before the size of the finished file is checked.
        juce::FileOutputStream out (file);
        if (out.failedToOpen() || ! midi.writeTo (out, 1))
            return {};
        out.flush();
        if (out.getStatus().failed())
            return {};
    }
    return file.existsAsFile() && file.getSize() > 0 ? file : juce::File();
}
