#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal_screen.hpp"

namespace e2e {

using namespace std::chrono_literals;

// Generous, because machines running many tests at once are slow; a wait
// that succeeds returns as soon as its condition holds.
inline constexpr std::chrono::milliseconds defaultTimeout = 10s;

struct SpawnOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    // Changes to the inherited environment: a value sets the variable, no
    // value removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    int rows = 25;
    int columns = 80;
    // Standard input from this file instead of the terminal.
    std::optional<std::string> stdinFile;
    // Standard input from a pipe the test writes to (writeStdin/closeStdin).
    bool stdinPipe = false;
    // Standard output to this file instead of the terminal.
    std::optional<std::string> stdoutFile;

    SpawnOptions& set(std::string name, std::string value) {
        environment.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    SpawnOptions& unset(std::string name) {
        environment.emplace_back(std::move(name), std::nullopt);
        return *this;
    }
};

// How a child process ended.
struct ExitStatus {
    bool exited = false;  // by exit(); otherwise killed by a signal
    int code = 0;         // exit code, or the signal's number

    static ExitStatus exitedWith(int code) { return {true, code}; }
    static ExitStatus killedBy(int signal) { return {false, signal}; }

    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status);
void PrintTo(const ExitStatus& status, std::ostream* out);

// A condition on the terminal's screen; its message says what does not hold.
using ScreenCondition = std::function<::testing::AssertionResult(const TerminalScreen&)>;

// A program running in a pseudo-terminal of which it is the controlling
// process, watched by a terminal emulator of the same size. Everything the
// program writes to the terminal is fed to the emulator and also kept raw.
// The destructor kills the program if it is still running.
class PtySession {
public:
    explicit PtySession(SpawnOptions options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    const TerminalScreen& screen() const { return screen_; }
    // Every byte the program has written to the terminal so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }

    // Reads what the program has written until the condition holds. Fails
    // with the condition's message and a dump of the screen when the timeout
    // passes or the program closes the terminal first.
    ::testing::AssertionResult waitFor(const ScreenCondition& condition,
                                       std::chrono::milliseconds timeout = defaultTimeout);
    ::testing::AssertionResult waitFor(const std::string& what,
                                       const std::function<bool(const TerminalScreen&)>& holds,
                                       std::chrono::milliseconds timeout = defaultTimeout);

    // Types bytes at the terminal, as a terminal sends them for keys.
    void send(std::string_view bytes);
    // Presses a key of the terminal: it sends what it sends for that key in
    // its current modes.
    void pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) {
        screen_.pressKey(key, modifiers);
    }
    // The pipe on standard input (SpawnOptions::stdinPipe).
    void writeStdin(std::string_view bytes);
    void closeStdin();

    // Changes the terminal's size; the kernel tells the program by SIGWINCH.
    void resize(int rows, int columns);
    void sendSignal(int signal);
    // Hangs up the terminal, as closing a terminal window does.
    void closeMaster();

    // Waits for the program to end, reading all it wrote before. Nothing when
    // it is still running after the timeout.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);

private:
    // Reads whatever the program has written so far, without waiting.
    void drainOutput();
    // Waits until output or the program's end may be ready, at most until
    // the deadline.
    void awaitActivity(std::chrono::steady_clock::time_point deadline);
    bool reap(bool wait);

    TerminalScreen screen_;
    std::string output_;
    pid_t pid_ = -1;
    int master_ = -1;
    int processFd_ = -1;  // pidfd, to wait for the end without polling
    int stdinPipe_ = -1;
    bool masterClosedByProgram_ = false;
    std::optional<ExitStatus> status_;
};

}  // namespace e2e
