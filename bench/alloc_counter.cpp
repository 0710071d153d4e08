// Preloaded into the measured program: counts its heap calls and hands each
// one on to the C library's own allocator. The counts live in the file that
// LOTTO_ALLOC_COUNTS names, mapped shared, so the benchmark reads them at any
// moment without asking the program. Counting is one lock-free increment, so
// every entry point stays as safe as the allocator it wraps, in a signal
// handler or not.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "alloc_counts.hpp"

// The C library's allocator under its own names: calling these needs no
// symbol look-up, which would itself allocate.
// NOLINTBEGIN(bugprone-reserved-identifier): the C library's own names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Until the file is mapped (the dynamic loader allocates before any
// constructor runs) the counts go here.
alignas(8) bench::AllocCounts earlyCounts;
bench::AllocCounts* counts = &earlyCounts;

void count(std::uint64_t& counter) {
    std::atomic_ref<std::uint64_t>(counter).fetch_add(1, std::memory_order_relaxed);
}

__attribute__((constructor)) void mapCountsFile() {
    const char* path = std::getenv(bench::allocCountsVariable);
    if (path == nullptr) {
        return;
    }
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    void* mapped =
        ::mmap(nullptr, sizeof(bench::AllocCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped != MAP_FAILED) {
        counts = static_cast<bench::AllocCounts*>(mapped);
    }
}

bool validAlignment(std::size_t alignment) {
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    count(counts->allocations);
    return __libc_malloc(size);
}

void* calloc(std::size_t number, std::size_t size) noexcept {
    count(counts->allocations);
    return __libc_calloc(number, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    count(counts->allocations);
    return __libc_realloc(block, size);
}

void free(void* block) noexcept {
    count(counts->frees);
    __libc_free(block);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count(counts->allocations);
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count(counts->allocations);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    count(counts->allocations);
    if (!validAlignment(alignment)) {
        return EINVAL;
    }
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

}  // extern "C"
