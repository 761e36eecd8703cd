#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** One preset file as the libraries list it, read from the attributes of the
    file's document element. */
struct PresetInfo
{
    juce::String name;           // file name without its extension
    juce::String path;           // full path
    juce::String author;
    juce::String category;
    juce::String key;
    juce::String quantize;
    juce::String timeSignature;
    juce::String type;
    juce::String chord;
    juce::String dist;
    juce::String lib;
    int32_t measures = 0;
    int32_t tempo = 0;
    juce::Time lastModified { 0 };
    float rating = 0.0f;
    bool valid = false;
};

/** One folder of a preset library: its own listed files and its sub-folders,
    both kept sorted by name ignoring case. */
struct FileTreeNode
{
    juce::String name;
    juce::String path;
    std::vector<PresetInfo> presets;
    std::vector<FileTreeNode> children;
    /** The node this folder was added under; null for a root. Not owned, and
        not kept up to date when siblings move: no operation reads it. */
    FileTreeNode* parent = nullptr;

    FileTreeNode() = default;
    FileTreeNode (const FileTreeNode&) = default;
    FileTreeNode& operator= (const FileTreeNode&) = default;
    FileTreeNode (FileTreeNode&&) = default;
    FileTreeNode& operator= (FileTreeNode&&) = default;
    ~FileTreeNode() { clear(); }

    /** Empties the presets of this node and of every node below it; the folders stay. */
    void clear();

    /** The node at a path relative to this one ("Rock/Heavy") and its index
        among its own parent's children, or -1 and null. */
    std::pair<int, FileTreeNode*> findNode (const juce::String& relativePath);
};

/** Name orders (ignoring case) used with stable sorting. */
bool compFiles (const PresetInfo& a, const PresetInfo& b);
bool compDirectories (const FileTreeNode& a, const FileTreeNode& b);

/** True when the inner folder lies below the outer one (ignoring case). The
    character after the outer path must be a separator, so "/a/bc" does not
    lie in "/a/b". */
bool isDirectoryInDirectory (const juce::String& inner, const juce::String& outer);

/** The path with its links and "." and ".." steps resolved; the path itself when it cannot be resolved. */
juce::String resolvedPath (const juce::String& path);
