#include "engine/ZeroedPages.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
ZeroedPages::ZeroedPages (size_t size) : bytes (size)
{
    data = std::calloc (bytes > 0 ? bytes : 1, 1);
    if (data == nullptr)
        throw std::bad_alloc();
}

ZeroedPages::~ZeroedPages() { std::free (data); }
#else
#include <sys/mman.h>

// A private anonymous mapping reads as zeros and takes a page only when it is
// written; calloc, by contrast, clears blocks it takes from the heap itself.
ZeroedPages::ZeroedPages (size_t size) : bytes (size > 0 ? size : 1)
{
    data = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
    {
        data = nullptr;
        throw std::bad_alloc();
    }
}

ZeroedPages::~ZeroedPages() { munmap (data, bytes); }
#endif
