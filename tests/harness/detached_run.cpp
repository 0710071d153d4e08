/*
 * Forks a child onto three pipes, gathers its output and error in one poll loop until both reach
 * their end, and then reaps it for its status. The parent has to drop its own copies of the
 * child's pipe ends before the loop, since a pipe reports its end only when no write end is left
 * open.
 */
#include "detached_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace e2e {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor once only.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

struct Pipe {
    Descriptor readEnd;
    Descriptor writeEnd;
};

void open(Pipe& pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throwErrno("pipe2");
    }
    pipe.readEnd.reset(ends[0]);
    pipe.writeEnd.reset(ends[1]);
}

}  // namespace

std::optional<DetachedResult> runWithoutTerminal(const SpawnOptions& options,
                                                 std::chrono::milliseconds timeout) {
    auto argvStrings = options.argv;
    auto envStrings = environmentFor(options);
    auto argv = pointersTo(argvStrings);
    auto envp = pointersTo(envStrings);
    // This holds for the whole calling process and outlasts the call; an ignored signal would also
    // stay ignored across execve.
    std::signal(SIGPIPE, SIG_IGN);

    Pipe input;
    Pipe output;
    Pipe error;
    open(input);
    open(output);
    open(error);

    const pid_t pid = fork();
    if (pid < 0) {
        throwErrno("fork");
    }
    if (pid == 0) {
        // A new session has no controlling terminal until it opens one.
        setsid();
        resetSignalsForExec();
        // The copies dup2 makes do not carry O_CLOEXEC, so they outlive execve while the pipe ends
        // themselves close.
        if (dup2(input.readEnd.get(), STDIN_FILENO) < 0 ||
            dup2(output.writeEnd.get(), STDOUT_FILENO) < 0 ||
            dup2(error.writeEnd.get(), STDERR_FILENO) < 0) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    input.readEnd.reset();
    input.writeEnd.reset();  // an empty input
    output.writeEnd.reset();
    error.writeEnd.reset();

    DetachedResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outputOpen = true;
    bool errorOpen = true;
    while (outputOpen || errorOpen) {
        // Rounded up, so that 0.4 ms left becomes 1 and not 0, which would count as the timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        // poll skips a negative descriptor and sets its revents to 0, so a stream that has ended
        // is neither waited for nor read again.
        pollfd fds[2] = {{outputOpen ? output.readEnd.get() : -1, POLLIN, 0},
                         {errorOpen ? error.readEnd.get() : -1, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throwErrno("poll");
        }
        // Reads on whatever event came, not on POLLIN alone: a closed write end can show as
        // POLLHUP only, and it is the read of 0 bytes that ends the stream. After an interrupted
        // poll revents is still 0, and the loop goes round again.
        const auto readFrom = [](pollfd& fd, std::string& into, bool& open) {
            if (fd.fd < 0 || fd.revents == 0) {
                return;
            }
            char buffer[4096];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                open = false;
            }
        };
        readFrom(fds[0], result.standardOutput, outputOpen);
        readFrom(fds[1], result.standardError, errorOpen);
    }
    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) {
            throwErrno("waitpid");
        }
    }
    result.status = WIFEXITED(waitStatus) ? ExitStatus::exitedWith(WEXITSTATUS(waitStatus))
                                          : ExitStatus::killedBy(WTERMSIG(waitStatus));
    return result;
}

}  // namespace e2e
