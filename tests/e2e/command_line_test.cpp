// The options answer without touching the terminal: -h, --help and --version on
// standard output with status 0, anything else on standard error with
// status 2. Nothing reaches the terminal and its modes stay as they were.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "escaped_bytes.hpp"
#include "lifecycle_options.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

// Written out here instead of taken from picker::usageText, so that a change to the program's text
// fails these tests until it is made here too.
const std::string usage =
    "usage: lotto639 [-h | --help | --version]\n"
    "Picks numbers for a 6-of-39 lottery on a colour text screen.\n"
    "Without an option it takes over the terminal: y draws again, any other key ends.\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n";

// One command line with the exit status and the exact contents of both streams it must produce.
struct OptionCase {
    // Ends the test's name, so it must be unique among the cases and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string standardOutput;
    std::string standardError;
};

// GoogleTest finds this overload through the argument's namespace and shows the name instead of
// the object's raw bytes.
void PrintTo(const OptionCase& given, std::ostream* out) {
    *out << given.name;
}

class CommandLineOption : public ::testing::TestWithParam<OptionCase> {};

// Both output streams go to files, so whatever session.output() holds was written to the terminal
// itself.
TEST_P(CommandLineOption, AnswersOnItsStreamAndLeavesTheTerminalAlone) {
    const auto& given = GetParam();
    TemporaryFile output("stdout");
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    options.argv.insert(options.argv.end(), given.arguments.begin(), given.arguments.end());
    options.stdoutFile = output.path();
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    // Stops the test here, because the next check dereferences the status, which is empty if the
    // run has not ended.
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(given.status));
    EXPECT_EQ(output.contents(), given.standardOutput);
    EXPECT_EQ(error.contents(), given.standardError);
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
}

// HelpThenUnknown fixes the precedence: the later unknown option wins over --help, and standard
// output stays empty.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineOption,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, 0, usage, ""},
        OptionCase{"Version", {"--version"}, 0, "lotto639 " LOTTO639_VERSION "\n", ""},
        OptionCase{"ShortHelp", {"-h"}, 0, usage, ""},
        OptionCase{"ShortUnknown", {"-x"}, 2, "", "lotto639: unknown option '-x'\n" + usage},
        OptionCase{"Word", {"numbers"}, 2, "", "lotto639: unknown option 'numbers'\n" + usage},
        OptionCase{"HelpThenUnknown",
                   {"--help", "--colour"},
                   2,
                   "",
                   "lotto639: unknown option '--colour'\n" + usage}),
    [](const ::testing::TestParamInfo<OptionCase>& param) {
        return std::string(param.param.name);
    });

// The parameter is the option to pass, used for both the command line and the test's name.
class OptionToFullOutput : public ::testing::TestWithParam<const char*> {};

// An answer that cannot be written is a failure said on standard error,
// as any command-line tool says it.
TEST_P(OptionToFullOutput, SaysWhyAndFails) {
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    options.argv.emplace_back(GetParam());
    // On Linux, each write to this device fails with ENOSPC, whose message is the one expected
    // below. The text is short enough to wait in the buffer, so this also exercises the flush in
    // the program's answer function.
    options.stdoutFile = "/dev/full";
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_EQ(error.contents(),
              "lotto639: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(escapedBytes(session.output()), "") << "written to the terminal";
    EXPECT_TRUE(terminalGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, OptionToFullOutput, ::testing::Values("--help", "--version"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // Drops the two dashes, which test names do not allow: "--help"
                             // becomes "help".
                             return std::string(param.param).substr(2);
                         });

}  // namespace
}  // namespace e2e
