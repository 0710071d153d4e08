// A preloaded shim for the tests of system calls that fail: it passes every
// call of read, write, poll, ioctl, tcsetattr, tcgetattr, open (openat too)
// and sigaction to the C library, except the one it was told to fail, which
// returns -1 with the errno it was given and does nothing.
//
//   LOTTO_FAIL_CALL        the function whose call fails: read, write, poll,
//                          ioctl, tcsetattr, tcgetattr, open or sigaction
//   LOTTO_FAIL_CALL_AT     which of its calls fails, counting from 1
//   LOTTO_FAIL_ERRNO       the error: EINTR, EAGAIN, EIO, ENXIO, ENOSPC or
//                          EPIPE
//   LOTTO_COUNT_CALLS      a file: how many calls of each function the
//                          process made ("read 12" a line) is written there
//                          when it exits
//
// Only the program's own calls pass through here (those of the libraries it
// links too); a call the C library makes inside itself does not.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each wrapped function's place in the counts.
enum Call : std::size_t {
    readCall,
    writeCall,
    pollCall,
    ioctlCall,
    tcsetattrCall,
    tcgetattrCall,
    openCall,
    sigactionCall,
    callCount
};

constexpr std::array<const char*, callCount> callNames{
    "read", "write", "poll", "ioctl", "tcsetattr", "tcgetattr", "open", "sigaction"};

struct ErrorName {
    const char* name;
    int error;
};
constexpr std::array errorNames{ErrorName{"EINTR", EINTR},   ErrorName{"EAGAIN", EAGAIN},
                                ErrorName{"EIO", EIO},       ErrorName{"ENXIO", ENXIO},
                                ErrorName{"ENOSPC", ENOSPC}, ErrorName{"EPIPE", EPIPE}};

std::array<std::atomic<long>, callCount> calls{};
// The call that fails: callCount when none does.
std::size_t failingCall = callCount;
long failingNumber = 0;
int failingError = 0;

long numberFrom(const char* text) {
    long value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
    }
    return value;
}

__attribute__((constructor)) void setUp() {
    const char* call = std::getenv("LOTTO_FAIL_CALL");
    const char* error = std::getenv("LOTTO_FAIL_ERRNO");
    failingNumber = numberFrom(std::getenv("LOTTO_FAIL_CALL_AT"));
    for (std::size_t i = 0; call != nullptr && i < callNames.size(); ++i) {
        if (std::strcmp(call, callNames[i]) == 0) {
            failingCall = i;
        }
    }
    for (const ErrorName& name : errorNames) {
        if (error != nullptr && std::strcmp(error, name.name) == 0) {
            failingError = name.error;
        }
    }
    if (failingError == 0 || failingNumber <= 0) {
        failingCall = callCount;
    }
}

// Written with the system call itself, past the wrappers: the process is
// ending.
__attribute__((destructor)) void writeCounts() {
    const char* path = std::getenv("LOTTO_COUNT_CALLS");
    if (path == nullptr) {
        return;
    }
    const long fd =
        ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    for (std::size_t i = 0; i < callNames.size(); ++i) {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%s %ld\n", callNames[i],
                                         calls[i].load(std::memory_order_relaxed));
        if (length > 0) {
            ::syscall(SYS_write, fd, line, static_cast<std::size_t>(length));
        }
    }
    ::syscall(SYS_close, fd);
}

// Counts the call; true when it is the one that fails, with errno set.
bool failsNow(Call call) {
    const long number = calls[call].fetch_add(1, std::memory_order_relaxed) + 1;
    if (call == failingCall && number == failingNumber) {
        errno = failingError;
        return true;
    }
    return false;
}

// The C library's function under `name`.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

template <typename Function>
struct Real {
    const char* name;
    Function function = nullptr;
    Function get() {
        if (function == nullptr) {
            function = next<Function>(name);
        }
        return function;
    }
};

Real<ssize_t (*)(int, void*, size_t)> realRead{"read"};
Real<ssize_t (*)(int, const void*, size_t)> realWrite{"write"};
Real<int (*)(pollfd*, nfds_t, int)> realPoll{"poll"};
Real<int (*)(int, unsigned long, ...)> realIoctl{"ioctl"};
Real<int (*)(int, int, const termios*)> realTcsetattr{"tcsetattr"};
Real<int (*)(int, termios*)> realTcgetattr{"tcgetattr"};
Real<int (*)(const char*, int, ...)> realOpen{"open"};
Real<int (*)(const char*, int, ...)> realOpen64{"open64"};
Real<int (*)(int, const char*, int, ...)> realOpenat{"openat"};
Real<int (*)(int, const char*, int, ...)> realOpenat64{"openat64"};
Real<int (*)(int, const struct sigaction*, struct sigaction*)> realSigaction{"sigaction"};

// Resolved before main, so that a signal handler's call finds them ready.
__attribute__((constructor)) void resolve() {
    realRead.get();
    realWrite.get();
    realPoll.get();
    realIoctl.get();
    realTcsetattr.get();
    realTcgetattr.get();
    realOpen.get();
    realOpen64.get();
    realOpenat.get();
    realOpenat64.get();
    realSigaction.get();
}

// open's mode is there only when a file may be made.
mode_t modeFrom(int flags, va_list arguments) {
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        return static_cast<mode_t>(va_arg(arguments, int));
    }
    return 0;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
    return failsNow(readCall) ? -1 : realRead.get()(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    return failsNow(writeCall) ? -1 : realWrite.get()(fd, buffer, size);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
    return failsNow(pollCall) ? -1 : realPoll.get()(fds, count, timeout);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return failsNow(ioctlCall) ? -1 : realIoctl.get()(fd, request, argument);
}

int tcsetattr(int fd, int when, const termios* modes) {
    return failsNow(tcsetattrCall) ? -1 : realTcsetattr.get()(fd, when, modes);
}

int tcgetattr(int fd, termios* modes) {
    return failsNow(tcgetattrCall) ? -1 : realTcgetattr.get()(fd, modes);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeFrom(flags, arguments);
    va_end(arguments);
    return failsNow(openCall) ? -1 : realOpen.get()(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeFrom(flags, arguments);
    va_end(arguments);
    return failsNow(openCall) ? -1 : realOpen64.get()(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeFrom(flags, arguments);
    va_end(arguments);
    return failsNow(openCall) ? -1 : realOpenat.get()(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeFrom(flags, arguments);
    va_end(arguments);
    return failsNow(openCall) ? -1 : realOpenat64.get()(directory, path, flags, mode);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    return failsNow(sigactionCall) ? -1 : realSigaction.get()(signal, action, previous);
}

}  // extern "C"
