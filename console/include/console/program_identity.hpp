#pragma once

#include <string>

namespace console {

// What the console says of the program it runs, in the program's own words:
// the console itself names no program.
struct ProgramIdentity {
    // The notice made from the size the program needs and the size the
    // window has.
    using SizeNotice = std::string (*)(int neededColumns, int neededRows, int columns, int rows);

    // The name that begins the program's lines on standard error.
    const char* name = "";
    // The program's name as the failure report shows it: eight characters.
    const char* moduleName = "";
    // Shown instead of the screen while the window is smaller than the
    // program needs.
    SizeNotice sizeNotice = nullptr;
};

}  // namespace console
