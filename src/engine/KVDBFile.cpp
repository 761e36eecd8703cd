#include "engine/KVDBFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

KVDBFile::KVDBFile (std::string databaseName, std::string name, std::string fullPath)
    : dbName (std::move (databaseName)), fileName (std::move (name)), path (std::move (fullPath))
{
}

KVDBFile::~KVDBFile()
{
    // Also closes a descriptor left open by a close that other takes still
    // counted on, so no descriptor outlives its handle.
    if (fd >= 0)
        closeDescriptor (fd);
}

void KVDBFile::closeDescriptor (int& descriptor)
{
    while (::close (descriptor) != 0 && errno == EINTR)
    {
    }
    descriptor = -1;
}

void KVDBFile::open()
{
    const juce::SpinLock::ScopedLockType hold (lock);
    if (useCount > 0)
    {
        ++useCount;
        return;
    }

    fd = path.empty() ? -1 : ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0)
    {
        isOpen = 1;
        useCount = 1;
        // Every take's header asks for the size: it is taken once per opening.
        openSize = ::fstat (fd, &info) == 0 ? static_cast<long long> (info.st_size) : -1;
    }
    else
    {
        fd = -1;
        isOpen = 0;
        openSize = -1;
    }
}

void KVDBFile::close()
{
    const juce::SpinLock::ScopedLockType hold (lock);
    if (useCount <= 0)
        return;

    if (--useCount == 0)
    {
        if (fd >= 0)
            closeDescriptor (fd);
        isOpen = 0;
        openSize = -1;
    }
}

long long KVDBFile::getFileSize() const
{
    if (fd >= 0 && openSize >= 0)
        return openSize;
    struct stat info {};
    if (fd >= 0 && ::fstat (fd, &info) == 0)
        return static_cast<long long> (info.st_size);
    if (::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        return static_cast<long long> (info.st_size);
    return -1;
}
