/*
 * Runs a program on a pseudo-terminal and plays the terminal's part for it: output read from the
 * master feeds an emulated screen, and the emulator's replies and the test's keys are written
 * back. Nothing runs in the background, so output, due late answers and the program's end are
 * taken in only inside calls on the session. The session keeps its own descriptor of the program's
 * side until the program is reaped, to read the modes it left behind. Closing that descriptor then
 * lets the master report that the terminal has no holder left.
 */
#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace e2e {

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    if (status.exited) {
        return out << "exit status " << status.code;
    }
    return out << "killed by signal " << status.code << " (" << strsignal(status.code) << ")";
}

namespace {

// Reads errno as the failed call left it, so nothing that may change errno belongs between that
// call and this one.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// Starts from the test's own environment and lays the options over it: a value replaces the
// variable, an empty optional removes it. The map keeps one entry per name, so the last of several
// duplicates wins.
std::vector<std::string> environmentFor(const SpawnOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Splitting at the first '=' leaves later ones to the value: A=b=c gives A and b=c.
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    result.reserve(variables.size());
    for (const auto& [name, value] : variables) {
        result.push_back(name);
        result.back().append("=").append(value);
    }
    return result;
}

// Ignored signals and the signal mask survive exec. Without this reset the program would start
// with the SIGPIPE the session ignores and with whatever the test process blocks. SIGKILL and
// SIGSTOP are left out because their action cannot be changed.
void resetSignalsForExec() {
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) {
            std::signal(sig, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The pointers lead into the strings given, which must therefore outlive the result unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

namespace {

// The helpers of SpawnOptions::jobControl, forked by the program's process
// (the session leader) before exec: a keeper in a process group of its own
// and the keeper's child in the leader's group. They hold nothing of the
// terminal, do nothing, and die with their parents. Async-signal-safe calls
// only.
void holdProcessGroupForJobControl() {
    // A process group is orphaned when no member has a parent in another group of the same
    // session, and the kernel then discards the stops of SIGTSTP, SIGTTIN and SIGTTOU. The
    // member's parent, the keeper, is in such another group, so the leader's group can be stopped.
    const pid_t leader = getpid();
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        _exit(126);
    }
    const pid_t keeper = fork();
    if (keeper < 0) {
        _exit(126);
    }
    if (keeper == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal comes only for a parent that dies after prctl; this comparison catches
        // one that was gone before.
        if (getppid() != leader) {
            _exit(0);
        }
        // Keep only the pipe's write end (as descriptor 3): a helper holding
        // the terminal would keep the master from seeing the program's end.
        if (dup2(ready[1], 3) < 0) {
            _exit(0);
        }
        close_range(4, ~0U, 0);
        const int nothing = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(nothing, fd);
        }
        if (nothing > 3) {
            close(nothing);
        }
        // The keeper leaves the leader's group before it forks, so the member has a parent in
        // another group from its first moment.
        setpgid(0, 0);
        const pid_t self = getpid();
        const pid_t member = fork();
        if (member == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != self || setpgid(0, leader) != 0) {
                _exit(0);
            }
            // Sent only after the member has joined the leader's group. If a helper gives up
            // earlier, all write ends close and the leader reads end of file instead of the byte.
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(3, &byte, 1);
            close(3);
            for (;;) {
                pause();
            }
        }
        close(3);
        for (;;) {
            pause();
        }
    }
    // If the leader kept its own write end, the read below would never see end of file after a
    // helper's failure.
    close(ready[1]);
    char byte = 0;
    ssize_t got = 0;
    do {
        got = read(ready[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    close(ready[0]);
    if (got != 1) {
        _exit(126);
    }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const SpawnOptions& options, char* const* argv, char* const* envp,
                            int stdinPipeReadEnd) {
    // The reset has to come before the loop, or it would undo the ignored signals, which are meant
    // to last through exec.
    resetSignalsForExec();
    for (const int sig : options.ignoredSignals) {
        std::signal(sig, SIG_IGN);
    }
    if (options.jobControl) {
        holdProcessGroupForJobControl();
    }

    // login_tty has already put the terminal on descriptors 0 to 2, and each redirection replaces
    // one of them. A file for standard input takes precedence over the pipe.
    if (options.stdinFile) {
        const int fd = open(options.stdinFile->c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
            _exit(126);
        }
        close(fd);
    } else if (options.stdinPipe) {
        // The pipe's ends are close-on-exec, but a copy made by dup2 is not, so standard input
        // alone stays open in the program.
        if (dup2(stdinPipeReadEnd, STDIN_FILENO) < 0) {
            _exit(126);
        }
    }
    if (options.stdoutFile) {
        const int fd = open(options.stdoutFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        close(fd);
    }
    if (options.stderrFile) {
        const int fd = open(options.stderrFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
            _exit(126);
        }
        close(fd);
    }
    // A program of a test that dies by a signal leaves no core file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.addressSpaceLimit) {
        // Soft and hard limit are equal, so an unprivileged program cannot raise its own. Exec
        // keeps the limit, which therefore holds from the program's start.
        const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(126);
        }
    }
    execve(argv[0], argv, envp);
    // Reached only when execve fails. Status 127 tells this apart from the 126 of a failed set-up
    // step; the message goes to wherever standard error points by now.
    const char message[] = "exec failed\r\n";
    [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
}

TerminalState stateOf(int fd) {
    TerminalState state;
    if (tcgetattr(fd, &state.modes) != 0) {
        throwErrno("tcgetattr");
    }
    state.statusFlags = fcntl(fd, F_GETFL);
    if (state.statusFlags < 0) {
        throwErrno("fcntl F_GETFL");
    }
    return state;
}

// Takes the status of a process that has ended; a stop must be sorted out before, as waitForStop
// does.
ExitStatus statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return ExitStatus::exitedWith(WEXITSTATUS(waitStatus));
    }
    return ExitStatus::killedBy(WTERMSIG(waitStatus));
}

}  // namespace

PtySession::PtySession(const SpawnOptions& options) : screen_(options.rows, options.columns) {
    if (options.argv.empty()) {
        throw std::invalid_argument("no program to run");
    }
    // A write to the pipe of a program that has ended must fail, not kill
    // the test.
    std::signal(SIGPIPE, SIG_IGN);

    // Everything that allocates is done before the fork, since the child may make only
    // async-signal-safe calls. The string vectors must stay alive as long as the pointers into
    // them are used.
    auto argvStrings = options.argv;
    auto envStrings = environmentFor(options);
    auto argv = pointersTo(argvStrings);
    auto envp = pointersTo(envStrings);

    int pipeEnds[2] = {-1, -1};
    if (options.stdinPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throwErrno("pipe2");
    }

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throwErrno("openpty");
    }
    // The program is to get the terminal only through the copies login_tty makes on 0 to 2. A
    // master leaked into it would keep the terminal from hanging up when the session closes its
    // own.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    if (options.adjustModes) {
        termios modes{};
        if (tcgetattr(slave_, &modes) != 0) {
            throwErrno("tcgetattr");
        }
        options.adjustModes(modes);
        if (tcsetattr(slave_, TCSANOW, &modes) != 0) {
            throwErrno("tcsetattr");
        }
    }
    // Read after the adjustment, so the state at exit is compared with the modes the program
    // really started in.
    initialState_ = stateOf(slave_);
    screen_.feed(options.emulatorSetUp);
    // Written before the fork, so the keys are already waiting when the program first reads. The
    // master still blocks here, and a short write counts as a failure.
    if (!options.typedAhead.empty() &&
        write(master_, options.typedAhead.data(), options.typedAhead.size()) !=
            static_cast<ssize_t>(options.typedAhead.size())) {
        throwErrno("write typed-ahead keys");
    }
    // Stopped before the fork, so that even the program's first write meets a suspended terminal.
    if (options.outputSuspended && tcflow(slave_, TCOOFF) != 0) {
        throwErrno("tcflow TCOOFF");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throwErrno("fork");
    }
    if (pid_ == 0) {
        close(master_);
        // A session of its own with this terminal as the controlling one,
        // on standard input, output and error.
        if (login_tty(slave_) != 0) {
            _exit(126);
        }
        execChild(options, argv.data(), envp.data(), pipeEnds[0]);
    }

    if (options.stdinPipe) {
        // With a read end left open here, writing after the program's end would not fail with
        // EPIPE.
        close(pipeEnds[0]);
        stdinPipe_ = pipeEnds[1];
    }
    // drainOutput relies on this: its read has to return EAGAIN, not wait, once the terminal has
    // nothing more.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // This is -1 where the kernel offers no pidfd; awaitActivity then wakes at short intervals to
    // let its callers ask for the end.
    processFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));

    // While pressing_ is set a reply goes out whatever the answer mode is, and is not counted as
    // an answer. In a mode that no branch names the reply is dropped.
    screen_.setReplySink([this](std::string_view reply) {
        if (pressing_) {
            send(reply);
        } else if (answers_ == Answers::atOnce) {
            ++answersGiven_;
            send(reply);
        } else if (answers_ == Answers::late) {
            const auto due = std::chrono::steady_clock::now() + answerDelay_;
            if (answerBytePace_.count() == 0) {
                lateAnswers_.push_back({due, std::string(reply)});
                return;
            }
            // With a delay of 100 ms and a pace of 10 ms, a reply of three bytes falls due at 100,
            // 110 and 120 ms, and only the last piece is marked as completing it.
            for (std::size_t i = 0; i < reply.size(); ++i) {
                lateAnswers_.push_back({due + answerBytePace_ * static_cast<int>(i),
                                        std::string(1, reply[i]), i + 1 == reply.size()});
            }
        } else if (answers_ == Answers::held) {
            heldAnswers_.emplace_back(reply);
        }
    });
}

