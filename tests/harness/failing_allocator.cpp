// A preloaded allocator for the tests of running out of memory: it passes
// every allocation to the C library until it is armed, then lets a number
// of allocations through and fails the ones after.
//
//   LOTTO_FAIL_ALLOCATIONS   how many to fail once armed: a count, or "all"
//   LOTTO_FAIL_AFTER         how many to let through once armed (default 0)
//   LOTTO_FAIL_ARMED         set: armed from the start
//   LOTTO_COUNT_ALLOCATIONS  a file: the number of allocations the process
//                            asked for is written there when it exits
//
// Otherwise it is armed by SIGRTMIN+1, which the program itself leaves
// alone, so that a test can choose the moment: at a prompt, or as a cycle
// starts.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The C library's own allocator under its exported names: what an
// allocation that does not fail goes to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

std::atomic<bool> armed{false};
std::atomic<long> letThrough{0};
std::atomic<long> toFail{0};
bool failAll = false;
std::atomic<long> asked{0};

long numberFrom(const char* text) {
    long value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
    }
    return value;
}

extern "C" void arm(int /*signal*/) {
    armed = true;
}

__attribute__((constructor)) void setUp() {
    const char* count = std::getenv("LOTTO_FAIL_ALLOCATIONS");
    failAll = count != nullptr && std::strcmp(count, "all") == 0;
    toFail = numberFrom(count);
    letThrough = numberFrom(std::getenv("LOTTO_FAIL_AFTER"));
    armed = std::getenv("LOTTO_FAIL_ARMED") != nullptr;
    struct sigaction action {};
    action.sa_handler = arm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGRTMIN + 1, &action, nullptr);
}

// Written without allocating: the process is ending.
__attribute__((destructor)) void writeCount() {
    const char* path = std::getenv("LOTTO_COUNT_ALLOCATIONS");
    if (path == nullptr) {
        return;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", asked.load());
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0 && length > 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(fd, text, static_cast<std::size_t>(length));
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

// Whether this allocation fails.
bool failsNow() {
    asked.fetch_add(1, std::memory_order_relaxed);
    if (!armed.load(std::memory_order_relaxed)) {
        return false;
    }
    if (letThrough.load(std::memory_order_relaxed) > 0) {
        letThrough.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    if (failAll) {
        return true;
    }
    if (toFail.load(std::memory_order_relaxed) > 0) {
        toFail.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void* failed() {
    errno = ENOMEM;
    return nullptr;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    return failsNow() ? failed() : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    return failsNow() ? failed() : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    return failsNow() ? failed() : __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return failsNow() ? failed() : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return failsNow() ? failed() : __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (failsNow()) {
        return ENOMEM;
    }
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

}  // extern "C"
