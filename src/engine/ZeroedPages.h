#pragma once

#include <cstddef>

/** A block of zeroed memory whose pages become resident only when first
    written: a pool of voices that mostly never play costs neither the time
    to clear their buffers nor the memory to hold them. Throws std::bad_alloc
    when the block cannot be had. */
class ZeroedPages
{
public:
    explicit ZeroedPages (size_t bytes);
    ~ZeroedPages();

    ZeroedPages (const ZeroedPages&) = delete;
    ZeroedPages& operator= (const ZeroedPages&) = delete;

    float* floats() const { return static_cast<float*> (data); }
    double* doubles() const { return static_cast<double*> (data); }
    size_t size() const { return bytes; }

private:
    void* data = nullptr;
    size_t bytes;
};
