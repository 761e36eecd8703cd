#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The handle of one packed sample file of a database, shared by the pool
    and every take stored in it.

    The file is opened for each use and closed after the last one. The pool
    holds one use while the database is loaded, so a voice starting on the
    audio thread only counts up and never opens the file there. open and
    close may be called from any thread (audio thread for a starting voice,
    disk thread and loading thread for closes): the counters change under a
    spin lock held for a few instructions. A reader holds a use, so fd does
    not change under it; reads use pread, so the descriptor has no shared
    position. */
class KVDBFile
{
public:
    KVDBFile (std::string databaseName, std::string name, std::string fullPath);
    ~KVDBFile();

    KVDBFile (const KVDBFile&) = delete;
    KVDBFile& operator= (const KVDBFile&) = delete;

    /** Opens read-only when not open; counts one more use otherwise. */
    void open();

    /** Counts one use less; closes the descriptor at the last use. A close
        without a use does nothing. */
    void close();

    /** Size of the file in bytes, or -1 when it cannot be opened. */
    long long getFileSize() const;

    std::string dbName;
    std::string fileName;
    std::string path;
    int fd = -1;        // under lock
    int useCount = 0;   // under lock
    int isOpen = 0;     // under lock: 1 while fd is open
    long long openSize = -1;   // under lock: the size of the file while fd is open (the library is read-only)

    juce::SpinLock lock;

    static void closeDescriptor (int& descriptor);
};
