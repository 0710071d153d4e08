#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check_result.hpp"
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
    // Standard error to this file instead of the terminal.
    std::optional<std::string> stderrFile;
    // Changes to the terminal's modes before the program starts; otherwise
    // it starts with the modes a new pseudo-terminal has.
    std::function<void(termios&)> adjustModes;
    // Signals the program starts with ignored, as nohup leaves SIGHUP.
    std::vector<int> ignoredSignals;
    // An address-space limit (RLIMIT_AS) in bytes, set just before exec.
    std::optional<rlim_t> addressSpaceLimit;
    // Runs the program as a shell runs a job. The kernel ignores a
    // job-control stop (SIGTSTP) of a process group that has no member
    // with a parent elsewhere in its session, as a session leader's group
    // alone has not; two idle helpers in the session provide such a member.
    bool jobControl = false;
    // Keys typed before the program starts: they are in the terminal's
    // input before it runs, whatever the machine's load.
    std::string typedAhead;
    // Starts with the terminal's output stopped (resumeOutput starts it):
    // the program's first write to the terminal waits.
    bool outputSuspended = false;
    // Bytes the emulator takes before the program starts, as what another
    // program left on the terminal (tab stops of its own, say); they are
    // not part of output().
    std::string emulatorSetUp;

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

// The terminal's line settings, and the file status flags of the open file
// that is the program's standard input, output and error (the harness holds
// the same open file).
struct TerminalState {
    termios modes{};
    int statusFlags = 0;
    // Bytes in the terminal's input that nobody has read: at the program's
    // end, what the shell would read next as typed.
    int unreadInput = 0;
};

// The environment a program started with these options gets.
std::vector<std::string> environmentFor(const SpawnOptions& options);
// The null-terminated pointer array execve wants, into `strings`.
std::vector<char*> pointersTo(std::vector<std::string>& strings);
// In a child between fork and exec (async-signal-safe): every signal back to
// its default action and none blocked, since both survive exec and the
// program must start as it would from a shell.
void resetSignalsForExec();

// A condition on the terminal's screen; its message says what does not hold.
using ScreenCondition = std::function<CheckResult(const TerminalScreen&)>;

// A program running in a pseudo-terminal of which it is the controlling
// process, watched by a terminal emulator of the same size. Everything the
// program writes to the terminal is fed to the emulator and also kept raw.
// The destructor kills the program if it is still running.
class PtySession {
public:
    explicit PtySession(const SpawnOptions& options);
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
    CheckResult waitFor(const ScreenCondition& condition,
                        std::chrono::milliseconds timeout = defaultTimeout);
    CheckResult waitFor(const std::string& what,
                        const std::function<bool(const TerminalScreen&)>& holds,
                        std::chrono::milliseconds timeout = defaultTimeout);

    // Types bytes at the terminal, as a terminal sends them for keys.
    void send(std::string_view bytes);
    // Presses a key of the terminal: it sends what it sends for that key in
    // its current modes.
    void pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) {
        pressing_ = true;
        screen_.pressKey(key, modifiers);
        pressing_ = false;
    }
    // The terminal's answers to the program's questions (where the cursor
    // is): given at once, as a terminal does; late (100 ms unless
    // setAnswerTiming says otherwise, whole or a byte at a time), as a
    // distant one or a slow line; held back until released, as one that
    // has fallen behind; or never given, as a terminal that does not
    // answer. Late answers not yet given when they are held are held too.
    enum class Answers { atOnce, late, held, never };
    void setAnswers(Answers answers);
    // How late a terminal set to answer late answers, and the time between
    // the bytes of one answer (0: all in one piece), as a slow line brings
    // them.
    void setAnswerTiming(std::chrono::milliseconds delay,
                         std::chrono::milliseconds perByte = std::chrono::milliseconds{0});
    // Gives the answers held so far, and every later one at once.
    void releaseAnswers();
    // How many times the program has asked so far, and how many answers the
    // terminal has given.
    int questionsAsked() const;
    int answersGiven() const { return answersGiven_; }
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
    // Waits until a signal has stopped the program, reading what it writes
    // meanwhile. False when it ends or is still running at the timeout.
    bool waitForStop(std::chrono::milliseconds timeout = defaultTimeout);

    // The terminal as it stood just before the program started.
    const TerminalState& initialState() const { return initialState_; }
    // The terminal now; only while the program has not ended.
    TerminalState currentState() const;
    // Waits until the terminal's state holds, reading what the program
    // writes meanwhile.
    CheckResult waitForState(const std::string& what,
                             const std::function<bool(const TerminalState&)>& holds,
                             std::chrono::milliseconds timeout = defaultTimeout);
    // The terminal as the program left it, read as soon as its end was
    // noticed; nothing before that, or when the terminal was hung up.
    const std::optional<TerminalState>& stateAtExit() const { return stateAtExit_; }
    // The processor time (user and system) the program used, once it ended.
    std::optional<std::chrono::microseconds> processorTime() const;

    // Writes to the terminal as another program on it does, such as the
    // shell while this program is stopped.
    void writeAsOtherProgram(std::string_view bytes);
    // Stops and restarts the terminal's output (tcflow): while stopped, the
    // program's writes to the terminal wait.
    void suspendOutput();
    void resumeOutput();
    // Leaves what the program writes unread from now on, as a frozen
    // terminal emulator does: once the terminal's buffers are full, the
    // program's writes wait. The waits for the program's end still work.
    void stopReading();
    // Waits until the terminal takes no more output (after stopReading or
    // suspendOutput). It looks by offering the terminal one byte after
    // another through an open file of its own, which the program's writes
    // then queue behind.
    CheckResult waitForOutputBackedUp(std::chrono::milliseconds timeout = defaultTimeout);

private:
    // Reads whatever the program has written so far, without waiting.
    void drainOutput();
    // Waits until output or the program's end may be ready, at most until
    // the deadline.
    void giveLateAnswers();
    void writeToTerminal(std::string_view bytes);
    void awaitActivity(std::chrono::steady_clock::time_point deadline);
    bool reap(bool wait);
    void recordEnd(int waitStatus, const rusage& usage);

    TerminalScreen screen_;
    std::string output_;
    Answers answers_ = Answers::atOnce;
    std::vector<std::string> heldAnswers_;
    int answersGiven_ = 0;
    // An answer, or a piece of one, still to be given; `completes` on its
    // last piece. Keys typed while an answer is under way wait behind it
    // (`typed`).
    struct LateAnswer {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
        bool completes = true;
        bool typed = false;
    };
    std::vector<LateAnswer> lateAnswers_;
    std::chrono::milliseconds answerDelay_{100};
    std::chrono::milliseconds answerBytePace_{0};
    bool answerUnderWay_ = false;  // part of an answer has been given
    bool pressing_ = false;        // what the emulator sends now is a key
    pid_t pid_ = -1;
    int master_ = -1;
    // The terminal's program side, held so that its modes and status flags
    // can be read; let go when the program ends, so that the master reports
    // the end of what it wrote.
    int slave_ = -1;
    TerminalState initialState_;
    std::optional<TerminalState> stateAtExit_;
    std::optional<rusage> usage_;
    int processFd_ = -1;  // pidfd, to wait for the end without polling
    int stdinPipe_ = -1;
    bool masterClosedByProgram_ = false;
    bool readingStopped_ = false;
    std::optional<ExitStatus> status_;
};

}  // namespace e2e
