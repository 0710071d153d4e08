#pragma once

#include <memory>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"

namespace console {

// The console as the program uses it: the text screen shown on the
// controlling terminal and the keyboard (the terminal, or redirected
// standard input). Starting takes the terminal over; ending hands it back.
class ConsoleSession {
public:
    // Throws TerminalUnavailable when there is no terminal to paint on.
    static std::unique_ptr<ConsoleSession> start();

    virtual ~ConsoleSession() = default;
    virtual TextScreen& screen() = 0;
    virtual Keyboard& keyboard() = 0;
    // Shows the cursor where the screen's cursor stands and puts the
    // terminal's modes back. Safe to call more than once.
    virtual void end() = 0;
};

}  // namespace console
