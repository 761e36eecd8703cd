/*
 * Orders presets and folders by name without regard to case, and finds folders in a tree by a path
 * with slashes. The lookup is a binary search, so each node's children must be kept in
 * compDirectories order.
 */
#include "presets/PresetInfo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

bool compFiles (const PresetInfo& a, const PresetInfo& b)
{
    return a.name.compareIgnoreCase (b.name) < 0;
}

bool compDirectories (const FileTreeNode& a, const FileTreeNode& b)
{
    return a.name.compareIgnoreCase (b.name) < 0;
}

bool isDirectoryInDirectory (const juce::String& inner, const juce::String& outer)
{
    if (outer.isEmpty() || inner.length() <= outer.length())
        return false;
    if (! inner.substring (0, outer.length()).equalsIgnoreCase (outer))
        return false;
    // The slash keeps "/a/bc" from counting as inside "/a/b". A directory is not inside itself, as
    // the length test shows.
    return outer.endsWithChar ('/') || inner[outer.length()] == '/';
}

void FileTreeNode::clear()
{
    // Only the presets go; the folder nodes stay, so pointers to them remain valid.
    presets.clear();
    for (auto& child : children)
        child.clear();
}

static std::pair<int, FileTreeNode*> findChild (std::vector<FileTreeNode>& children, const juce::String& name)
{
    auto it = std::lower_bound (children.begin(), children.end(), name,
                                [] (const FileTreeNode& node, const juce::String& n) { return node.name.compareIgnoreCase (n) < 0; });
    if (it != children.end() && it->name.equalsIgnoreCase (name))
        return { (int) std::distance (children.begin(), it), &*it };
    return { -1, nullptr };
}

std::pair<int, FileTreeNode*> FileTreeNode::findNode (const juce::String& relativePath)
{
    const int slash = relativePath.indexOfChar ('/');
    // The last part of a path ends the recursion. The index returned is the position among its
    // siblings, not within the whole tree.
    if (slash <= 0)
        return findChild (children, relativePath);

    auto head = findChild (children, relativePath.substring (0, slash));
    if (head.second == nullptr)
        return { -1, nullptr };
    return head.second->findNode (relativePath.substring (slash + 1));
}

juce::String resolvedPath (const juce::String& path)
{
    char buffer[PATH_MAX];
    // realpath fails for a path that does not exist, which then comes back unchanged.
    if (::realpath (path.toRawUTF8(), buffer) == nullptr)
        return path;
    return juce::String::fromUTF8 (buffer);
}
