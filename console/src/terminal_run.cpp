#include "console/terminal_run.hpp"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "console/fatal_error.hpp"
#include "failure_report.hpp"
#include "signals.hpp"
#include "terminal.hpp"
#include "terminal_session.hpp"

namespace console {

namespace {

constexpr int exitNormal = 0;
constexpr int exitFailure = 1;

// Memory held back for the run's bad moments. It is had before anything
// else, so that a start without enough memory says so at once; it is let go
// while the terminal library loads (which does not cope with a failed
// allocation) and when memory runs out, so that the failure can still be
// reported and the terminal handed back.
class MemoryReserve {
public:
    static constexpr std::size_t size = std::size_t{512} * 1024;

    bool take() {
        block_.reset(new (std::nothrow) std::byte[size]);
        return block_ != nullptr;
    }
    void release() { block_.reset(); }

private:
    std::unique_ptr<std::byte[]> block_;
};

// The session of this run, for the last resort below.
TerminalSession* runningSession = nullptr;

// An exception that escapes where none may (a destructor, a noexcept
// function) ends the process through std::terminate; the terminal is still
// handed back first.
[[noreturn]] void handBackAndAbort() {
    if (runningSession != nullptr) {
        runningSession->handBack();
    }
    std::abort();
}

// Keeps handBackAndAbort pointed at the session while it lives.
class TerminateGuard {
public:
    explicit TerminateGuard(TerminalSession& session) {
        runningSession = &session;
        std::set_terminate(handBackAndAbort);
    }
    ~TerminateGuard() { runningSession = nullptr; }
    TerminateGuard(const TerminateGuard&) = delete;
    TerminateGuard& operator=(const TerminateGuard&) = delete;
};

void writeStandardOutput(std::string_view text) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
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
// during the report still hands the terminal back.
int failWith(TerminalSession& session, const FatalError& error) {
    try {
        reportFatalError(error, session);
    } catch (const TerminationRequested& request) {
        session.handBack();
        signals::dieBy(request.signal());
    } catch (...) {
        // Nothing more can be shown; the terminal is still handed back.
    }
    session.handBack();
    return exitFailure;
}

}  // namespace

int runOnTerminal(const std::function<void(TextScreen&, Keyboard&)>& program) {
    std::setlocale(LC_ALL, "");
    static constexpr std::string_view startupOutOfMemory = "\r\nOut of memory\r\n";
    MemoryReserve reserve;
    if (!reserve.take()) {
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }
    reserve.release();
    std::unique_ptr<TerminalSession> session;
    try {
        session = std::make_unique<TerminalSession>();
    } catch (const TerminalUnavailable& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return exitFailure;
    } catch (const std::bad_alloc&) {
        // Nothing has touched the terminal yet: the short form, and out.
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }
    if (!reserve.take()) {
        session.reset();
        writeStandardOutput(startupOutOfMemory);
        return exitFailure;
    }

    const TerminateGuard guard(*session);
    try {
        session->takeOver();
        program(session->screen(), *session);
    } catch (const InputExhausted&) {
        // The last painted screen stays as it is.
    } catch (const TerminationRequested& request) {
        session->handBack();
        signals::dieBy(request.signal());
    } catch (const TerminalGone&) {
        session->handBack();
        return exitFailure;
    } catch (...) {
        reserve.release();
        return failWith(*session, asFatalError(std::current_exception(), LOTTO_FAULT_ADDRESS()));
    }
    session->handBack();
    return exitNormal;
}

}  // namespace console
