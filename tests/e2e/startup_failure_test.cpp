// Starts that cannot go on: no terminal, a terminal type without cursor
// addressing, too little memory. Each says so once and ends with status 1,
// leaving the terminal untouched.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "detached_run.hpp"
#include "escaped_bytes.hpp"
#include "lifecycle_options.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

// One line of text, ending with a line feed, that speaks of the terminal:
// "lotto639: <what failed>: <reason>", the reason as given.
::testing::AssertionResult oneLineAboutTheTerminal(const std::string& text,
                                                   const std::string& reason) {
    const auto lineEnd = text.find('\n');
    if (text.empty() || lineEnd != text.size() - 1 || lineEnd == 0) {
        return ::testing::AssertionFailure() << "not one line: \"" << escapedBytes(text) << "\"";
    }
    const std::string ending = ": " + reason + "\n";
    if (!text.starts_with("lotto639: ") || !text.ends_with(ending) ||
        text.size() <= std::string("lotto639: ").size() + ending.size()) {
        return ::testing::AssertionFailure() << "not \"lotto639: <what failed>: " << reason
                                             << "\": \"" << escapedBytes(text) << "\"";
    }
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("terminal") == std::string::npos) {
        return ::testing::AssertionFailure()
               << "does not speak of the terminal: \"" << text << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Started from a process that has no terminal (a service, a cron job).
TEST(StartupFailure, NoControllingTerminal) {
    const auto result = runWithoutTerminal(lottoOptions());
    ASSERT_TRUE(result.has_value()) << "still running without a terminal";
    EXPECT_EQ(result->status, ExitStatus::exitedWith(1));
    EXPECT_EQ(result->standardOutput, "");
    EXPECT_TRUE(oneLineAboutTheTerminal(result->standardError, "No such device or address"));
}

struct TerminalType {
    const char* name;
    std::optional<std::string> term;  // nothing: TERM not set
    const char* reason;
    // The terminfo library itself loses what it made for a refused entry.
    bool libraryLeaks = false;
};

void PrintTo(const TerminalType& type, std::ostream* out) {
    *out << type.name;
}

class UnusableTerminalType : public ::testing::TestWithParam<TerminalType> {};

// The terminal is there, but its type gives no way to address the cursor:
// nothing at all is written to it and its modes stay as they are.
TEST_P(UnusableTerminalType, SaysSoAndLeavesTheTerminalAlone) {
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    if (GetParam().term) {
        options.set("TERM", *GetParam().term);
    } else {
        options.unset("TERM");
    }
    options.stderrFile = error.path();
#ifdef LOTTO_SANITIZED
    if (GetParam().libraryLeaks) {
        options.set("LSAN_OPTIONS", "detect_leaks=0");
    }
#endif
    PtySession session(options);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(oneLineAboutTheTerminal(error.contents(), GetParam().reason));
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(
    StartupFailure, UnusableTerminalType,
    ::testing::Values(TerminalType{"Dumb", "dumb", "it has no cursor addressing"},
                      // A hardcopy entry is refused by the library itself.
                      TerminalType{"Hardcopy", "tty33", "it has no cursor addressing", true},
                      TerminalType{"Unknown", "lotto639-no-such-terminal",
                                   "the terminal type 'lotto639-no-such-terminal' is not "
                                   "in the terminfo database"},
                      TerminalType{"Unset", std::nullopt, "TERM is not set"},
                      TerminalType{"Empty", "", "TERM is empty"}),
    [](const ::testing::TestParamInfo<TerminalType>& param) {
        return std::string(param.param.name);
    });

// Run through a shell that first applies `setUp` (a limit, a closed
// descriptor) and then execs the program.
SpawnOptions throughShell(SpawnOptions options, const std::string& setUp) {
    const std::string program = options.argv.front();
    options.argv = {"/bin/sh", "-c", setUp + "; exec \"$0\"", program};
    return options;
}

// With too few file descriptors the entry cannot be read: said so, rather
// than that the database or the entry is missing.
TEST(StartupFailure, TooFewFileDescriptorsAreNamed) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers' own checks need file descriptors";
#endif
    TemporaryFile error("stderr");
    // Descriptors the test's own parent left open are closed first: the
    // three standard ones and /dev/tty are all the program gets.
    auto options = throughShell(
        onUserTerminal(), "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; ulimit -n 4");
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(oneLineAboutTheTerminal(
        error.contents(), "the terminfo database cannot be read: Too many open files"));
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
}

// Started with standard input, output and error closed, the run holds them
// on /dev/null: its input is empty, so the first screen stays, and nothing
// the run opens takes their place.
TEST(StartupFailure, ClosedStandardDescriptorsAreHeld) {
    PtySession session(throughShell(onUserTerminal(), "exec <&- >&- 2>&-"));
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(frameIn(9, 1)(session.screen()))) << session.screen().dump();
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(session.screen().cursorVisible());
}

