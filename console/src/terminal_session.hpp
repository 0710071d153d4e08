#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "console/failure_report.hpp"
#include "console/keyboard.hpp"
#include "console/screen_renderer.hpp"
#include "console/terminal.hpp"
#include "console/terminal_keyboard.hpp"
#include "console/text_screen.hpp"

namespace console {

// The console of one run: the screen shown on the terminal, the keyboard
// (the terminal or redirected standard input), the signals, and the way
// back to the terminal's own state.
class TerminalSession : public Keyboard, public FailureConsole {
public:
    // Opens the terminal and builds all the run needs; the terminal is not
    // changed yet. Throws TerminalUnavailable or std::bad_alloc.
    TerminalSession();
    ~TerminalSession() override;

    // Switches the terminal to the program's modes and starts watching the
    // signals.
    void takeOver();
    // Shows the cursor where the screen's cursor stands and puts the
    // terminal's modes back; the screen's contents stay. Once only.
    void handBack();

    TextScreen& screen() override { return screen_; }

    // The keyboard the program polls; between polls it looks after the
    // signals and the terminal's health.
    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

    // FailureConsole
    bool inputIsConsole() const override { return inputIsConsole_; }
    bool outputIsConsole() const override { return outputIsConsole_; }
    void writePlain(std::string_view text) override;
    void pause() override;
    void discardWaitingKeys() override;
    void waitForKey() override;

private:
    void serviceSignals();
    void suspend();
    void resume();
    void resize();

    std::unique_ptr<Terminal> terminal_;
    ScreenRenderer renderer_;
    TextScreen screen_;
    bool inputIsConsole_;
    bool outputIsConsole_;
    std::optional<TerminalKeyboard> terminalKeyboard_;
    std::optional<StreamKeyboard> streamKeyboard_;
    bool takenOver_ = false;
};

}  // namespace console
