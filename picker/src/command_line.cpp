/*
 * Turns the arguments into one request for main to act on.
 */
#include "picker/command_line.hpp"

namespace picker {

CommandLine readCommandLine(std::span<const char* const> arguments) {
    CommandLine result;
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        const bool help = text == "--help" || text == "-h";
        if (help || text == "--version") {
            // Only the first recognised option counts: "--version --help" asks for the version.
            if (result.request == CommandLine::Request::play) {
                result.request = help ? CommandLine::Request::help : CommandLine::Request::version;
            }
        } else {
            // Returning here lets an unknown option override a help or version request already
            // stored.
            return {CommandLine::Request::unknownOption, text};
        }
    }
    return result;
}

}  // namespace picker
