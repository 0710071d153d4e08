#pragma once

#include <cstdint>

namespace bench {

// The heap calls of a process, as the allocation counter keeps them in the
// file that allocCountsVariable names (mapped shared, so that the benchmark
// can read them while the process runs).
struct AllocCounts {
    std::uint64_t allocations = 0;  // malloc, calloc, realloc and the aligned forms
    std::uint64_t frees = 0;
};

inline constexpr const char* allocCountsVariable = "LOTTO_ALLOC_COUNTS";

}  // namespace bench
