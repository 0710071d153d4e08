/*
 * Maps the command line to an outcome: help and version print to standard output, an unknown
 * option prints to standard error, and otherwise the lottery runs. Only the lottery path reaches
 * runOnTerminal, whose result becomes the exit status.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include "console/clock.hpp"
#include "console/random_source.hpp"
#include "console/terminal_run.hpp"
#include "picker/command_line.hpp"
#include "picker/lottery_program.hpp"
#include "picker/program_identity.hpp"

namespace {

constexpr int exitWriteFailed = 1;
constexpr int exitUsage = 2;

// --help and --version answer on standard output; a failed write (a closed
// or full output) is a failure, said on standard error, as it is for any
// command-line tool.
int answer(const char* text) {
    // Cleared so that an older error is not reported; if the output calls leave it at 0, the
    // message uses EIO.
    errno = 0;
    std::fputs(text, stdout);
    // fputs may only fill the buffer, so a full device can first show at the flush.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return 0;
    }
    std::fprintf(stderr, "lotto639: cannot write to standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return exitWriteFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is skipped, so running without options gives an empty span.
    const picker::CommandLine commandLine = picker::readCommandLine(
        std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
    switch (commandLine.request) {
    case picker::CommandLine::Request::help:
        return answer(picker::usageText);
    case picker::CommandLine::Request::version:
        return answer("lotto639 " LOTTO639_VERSION "\n");
    case picker::CommandLine::Request::unknownOption:
        // The precision limits the output to the option's size, so no terminating null is needed.
        std::fprintf(stderr, "lotto639: unknown option '%.*s'\n",
                     static_cast<int>(commandLine.unknownOption.size()),
                     commandLine.unknownOption.data());
        std::fputs(picker::usageText, stderr);
        return exitUsage;
    case picker::CommandLine::Request::play:
        break;
    }
    return console::runOnTerminal(
        picker::programIdentity, [](console::TextScreen& screen, console::Keyboard& keyboard) {
            const console::SystemClock clock;
            console::RandomSource random;
            picker::LotteryProgram program(screen, keyboard, clock, random);
            program.run();
        });
}
