#pragma once

#include <span>
#include <string_view>

namespace picker {

// What the command line asks for. Reading it allocates nothing: it runs
// before the program has made sure of its memory.
struct CommandLine {
    enum class Request { play, help, version, unknownOption };
    Request request = Request::play;
    // The first argument that is not an option of the program.
    std::string_view unknownOption;
};

// The arguments after the program's name. Any argument the program does not
// know wins; otherwise the first of -h or --help and --version decides.
CommandLine readCommandLine(std::span<const char* const> arguments);

inline constexpr const char* usageText =
    "usage: lotto639 [-h | --help | --version]\n"
    "Picks numbers for a 6-of-39 lottery on a colour text screen.\n"
    "Without an option it takes over the terminal: y draws again, any other key ends.\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n";

}  // namespace picker
