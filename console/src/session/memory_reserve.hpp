#pragma once

#include <cstddef>
#include <cstdlib>

namespace console {

// Memory held back for the run's bad moments. It is had before anything
// else, so that a start without enough memory says so at once; it is let go
// while the terminal library loads (which does not cope with a failed
// allocation) and when memory runs out, so that the failure can still be
// reported and the terminal handed back.
class MemoryReserve {
public:
    static constexpr std::size_t size = std::size_t{512} * 1024;

    MemoryReserve() = default;
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    ~MemoryReserve() { release(); }

    // Plain malloc: no exception, nothing the allocator could add. Not
    // touched: what a failing allocation runs out of is address space or
    // the kernel's commit charge, which the block holds untouched; its pages
    // would only add half a megabyte to every run's resident memory.
    bool take() {
        block_ = std::malloc(size);
        return block_ != nullptr;
    }
    void release() {
        std::free(block_);
        block_ = nullptr;
    }

private:
    void* block_ = nullptr;
};

}  // namespace console