// A change to held also takes over the late answers still queued. A change to another mode leaves
// the queue alone, and its pieces still go out when due.
void PtySession::setAnswers(Answers answers) {
    answers_ = answers;
    if (answers == Answers::held) {
        // The pieces still to come of each answer are held as one.
        std::string rest;
        for (const LateAnswer& late : lateAnswers_) {
            if (late.typed) {
                writeToTerminal(late.bytes);
                continue;
            }
            // An answer already under way is held as its remainder: with two of six bytes written,
            // the other four are kept.
            rest += late.bytes;
            if (late.completes) {
                heldAnswers_.push_back(std::exchange(rest, {}));
            }
        }
        lateAnswers_.clear();
        answerUnderWay_ = false;
    }
}

// Holds for replies that come after this call; pieces already queued keep their due times.
void PtySession::setAnswerTiming(std::chrono::milliseconds delay,
                                 std::chrono::milliseconds perByte) {
    answerDelay_ = delay;
    answerBytePace_ = perByte;
}

// Stops at the first piece not yet due, so pieces leave in queue order even if a later one has an
// earlier time.
void PtySession::giveLateAnswers() {
    const auto now = std::chrono::steady_clock::now();
    while (!lateAnswers_.empty() && lateAnswers_.front().due <= now) {
        // Taken out of the queue before the write, because writeToTerminal may drain output, and a
        // question found there can add to the same vector.
        const LateAnswer answer = std::move(lateAnswers_.front());
        lateAnswers_.erase(lateAnswers_.begin());
        if (!answer.typed) {
            // True between the first and the last piece of an answer; send() then queues keys
            // instead of splitting the answer with them.
            answerUnderWay_ = !answer.completes;
            answersGiven_ += answer.completes ? 1 : 0;
        }
        writeToTerminal(answer.bytes);
    }
}

