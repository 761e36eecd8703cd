#pragma once

#include <string>

/** The handle of one packed sample file of a database, shared by the pool
    and every take stored in it.

    fd, useCount and isOpen are written by the thread that opens the file for
    a starting voice (audio thread) and the one that closes it (disk thread,
    loading thread); reads use pread, so the descriptor has no shared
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

    /** Counts one use less; closes the descriptor at the last use. */
    void close();

    /** Size of the file in bytes, or -1 when it cannot be opened. */
    long long getFileSize() const;

    std::string dbName;
    std::string fileName;
    std::string path;
    int fd = -1;
    int useCount = 0;
    int isOpen = 0;

    static void closeDescriptor (int& descriptor);
};
