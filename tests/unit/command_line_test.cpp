#include "picker/command_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace {

using Request = picker::CommandLine::Request;

struct CommandLineCase {
    std::vector<const char*> arguments;
    Request request;
    std::string_view unknownOption;
};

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

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, Request::play, ""},
                      CommandLineCase{{"--help"}, Request::help, ""},
                      CommandLineCase{{"--version"}, Request::version, ""},
                      CommandLineCase{{"--version", "--help"}, Request::version, ""},
                      CommandLineCase{{"--help", "--version"}, Request::help, ""},
                      CommandLineCase{{"-h"}, Request::unknownOption, "-h"},
                      CommandLineCase{{"--hel"}, Request::unknownOption, "--hel"},
                      CommandLineCase{{"--help=1"}, Request::unknownOption, "--help=1"},
                      CommandLineCase{{"numbers"}, Request::unknownOption, "numbers"},
                      CommandLineCase{{""}, Request::unknownOption, ""},
                      CommandLineCase{{"--help", "--", "x"}, Request::unknownOption, "--"}));

}  // namespace
