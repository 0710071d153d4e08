#include "console/terminal_run.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>

#include "console/fatal_error.hpp"
#include "session/failure_report.hpp"
#include "session/memory_reserve.hpp"
#include "session/signals.hpp"
#include "session/terminal_session.hpp"
#include "session/terminate_guard.hpp"
#include "terminfo/terminfo.hpp"
#include "tty/system_call_failed.hpp"
#include "tty/terminal.hpp"
#include "tty/write_all.hpp"

namespace console {

namespace {

constexpr int exitNormal = 0;
constexpr int exitFailure = 1;

// Returns the errno of a write that failed, 0 when all went out.
int writeStandardOutput(std::string_view text) {
    return writeAll(STDOUT_FILENO, text).error;
}

// "<program>: <what failed>: <reason>" on standard error, made in place so
// that it needs no memory.
void complain(const char* program, const char* what, const char* reason) {
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s: %s: %s\n", program, what, reason);
    if (length > 0) {
        writeAll(STDERR_FILENO, std::string_view(line, std::min(static_cast<std::size_t>(length),
                                                                sizeof line - 1)));
    }
}

// The status of a run that has handed the terminal back: a call on the
// terminal that failed on the way (a hang-up is none) is said on standard
// error and makes it a failure.
int endedWith(int status, const TerminalSession& session, const ProgramIdentity& identity) {
    const std::optional<Terminal::Failure>& failure = session.terminalFailure();
    if (!failure) {
        return status;
    }
    complain(identity.name, failure->what, std::strerror(failure->error));
    return exitFailure;
}

// The failure report when not even it can be made: the line put together
// in place, after the terminal has been handed back, on standard output
// (the terminal or where it was redirected); returns a failed write's errno.
int reportWithoutMemory(const FatalError& error, const char* moduleName) {
    static constexpr std::string_view lineEnd = "\r\n";
    std::array<char, 128> bytes{};
    // Room for a line end on either side.
    const std::span<char> line =
        std::span(bytes).subspan(lineEnd.size(), bytes.size() - 2 * lineEnd.size());
    const std::size_t length = std::min(
        formatFailureReportLine(line, error.what(), moduleName, error.address()), line.size() - 1);
    lineEnd.copy(bytes.data(), lineEnd.size());
    lineEnd.copy(line.data() + length, lineEnd.size());
    return writeStandardOutput(std::string_view(bytes.data(), length + 2 * lineEnd.size()));
}

// The report on the terminal with what the take-over prepared; a signal
// that asks the process to end meanwhile ends it once the terminal is
// handed back.
void reportPrepared(TerminalSession& session, const FatalError& error, const char* moduleName) {
    std::array<char, 128> line{};
    const std::size_t length = std::min(
        formatFailureReportLine(line, error.what(), moduleName, error.address()), line.size() - 1);
    const int signal =
        session.reportPrepared(std::string_view(line.data(), length), failureKeyPrompt);
    if (signal != 0) {
        signals::dieBy(signal);
    }
}

// Every failure ends up as a FatalError, with the address of the place that
// noticed it when the failure itself carries none.
FatalError asFatalError(const std::exception_ptr& failure, FaultAddress where) {
    try {
        std::rethrow_exception(failure);
    } catch (const FatalError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return FatalError(outOfMemory, where);
    } catch (const std::length_error&) {
        return FatalError(outOfStringSpace, where);
    } catch (...) {
        return FatalError(illegalFunctionCall, where);
    }
}

// Reports the failure, then hands the terminal back. A signal or hang-up
// during the report still hands the terminal back; a report that cannot be
// written is mentioned on standard error.
int failWith(TerminalSession& session, const ProgramIdentity& identity,
             const std::exception_ptr& failure, FaultAddress where) {
    bool reported = false;
    // Made without memory: its text is a constant.
    const FatalError error = asFatalError(failure, where);
    const bool onTerminal = session.inputIsConsole() && session.outputIsConsole();
    try {
        if (onTerminal && !session.showsScreen()) {
            // The window shows the size notice: the report goes in its place.
            reportPrepared(session, error, identity.moduleName);
        } else {
            reportFatalError(error, identity.moduleName, session);
        }
        reported = true;
    } catch (const TerminationRequested& request) {
        session.handBack();
        signals::dieBy(request.signal());
    } catch (const std::bad_alloc&) {
        // Not even the report could be made: on the terminal with what the
        // take-over prepared, or else the short one below.
        if (onTerminal) {
            reportPrepared(session, error, identity.moduleName);
            reported = true;
        }
    } catch (...) {
        // Nothing more can be shown; the terminal is still handed back.
        reported = true;
    }
    session.handBack();
    const int writeError =
        reported ? session.reportWriteError() : reportWithoutMemory(error, identity.moduleName);
    if (writeError != 0) {
        complain(identity.name, "cannot write the failure report to standard output",
                 std::strerror(writeError));
    }
    return endedWith(exitFailure, session, identity);
}

// Standard input, output and error, where closed at the start, opened on
// /dev/null, so that no descriptor the run makes (the terminal, the signal
// pipe) takes their place and gets what is meant for them.
void holdStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free descriptor: this one.
            static_cast<void>(::open("/dev/null", O_RDWR));  // NOLINT(android-cloexec-open)
        }
    }
}