void PtySession::releaseAnswers() {
    // The mode changes first, so a question met while these answers go out is answered at once and
    // not held again.
    answers_ = Answers::atOnce;
    for (const std::string& answer : std::exchange(heldAnswers_, {})) {
        ++answersGiven_;
        send(answer);
    }
}

int PtySession::questionsAsked() const {
    // The question as the tested entries spell it (u7).
    const std::string question = "\x1b[6n";
    // Searches the whole output since the start, so a question split between two reads is counted
    // as well.
    int count = 0;
    for (std::size_t at = output_.find(question); at != std::string::npos;
         at = output_.find(question, at + 1)) {
        ++count;
    }
    return count;
}

PtySession::~PtySession() {
    if (!status_) {
        // The program is its own process group (forkpty made it a session
        // leader); take anything it started with it.
        kill(-pid_, SIGKILL);
        // Between the fork and login_tty the child has no group of its own yet, and only this
        // second signal reaches it.
        kill(pid_, SIGKILL);
        reap(true);
    }
    // Descriptors given up earlier were set to -1, so none is closed twice.
    for (int fd : {master_, slave_, processFd_, stdinPipe_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// Takes what the terminal holds without waiting for more. Each chunk goes both to output_ and to
// the screen, which keeps the record and the picture in step.
void PtySession::drainOutput() {
    if (master_ < 0 || masterClosedByProgram_ || readingStopped_) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            const std::string_view chunk(buffer, static_cast<std::size_t>(n));
            output_ += chunk;
            screen_.feed(chunk);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // EIO (or end of file): every holder of the terminal's other side
        // has closed it, and all it wrote has been read.
        masterClosedByProgram_ = true;
        return;
    }
}

// Sleeps until there is output, the program ends, a late answer falls due or the deadline comes.
// It handles none of these itself; callers look again after it returns.
void PtySession::awaitActivity(std::chrono::steady_clock::time_point deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
        return;
    }
    pollfd fds[2];
    nfds_t count = 0;
    // A closed master, or one with output nobody will read, would wake poll at once every time, so
    // it is not watched.
    if (master_ >= 0 && !masterClosedByProgram_ && !readingStopped_) {
        fds[count++] = pollfd{master_, POLLIN, 0};
    }
    // A pidfd stays readable after the process has ended, so it is left out once the status is
    // known.
    const bool canWatchProcess = processFd_ >= 0 && !status_;
    if (canWatchProcess) {
        fds[count++] = pollfd{processFd_, POLLIN, 0};
    }
    // Rounded up, since 0.4 ms cut down to 0 would have the callers spin until the deadline.
    auto limit = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (!lateAnswers_.empty()) {
        const auto due =
            std::chrono::ceil<std::chrono::milliseconds>(lateAnswers_.front().due - now);
        // An answer overdue by 5 ms gives -5, which becomes 0 here; a negative timeout would make
        // poll wait without end.
        limit = std::clamp(due, std::chrono::milliseconds(0), limit);
    }
    if (!canWatchProcess && !status_) {
        // Without a pidfd the end of the process can only be noticed by
        // asking again now and then.
        limit = std::min(limit, std::chrono::milliseconds(20));
    }
    poll(fds, count, static_cast<int>(limit.count()));
}

// Returns true once the status is known. A child can be collected only once, so a recorded status
// is the answer to every later call. Without wait it looks and returns at once.
bool PtySession::reap(bool wait) {
    if (status_) {
        return true;
    }
    int waitStatus = 0;
    rusage usage{};
    pid_t result = 0;
    do {
        result = wait4(pid_, &waitStatus, wait ? 0 : WNOHANG, &usage);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        recordEnd(waitStatus, usage);
        return true;
    }
    return false;
}

// Called by whichever of reap and waitForStop collects the end. The modes must be read before
// slave_ is closed, and it must be closed, because a descriptor still open here would keep the
// master from reporting the end of output.
void PtySession::recordEnd(int waitStatus, const rusage& usage) {
    status_ = statusOf(waitStatus);
    usage_ = usage;
    if (slave_ >= 0) {
        TerminalState state;
        // A hung-up terminal has no modes to read any more.
        if (tcgetattr(slave_, &state.modes) == 0) {
            state.statusFlags = fcntl(slave_, F_GETFL);
            // In canonical mode the count stops at the last whole line:
            // every byte counts here.
            termios uncooked = state.modes;
            // Only a copy is changed, so the recorded modes stay as the program left them. With
            // "ab", a newline and "cd" waiting, canonical mode would count 3 bytes; this way it is
            // 5.
            uncooked.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            tcsetattr(slave_, TCSANOW, &uncooked);
            ioctl(slave_, FIONREAD, &state.unreadInput);
            stateAtExit_ = state;
        }
        close(slave_);
        slave_ = -1;
    }
}

CheckResult PtySession::waitFor(const ScreenCondition& condition,
                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drainOutput();
        giveLateAnswers();
        // Once the program has ended the terminal is let go, so that the
        // master can tell when all it wrote has been read.
        reap(false);
        // The condition is tried before the deadline is checked, so even a timeout of zero gets
        // one look at fresh output.
        auto result = condition(screen_);
        if (result.ok()) {
            return result;
        }
        // Empty means keep waiting. The program's end alone is no reason to give up, since its
        // last output may still be unread; only the closed terminal is.
        std::string why;
        if (masterClosedByProgram_ || master_ < 0) {
            why = "the terminal was closed before the screen got there";
            if (status_) {
                std::ostringstream text;
                text << " (program ended: " << *status_ << ")";
                why += text.str();
            }
        } else if (std::chrono::steady_clock::now() >= deadline) {
            why = "timed out after " + std::to_string(timeout.count()) + " ms";
        }
        if (!why.empty()) {
            return CheckResult::failure() << why << ": " << result.message() << "\n"
                                          << screen_.dump();
        }
        awaitActivity(deadline);
    }
}

