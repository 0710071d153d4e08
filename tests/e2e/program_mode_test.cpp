// A take-over that cannot have the program's modes (the terminal's modes
// cannot be read or set) or its signals: nothing is written to the terminal,
// one line on standard error says why, the status is 1 and the terminal is
// as it was. Without its modes the program could neither read keys as they
// come nor give the terminal back as it found it.
#include <gtest/gtest.h>

#include <string>

#include "escaped_bytes.hpp"
#include "lifecycle_options.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

struct TakeOverFailure {
    const char* name;
    const char* call;  // the shim's LOTTO_FAIL_CALL
    const char* at;    // LOTTO_FAIL_CALL_AT
    const char* error;
    const char* line;  // what standard error says
};

void PrintTo(const TakeOverFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class TakeOver : public ::testing::TestWithParam<TakeOverFailure> {};

TEST_P(TakeOver, RefusedWithTheTerminalAsItWas) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    const TakeOverFailure& failure = GetParam();
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    options.set("LD_PRELOAD", LOTTO_FAILING_SYSTEM_CALLS)
        .set("LOTTO_FAIL_CALL", failure.call)
        .set("LOTTO_FAIL_CALL_AT", failure.at)
        .set("LOTTO_FAIL_ERRNO", failure.error);
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_EQ(error.contents(), std::string(failure.line) + "\n");
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    ProgramMode, TakeOver,
    ::testing::Values(
        TakeOverFailure{"ModesCannotBeSet", "tcsetattr", "1", "EIO",
                        "lotto639: cannot set the terminal's modes: Input/output error"},
        TakeOverFailure{"ModesCannotBeSetNoDevice", "tcsetattr", "1", "ENXIO",
                        "lotto639: cannot set the terminal's modes: No such device or address"},
        TakeOverFailure{"ModesCannotBeRead", "tcgetattr", "1", "EIO",
                        "lotto639: cannot set the terminal's modes: Input/output error"},
        // The first call past the entry's loading (whose guard makes four).
        TakeOverFailure{"SignalsCannotBeHandled", "sigaction", "5", "EIO",
                        "lotto639: cannot handle signals: Input/output error"}),
    [](const ::testing::TestParamInfo<TakeOverFailure>& param) { return param.param.name; });

}  // namespace
}  // namespace e2e