// The session of the run. It is handed back at the end but never taken
// apart: the process ends just after, and after a failed allocation what it
// holds (the terminal library's tables above all) may be half made, so that
// freeing it could crash. Kept here, where a leak checker still sees it.
TerminalSession* keptSession = nullptr;

}  // namespace

int runOnTerminal(const ProgramIdentity& identity,
                  const std::function<void(TextScreen&, Keyboard&)>& program) {
    holdStandardDescriptors();
    std::setlocale(LC_ALL, "");
    static constexpr std::string_view startupOutOfMemory = "\r\nOut of memory\r\n";
    MemoryReserve reserve;
    if (!reserve.take()) {
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }
    reserve.release();
    // The run's tables are never taken apart, nor is the session: see
    // keptSession.
    Terminfo::keepTablesUntilExit();
    try {
        keptSession = std::make_unique<TerminalSession>().release();
        keptSession->setSizeNotice(identity.sizeNotice);
    } catch (const TerminalUnavailable& error) {
        // Its text says what failed and why.
        std::fprintf(stderr, "%s: %s\n", identity.name, error.what());
        return exitFailure;
    } catch (const std::bad_alloc&) {
        // Nothing has touched the terminal yet: the short form, and out.
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }
    TerminalSession* const session = keptSession;
    if (!reserve.take()) {
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }

    const TerminateGuard guard(*session);
    try {
        session->takeOver();
        program(session->screen(), *session);
    } catch (const InputExhausted&) {
        // The last painted screen stays as it is, the shell's prompt below.
        session->handBackBelowScreen();
        return endedWith(exitNormal, *session, identity);
    } catch (const TerminationRequested& request) {
        session->handBackBelowScreen();
        signals::dieBy(request.signal());
    } catch (const TerminalGone&) {
        session->handBack();
        return endedWith(exitFailure, *session, identity);
    } catch (const SystemCallFailed& failure) {
        // At the take-over the terminal is still as it was; on a resume it
        // is handed back.
        session->handBack();
        complain(identity.name, failure.what(), std::strerror(failure.error()));
        return exitFailure;
    } catch (const InputUnreadable& error) {
        session->handBackBelowScreen();
        complain(identity.name, "cannot read standard input", std::strerror(error.error()));
        return exitFailure;
    } catch (...) {
        reserve.release();
        return failWith(*session, identity, std::current_exception(), LOTTO_FAULT_ADDRESS());
    }
    session->handBack();
    return endedWith(exitNormal, *session, identity);
}

}  // namespace console