CheckResult PtySession::waitFor(const std::string& what,
                                const std::function<bool(const TerminalScreen&)>& holds,
                                std::chrono::milliseconds timeout) {
    return waitFor(
        [&](const TerminalScreen& screen) {
            return holds(screen) ? CheckResult::success()
                                 : CheckResult::failure() << "waiting for " << what;
        },
        timeout);
}

void PtySession::send(std::string_view bytes) {
    if (answerUnderWay_) {
        // A terminal sends an answer in one piece: keys typed while one is
        // still on its way down a slow line come behind it.
        const auto last = std::find_if(lateAnswers_.begin(), lateAnswers_.end(),
                                       [](const LateAnswer& late) { return late.completes; });
        if (last != lateAnswers_.end()) {
            // Keys queued earlier stay ahead: with the last piece followed by a typed "a", a new
            // "b" goes behind the "a". Both fall due together with that piece.
            auto behind = std::next(last);
            while (behind != lateAnswers_.end() && behind->typed) {
                ++behind;
            }
            lateAnswers_.insert(behind, {last->due, std::string(bytes), false, true});
            return;
        }
    }
    writeToTerminal(bytes);
}

// The master does not block, so a write may take only part of the bytes; the loop goes on until
// all are taken and has no deadline of its own.
void PtySession::writeToTerminal(std::string_view bytes) {
    if (master_ < 0) {
        throw std::logic_error("the terminal has been closed");
    }
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The program is not reading; keep reading its output meanwhile
            // so that neither side blocks the other.
            drainOutput();
            pollfd fd{master_, POLLOUT, 0};
            // The wait is cut to 100 ms so that output is drained again even while no room
            // appears.
            poll(&fd, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            throwErrno("write to terminal");
        }
    }
}

