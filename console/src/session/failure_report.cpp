/*
 * Formats the failure line and shows it on the screen or, where output is not the console, writes
 * it as plain text. One formatter serves both the allocating and the fixed-buffer callers, so the
 * wording stays the same.
 */
#include "session/failure_report.hpp"

#include <cstdio>

namespace console {

std::size_t formatFailureReportLine(std::span<char> buffer, const char* what,
                                    const char* moduleName, FaultAddress where) {
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%s in module %s at address %04X:%04X", what,
                      moduleName, unsigned{where.segment}, unsigned{where.offset});
    // snprintf returns a negative number on failure, which becomes an empty line here.
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

std::string failureReportLine(const FatalError& error, const char* moduleName) {
    // Measured first, then written into the string's own characters; the
    // nul goes where the string keeps its terminator.
    std::string line(formatFailureReportLine({}, error.what(), moduleName, error.address()), '\0');
    formatFailureReportLine(std::span(line.data(), line.size() + 1), error.what(), moduleName,
                            error.address());
    return line;
}

void reportFatalError(const FatalError& error, const char* moduleName, FailureConsole& console) {
    const std::string line = failureReportLine(error, moduleName);
    // Redirected output gets no key prompt, even when the input is the console.
    if (!console.outputIsConsole()) {
        console.writePlain("\r\n" + line + "\r\n");
        return;
    }
    TextScreen& screen = console.screen();
    screen.printLine("");  // the line end before the report
    screen.printLine(line);
    if (!console.inputIsConsole()) {
        return;
    }
    screen.printLine("");
    screen.print(failureKeyPrompt);
    // The pause must come before the discard, so that keys typed ahead have arrived and cannot
    // answer the prompt.
    console.pause();
    console.discardWaitingKeys();
    console.waitForKey();
    screen.printLine("");
}

}  // namespace console