struct CraftedEntry {
    const char* name;
    const char* cursorAddress;  // cup, in terminfo source form
};

void PrintTo(const CraftedEntry& entry, std::ostream* out) {
    *out << entry.name;
}

class CraftedTerminalType : public ::testing::TestWithParam<CraftedEntry> {};

// An entry whose cursor addressing asks for a string parameter, or for a
// string's length, would have the terminfo library read memory at a
// number's address: it is refused before the library expands it.
TEST_P(CraftedTerminalType, IsRefusedWithOneLine) {
    const auto database = std::filesystem::temp_directory_path() /
                          ("lotto639_e2e_" + std::to_string(getpid()) + "_" + GetParam().name);
    std::filesystem::create_directories(database);
    const TemporaryFile source("terminfo",
                               std::string("lotto639-crafted|crafted cursor addressing,\n\tcup=") +
                                   GetParam().cursorAddress + ", clear=\\E[H\\E[2J,\n");
    const std::string compile =
        "tic -o '" + database.string() + "' '" + source.path() + "' 2>/dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;

    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    options.set("TERMINFO", database.string()).set("TERM", "lotto639-crafted");
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    std::filesystem::remove_all(database);
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(oneLineAboutTheTerminal(error.contents(),
                                        "its cursor addressing takes a string parameter"));
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(StartupFailure, CraftedTerminalType,
                         ::testing::Values(CraftedEntry{"StringParameter", "\\E[%p1%s;%p2%dH"},
                                           CraftedEntry{"StringLength", "\\E[%p1%l%d;%p2%dH"}),
                         [](const ::testing::TestParamInfo<CraftedEntry>& param) {
                             return std::string(param.param.name);
                         });

#ifndef LOTTO_SANITIZED

// How one start under an address-space limit went.
struct LimitedStart {
    enum class Kind {
        loaderFailed,   // exit 127: the dynamic loader could not map the libraries
        aborted,        // SIGABRT
        segmentFault,   // SIGSEGV
        startupReport,  // the short report on standard output, exit 1
        runTimeReport,  // a failure report with location on standard output, exit 1
        started,        // the prompt turned and "n" ended the run normally
        other,
    };
    rlim_t limit;
    Kind kind;
    ExitStatus status;
    std::string standardOutput;
    std::string standardError;
    std::string terminalOutput;
};

const char* nameOf(LimitedStart::Kind kind) {
    switch (kind) {
    case LimitedStart::Kind::loaderFailed:
        return "loader failed";
    case LimitedStart::Kind::aborted:
        return "aborted";
    case LimitedStart::Kind::segmentFault:
        return "segmentation fault";
    case LimitedStart::Kind::startupReport:
        return "start-up report";
    case LimitedStart::Kind::runTimeReport:
        return "run-time report";
    case LimitedStart::Kind::started:
        return "started";
    case LimitedStart::Kind::other:
        return "other";
    }
    return "?";
}

bool isRunTimeReport(const std::string& text) {
    // "\r\n<message> in module LOTTO639 at address XXXX:XXXX\r\n"
    static constexpr std::string_view middle = " in module LOTTO639 at address ";
    const auto at = text.find(middle);
    if (!text.starts_with("\r\n") || !text.ends_with("\r\n") || at == std::string::npos ||
        at <= 2) {
        return false;
    }
    const std::string address =
        text.substr(at + middle.size(), text.size() - 2 - at - middle.size());
    return address.size() == 9 && address[4] == ':' &&
           std::all_of(address.begin(), address.end(), [](char c) {
               return c == ':' || std::isdigit(static_cast<unsigned char>(c)) ||
                      (c >= 'A' && c <= 'F');
           });
}

LimitedStart startWithLimit(rlim_t limit) {
    TemporaryFile output("stdout");
    TemporaryFile error("stderr");
    auto options = lottoOptions();
    options.addressSpaceLimit = limit;
    options.stdoutFile = output.path();
    options.stderrFile = error.path();
    PtySession session(options);
    const bool reachedThePrompt = session.waitFor(promptTurning()).ok();
    if (reachedThePrompt) {
        session.send("n");
    }
    const auto status = session.waitForExit();
    LimitedStart start{limit,
                       LimitedStart::Kind::other,
                       status.value_or(ExitStatus::killedBy(SIGKILL)),
                       output.contents(),
                       error.contents(),
                       session.output()};
    using Kind = LimitedStart::Kind;
    if (!status) {
        start.kind = Kind::other;
    } else if (reachedThePrompt) {
        start.kind = *status == ExitStatus::exitedWith(0) && start.standardOutput.empty()
                         ? Kind::started
                         : Kind::other;
    } else if (*status == ExitStatus::exitedWith(127)) {
        start.kind = Kind::loaderFailed;
    } else if (*status == ExitStatus::killedBy(SIGABRT)) {
        start.kind = Kind::aborted;
    } else if (*status == ExitStatus::killedBy(SIGSEGV)) {
        start.kind = Kind::segmentFault;
    } else if (*status == ExitStatus::exitedWith(1) &&
               start.standardOutput == "\r\nOut of memory\r\n") {
        start.kind = start.terminalOutput.empty() && start.standardError.empty()
                         ? Kind::startupReport
                         : Kind::other;
    } else if (*status == ExitStatus::exitedWith(1) && isRunTimeReport(start.standardOutput)) {
        start.kind = Kind::runTimeReport;
    }
    return start;
}

std::string describe(const std::vector<LimitedStart>& starts) {
    std::ostringstream text;
    for (const auto& start : starts) {
        text << "\n  " << start.limit / 1024 << " KiB: " << nameOf(start.kind) << ", "
             << start.status;
        if (!start.standardOutput.empty()) {
            text << ", stdout \"" << escapedBytes(start.standardOutput) << "\"";
        }
        if (!start.standardError.empty()) {
            text << ", stderr \"" << escapedBytes(start.standardError.substr(0, 120)) << "\"";
        }
        if (!start.terminalOutput.empty()) {
            text << ", " << start.terminalOutput.size() << " bytes to the terminal";
        }
    }
    return text.str();
}

#endif  // LOTTO_SANITIZED

// Under a tight address-space limit the start fails in one of a few ways,
// from the lowest limit up: the loader cannot map the libraries; then the
// program reports "Out of memory" in its short form and ends with status 1
// before it has touched the terminal; then it runs. It never crashes and
// never aborts.
TEST(StartupFailure, OutOfMemoryIsReportedOnStandardOutput) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
#else
    constexpr rlim_t kib = 1024;
    constexpr rlim_t first = 4 * kib * kib;
    constexpr rlim_t step = 100 * kib;
    constexpr rlim_t last = 512 * kib * kib;
    std::vector<LimitedStart> starts;
    for (rlim_t limit = first; limit <= last; limit += step) {
        starts.push_back(startWithLimit(limit));
        if (starts.back().kind == LimitedStart::Kind::started) {
            break;
        }
    }
    ASSERT_EQ(starts.back().kind, LimitedStart::Kind::started)
        << "no limit up to " << last / 1024 / 1024 << " MiB let the program start";
    ASSERT_GT(starts.size(), 1U) << "the scan must begin below what the program needs";

    using Kind = LimitedStart::Kind;
    const auto firstReport = std::find_if(starts.begin(), starts.end(), [](const auto& start) {
        return start.kind == Kind::startupReport;
    });
    ASSERT_NE(firstReport, starts.end())
        << "no limit gave the start-up report:" << describe(starts);
    // Below every limit that got as far as the loader, the kernel itself may
    // fail to start the binary; that is not the program's doing.
    const auto firstPastExec = std::find_if(starts.begin(), starts.end(), [](const auto& start) {
        return start.kind != Kind::segmentFault;
    });
    // Never an abort: whatever runs out, the program says so.
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        const bool acceptable = it->kind == Kind::loaderFailed || it->kind == Kind::startupReport ||
                                it->kind == Kind::runTimeReport || it->kind == Kind::started ||
                                (it->kind == Kind::segmentFault && it < firstPastExec);
        EXPECT_TRUE(acceptable) << "at " << it->limit / 1024 << " KiB: " << nameOf(it->kind)
                                << describe({*it});
    }
    RecordProperty("limits_tried", static_cast<int>(starts.size()));
#endif
}

}  // namespace
}  // namespace e2e
