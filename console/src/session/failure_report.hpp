#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/fatal_error.hpp"
#include "console/text_screen.hpp"

namespace console {

// What the failure report needs of the console.
class FailureConsole {
public:
    virtual ~FailureConsole() = default;
    virtual bool inputIsConsole() const = 0;
    virtual bool outputIsConsole() const = 0;
    // The screen, written when output is the console.
    virtual TextScreen& screen() = 0;
    // Standard output, when it is not the console.
    virtual void writePlain(std::string_view text) = 0;
    // The short pause that lets keys typed with the failure arrive first.
    virtual void pause() = 0;
    virtual void discardWaitingKeys() = 0;
    // Waits for one key press and takes it.
    virtual void waitForKey() = 0;
};

// What the report waits with for a key.
inline constexpr std::string_view failureKeyPrompt = "Hit any key to return to system";

// "Illegal function call in module <moduleName> at address 0301:002A"
std::string failureReportLine(const FatalError& error, const char* moduleName);

// The same line for `what` at `where`, written into `buffer` (cut short to
// fit, with its terminating nul); returns the length of the whole line, as
// snprintf does. It allocates nothing, so the report made after memory ran
// out has it too.
std::size_t formatFailureReportLine(std::span<char> buffer, const char* what,
                                    const char* moduleName, FaultAddress where);

// Writes the report and, when both input and output are the console, waits
// for a key. The caller then hands the terminal back and ends the process.
void reportFatalError(const FatalError& error, const char* moduleName, FailureConsole& console);

}  // namespace console
