#include "session/failure_report.hpp"

#include <cstdio>

namespace console {

std::string failureReportLine(const FatalError& error) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", unsigned{error.address().segment},
                  unsigned{error.address().offset});
    return std::string(error.what()) + " in " + "module " + moduleName + " at address " + address;
}

void reportFatalError(const FatalError& error, FailureConsole& console) {
    const std::string line = failureReportLine(error);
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
    screen.print("Hit any key to return to system");
    console.pause();
    console.discardWaitingKeys();
    console.waitForKey();
    screen.printLine("");
}

}  // namespace console
