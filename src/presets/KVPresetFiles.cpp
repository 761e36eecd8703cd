/*
 * Checks and carries out the file changes a user asks for in one preset library. Paths are first
 * tested against the manager's root folder and wanted kinds, then the disk is changed, and then
 * the manager's tree and list are brought up to date. Renaming and deleting rescan the whole
 * library, copying reports each new file by itself, and moving is handed to the manager. Refusals
 * come back as a text or as a list of paths.
 */
#include "presets/KVPresetFiles.h"

#include "presets/KVPresetManager.h"


KVPresetFiles::KVPresetFiles (KVPresetManager& m) : manager (m) {}

juce::String KVPresetFiles::checkName (const juce::String& name)
{
    if (name.isEmpty())
        return emptyNameText;
    if (name.containsAnyOf ("/\\:*.?\"<>|"))
        return forbiddenNameText;
    return {};
}

static bool hasParentStep (const juce::String& path)
{
    // Only whole path parts count: "/lib/../x" has a parent step, "/lib/..x" has none.
    return path == ".." || path.startsWith ("../") || path.contains ("/../") || path.endsWith ("/..");
}

static bool sameOrBelow (const juce::String& folder, const juce::String& root)
{
    return folder.equalsIgnoreCase (root) || isDirectoryInDirectory (folder, root);
}

bool KVPresetFiles::isInLibrary (const juce::String& folder) const
{
    const auto& root = manager.root.path;
    // Parent steps are refused before the comparison because it works on the text: "/lib/../x"
    // starts like a folder below "/lib".
    if (root.isEmpty() || ! juce::File::isAbsolutePath (folder) || hasParentStep (folder))
        return false;
    if (! sameOrBelow (folder, root))
        return false;
    // Resolved, a link inside the library that points out of it is outside.
    return ! juce::File (folder).exists() || sameOrBelow (resolvedPath (folder), resolvedPath (root));
}

bool KVPresetFiles::isLibraryFile (const juce::String& path) const
{
    return manager.isWantedFile (juce::File (path)) && isInLibrary (path.upToLastOccurrenceOf ("/", false, false));
}

KVPresetFiles::CopyPlan KVPresetFiles::planCopy (const juce::StringArray& paths, const juce::String& folder) const
{
    CopyPlan plan;
    // An unusable folder does not end the call early; it puts each path among the skipped ones.
    const bool folderOk = isInLibrary (folder) && juce::File (folder).isDirectory();
    for (const auto& path : paths)
    {
        const juce::File source (path);
        if (! folderOk || ! juce::File::isAbsolutePath (path) || ! source.existsAsFile() || ! manager.isWantedFile (source))
        {
            plan.skipped.add (path);
            continue;
        }
        const auto target = juce::File (folder).getChildFile (source.getFileName());
        // This must be tested before exists(), as the source itself would otherwise count as a
        // clash with its own name.
        if (target == source)
            plan.skipped.add (path);   // dropped onto its own folder: nothing to do
        else if (target.exists())
            plan.clashes.add (path);
        else
            plan.copies.add (path);
    }
    return plan;
}

juce::StringArray KVPresetFiles::copyIn (const juce::StringArray& paths, const juce::String& folder, bool replace)
{
    // The paths are sorted out afresh here, so the result follows the disk as it is when copying
    // starts.
    const auto plan = planCopy (paths, folder);
    juce::StringArray notCopied (plan.skipped);
    juce::StringArray wanted (plan.copies);
    if (replace)
        wanted.addArray (plan.clashes);
    else
        notCopied.addArray (plan.clashes);

    for (const auto& path : wanted)
    {
        const juce::File source (path);
        const auto target = juce::File (folder).getChildFile (source.getFileName());
        // Written beside the target first, so a failed copy leaves the old file whole.
        const juce::TemporaryFile temporary (target);
        if (! source.copyFileTo (temporary.getFile()) || ! temporary.overwriteTargetFileWithTemporary())
        {
            notCopied.add (path);
            continue;
        }
        manager.fileCreated (target);
    }
    return notCopied;
}

juce::String KVPresetFiles::rename (const juce::String& path, const juce::String& newName)
{
    if (const auto refusal = checkName (newName); refusal.isNotEmpty())
        return refusal;
    if (! isLibraryFile (path))
        return outsideText;
    const juce::File source (path);
    // Renaming "Old.fxeqstate" to "Lead" gives "Lead.fxeqstate". As checkName refuses dots, the
    // typed name cannot bring its own extension.
    const auto target = source.getSiblingFile (newName + source.getFileExtension());
    if (target == source)
        return {};
    // A change of letter case alone is a rename of the same file on a case-blind disk.
    if (target.exists() && ! target.getFullPathName().equalsIgnoreCase (path))
        return nameTakenText;
    if (! source.existsAsFile() || ! source.moveFileTo (target))
        return failedText;
    // The library is rescanned before the messages go out, so the list already holds the new path.
    rescan (path, target.getFullPathName());
    manager.sendActionMessage ("2:" + path);
    manager.sendActionMessage ("1:" + target.getFullPathName());
    return {};
}

juce::String KVPresetFiles::remove (const juce::String& path)
{
    if (! isLibraryFile (path))
        return outsideText;
    const juce::File file (path);
    // The existence test is needed because deleteFile also answers true for a file that was not
    // there.
    if (! file.existsAsFile() || ! file.deleteFile())
        return failedText;
    // With no new path to follow, a deleted current preset leaves nothing selected.
    rescan (path, {});
    manager.sendActionMessage ("2:" + path);
    return {};
}

juce::StringArray KVPresetFiles::move (const juce::StringArray& paths, const juce::String& folder)
{
    juce::StringArray ours, refused;
    for (const auto& path : paths)
        (isLibraryFile (path) && isInLibrary (folder) ? ours : refused).add (path);
    // moveFiles refreshes the tree, sends its messages and answers the paths it could not move,
    // which join those refused here.
    if (! ours.isEmpty())
        refused.addArray (manager.moveFiles (ours, folder));
    return refused;
}

void KVPresetFiles::rescan (const juce::String& oldPath, const juce::String& newPath)
{
    // Read before the refresh, which clears the selection when the old path is gone from the disk.
    // A current preset with an unchanged path is kept by refreshContent itself, so only a renamed
    // one needs the call below.
    const bool wasCurrent = manager.getCurrentPath() == oldPath;
    manager.refreshContent();
    if (wasCurrent && newPath.isNotEmpty())
        manager.usePreset (newPath, true);
}
