// A preloaded recorder of the process's sleeps, for the tests of the pauses
// a terminal without a pad character is given: every sleep (nanosleep,
// clock_nanosleep, usleep) returns at once, and is written to the file
// LOTTO_SLEEP_LOG as a line "<milliseconds> <bytes>", where bytes counts
// what the process had written to terminals by then, as they reach the
// terminal (a newline the tty sends as CR LF counts two). So a test reads
// where in the output each sleep fell and how long it asked for, with no
// clock involved.
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long long> terminalBytes{0};

using WriteFunction = ssize_t (*)(int, const void*, size_t);

WriteFunction realWrite() {
    static const auto function = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    return function;
}

void record(long long nanoseconds) {
    static const int log = [] {
        const char* path = std::getenv("LOTTO_SLEEP_LOG");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    if (log < 0) {
        return;
    }
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%lld %lld\n", nanoseconds / 1'000'000,
                                     terminalBytes.load());
    if (length > 0) {
        [[maybe_unused]] const ssize_t written =
            realWrite()(log, line, static_cast<size_t>(length));
    }
}

long long nanosecondsOf(const timespec* span) {
    return span == nullptr ? 0 : span->tv_sec * 1'000'000'000LL + span->tv_nsec;
}

}  // namespace

extern "C" {

ssize_t write(int descriptor, const void* bytes, size_t count) {
    const ssize_t written = realWrite()(descriptor, bytes, count);
    if (written > 0 && isatty(descriptor) != 0) {
        terminalBytes += written;
        // The terminal gets a newline as CR LF where the tty makes it so.
        termios modes{};
        if (tcgetattr(descriptor, &modes) == 0 && (modes.c_oflag & OPOST) != 0 &&
            (modes.c_oflag & ONLCR) != 0) {
            const auto* first = static_cast<const char*>(bytes);
            terminalBytes += std::count(first, first + written, '\n');
        }
    }
    return written;
}

int nanosleep(const timespec* request, timespec* remaining) {
    record(nanosecondsOf(request));
    if (remaining != nullptr) {
        *remaining = timespec{};
    }
    return 0;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining) {
    long long span = nanosecondsOf(request);
    if ((flags & TIMER_ABSTIME) != 0) {
        timespec now{};
        clock_gettime(clock, &now);
        span -= nanosecondsOf(&now);
    }
    record(span);
    if (remaining != nullptr) {
        *remaining = timespec{};
    }
    return 0;
}

int usleep(useconds_t microseconds) {
    record(static_cast<long long>(microseconds) * 1000);
    return 0;
}

}  // extern "C"
