/*
 * Runs argument lists through the command line reader and checks which request comes out and which
 * argument is reported as unknown. The cases fix the precedence: between help and version the
 * earlier one wins, but an unknown argument overrides both, even when it comes after them.
 */
#include "picker/command_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Request = picker::CommandLine::Request;

struct CommandLineCase {
    const char* name;
    // The arguments alone, without the program's name in front.
    std::vector<const char*> arguments;
    Request request;
    std::string_view unknownOption;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase. The quotes show where each argument begins and ends.
void PrintTo(const CommandLineCase& given, std::ostream* out) {
    *out << "lotto639";
    for (const char* argument : given.arguments) {
        *out << " '" << argument << "'";
    }
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, NamesTheRequestAndTheFirstUnknownArgument) {
    const auto& given = GetParam();
    const auto read = picker::readCommandLine(given.arguments);
    EXPECT_EQ(read.request, given.request);
    EXPECT_EQ(read.unknownOption, given.unknownOption);
}

// Matching is exact: "-hh", "--hel" and "--help=1" are unknown rather than read as help. "--" gets
// no special meaning either, so in EndOfOptions it is reported itself, ahead of the "x" behind it.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, Request::play, ""},
        CommandLineCase{"Help", {"--help"}, Request::help, ""},
        CommandLineCase{"Version", {"--version"}, Request::version, ""},
        CommandLineCase{"VersionThenHelp", {"--version", "--help"}, Request::version, ""},
        CommandLineCase{"HelpThenVersion", {"--help", "--version"}, Request::help, ""},
        CommandLineCase{"ShortHelp", {"-h"}, Request::help, ""},
        CommandLineCase{"ShortHelpThenVersion", {"-h", "--version"}, Request::help, ""},
        CommandLineCase{"VersionThenShortHelp", {"--version", "-h"}, Request::version, ""},
        CommandLineCase{"CapitalH", {"-H"}, Request::unknownOption, "-H"},
        CommandLineCase{"DoubledShortHelp", {"-hh"}, Request::unknownOption, "-hh"},
        CommandLineCase{"ShortHelpThenUnknown", {"-h", "-x"}, Request::unknownOption, "-x"},
        CommandLineCase{"CutShort", {"--hel"}, Request::unknownOption, "--hel"},
        CommandLineCase{"HelpWithAValue", {"--help=1"}, Request::unknownOption, "--help=1"},
        CommandLineCase{"Word", {"numbers"}, Request::unknownOption, "numbers"},
        CommandLineCase{"EmptyArgument", {""}, Request::unknownOption, ""},
        CommandLineCase{"EndOfOptions", {"--help", "--", "x"}, Request::unknownOption, "--"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& param) {
        // GoogleTest builds the test's name from this, so case names must be unique and use only
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

}  // namespace