// The pipe blocks, so this waits when it is full until the program reads. With SIGPIPE ignored,
// writing to an ended program throws the EPIPE error.
void PtySession::writeStdin(std::string_view bytes) {
    if (stdinPipe_ < 0) {
        throw std::logic_error("standard input is not a pipe of this session");
    }
    while (!bytes.empty()) {
        const ssize_t n = write(stdinPipe_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            throwErrno("write to standard input");
        }
    }
}

void PtySession::closeStdin() {
    if (stdinPipe_ >= 0) {
        close(stdinPipe_);
        stdinPipe_ = -1;
    }
}

// The kernel sends SIGWINCH to the foreground process group when the size changes. Output still
// unread at this point is fed to the emulator at its new size.
void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throwErrno("TIOCSWINSZ");
    }
    screen_.resize(rows, columns);
}

void PtySession::sendSignal(int signal) {
    // Once reaped, the pid may belong to another process, so a known status makes this do nothing.
    if (!status_ && kill(pid_, signal) != 0) {
        throwErrno("kill");
    }
}

// Hangs the terminal up. Unread output would be lost with the master, so it is drained first;
// sending keys afterwards throws.
void PtySession::closeMaster() {
    drainOutput();
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

std::optional<ExitStatus> PtySession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drainOutput();
        // The terminal goes on answering while the program ends.
        giveLateAnswers();
        if (reap(false)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        awaitActivity(deadline);
    }
    // The program has ended; what it wrote last may still be in the
    // terminal's buffer, until the terminal reports that its other side is
    // closed. A descendant still holding the terminal ends this at the
    // deadline.
    while (master_ >= 0 && !masterClosedByProgram_ && !readingStopped_ &&
           std::chrono::steady_clock::now() < deadline) {
        awaitActivity(deadline);
        drainOutput();
    }
    // The status is returned even when the deadline cut the reading of the last output short.
    return status_;
}

bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drainOutput();
        if (status_) {
            return false;
        }
        int waitStatus = 0;
        rusage usage{};
        // reap does not ask for stops, hence the separate call with WUNTRACED. It may collect the
        // program's end instead, which has to be recorded here because no later wait would see it.
        const pid_t result = wait4(pid_, &waitStatus, WNOHANG | WUNTRACED, &usage);
        if (result == pid_) {
            if (WIFSTOPPED(waitStatus)) {
                return true;
            }
            recordEnd(waitStatus, usage);
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // A stop does not wake the pidfd; look again after a short while.
        const auto limit = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now),
                                    std::chrono::milliseconds(10));
        pollfd fd{master_, POLLIN, 0};
        // With the master closed the count is 0 and poll is a plain sleep.
        poll(&fd, master_ >= 0 && !masterClosedByProgram_ ? 1 : 0, static_cast<int>(limit.count()));
    }
}

TerminalState PtySession::currentState() const {
    if (slave_ < 0) {
        throw std::logic_error("the program has ended; its terminal has been let go");
    }
    return stateOf(slave_);
}

CheckResult PtySession::waitForState(const std::string& what,
                                     const std::function<bool(const TerminalState&)>& holds,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drainOutput();
        // Reaping closes slave_, so this check must come before stateOf reads from it.
        if (reap(false) || slave_ < 0) {
            return CheckResult::failure() << "the program ended before the terminal was " << what;
        }
        if (holds(stateOf(slave_))) {
            return CheckResult::success();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return CheckResult::failure() << "timed out waiting for the terminal to be " << what;
        }
        // Nothing announces a change of modes; look again soon.
        pollfd fd{master_, POLLIN, 0};
        poll(&fd, master_ >= 0 && !masterClosedByProgram_ ? 1 : 0, 1);
    }
}

// Adds user and system time, known only after the reaping: 1 s 250000 us and 0 s 50000 us give
// 1300000 us.
std::optional<std::chrono::microseconds> PtySession::processorTime() const {
    if (!usage_) {
        return std::nullopt;
    }
    const auto microseconds = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return microseconds(usage_->ru_utime) + microseconds(usage_->ru_stime);
}

// Writes on the program's side, so the bytes reach output_ and the screen just as the program's
// own do. Draining after each write makes room for the rest.
void PtySession::writeAsOtherProgram(std::string_view bytes) {
    if (slave_ < 0) {
        throw std::logic_error("the terminal has been let go");
    }
    while (!bytes.empty()) {
        const ssize_t n = write(slave_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            throwErrno("write to the terminal's program side");
        }
        drainOutput();
    }
}

void PtySession::suspendOutput() {
    if (slave_ < 0 || tcflow(slave_, TCOOFF) != 0) {
        throwErrno("tcflow TCOOFF");
    }
}

// From here on drainOutput returns at once, so the program's output piles up in the terminal until
// there is no room for more.
void PtySession::stopReading() {
    drainOutput();
    readingStopped_ = true;
}

// Fills the room that is left with spaces, one at a time, until a write would block. Nothing is
// drained here, and the spaces written stay among the terminal's output.
CheckResult PtySession::waitForOutputBackedUp(std::chrono::milliseconds timeout) {
    if (master_ < 0) {
        return CheckResult::failure() << "the terminal has been closed";
    }
    // An open file of its own, so that O_NONBLOCK does not reach the
    // program's.
    const char* name = ptsname(master_);
    const int probe =
        name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (probe < 0) {
        return CheckResult::failure()
               << "cannot open the terminal's program side: " << std::strerror(errno);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    CheckResult result = CheckResult::failure()
                         << "the terminal still took output after " << timeout.count() << " ms";
    while (std::chrono::steady_clock::now() < deadline) {
        const char byte = ' ';
        const ssize_t n = write(probe, &byte, 1);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            result = CheckResult::success();
            break;
        }
        if (n < 0 && errno != EINTR) {
            result = CheckResult::failure() << "write to the terminal: " << std::strerror(errno);
            break;
        }
        if (reap(false)) {
            result = CheckResult::failure() << "the program ended: " << *status_;
            break;
        }
        // Nothing announces a full terminal; look again soon.
        poll(nullptr, 0, 1);
    }
    // An open probe counts as a holder of the program's side and would keep the master from
    // reporting the end.
    close(probe);
    return result;
}

// Lifts the stop set by suspendOutput or by the outputSuspended option.
void PtySession::resumeOutput() {
    if (slave_ < 0 || tcflow(slave_, TCOON) != 0) {
        throwErrno("tcflow TCOON");
    }
}

}  // namespace e2e
