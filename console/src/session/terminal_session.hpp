#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "keys/cursor_report.hpp"
#include "render/deferred_paint.hpp"
#include "render/screen_renderer.hpp"
#include "session/failure_report.hpp"
#include "session/hand_back.hpp"
#include "session/padded_line.hpp"
#include "session/terminal_keyboard.hpp"
#include "session/terminal_queries.hpp"
#include "tty/terminal.hpp"

namespace console {

// One run on the terminal: the screen shown on it, the keyboard (the
// terminal or redirected standard input), the questions to the terminal,
// the signals, and the way back to the terminal's own state.
//
// Output: program -> TextScreen (the model) -> DeferredPaint -> ScreenRenderer
//         -> Terminal.
// Input:  Terminal -> TerminalKeyboard -> KeyDecoder -> program; the
//         terminal's answers go from the decoder to TerminalQueries.
// The session joins them: it attaches the renderer to the screen and gives
// the program this keyboard, which shows the model on the terminal before
// every wait and looks after the signals and the terminal's health between
// polls.
class TerminalSession : public Keyboard, public FailureConsole {
public:
    // Opens the terminal and reads its description; the terminal is not
    // changed yet. Throws TerminalUnavailable or std::bad_alloc.
    TerminalSession();
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Switches the terminal to the program's modes and starts watching the
    // signals. Throws SystemCallFailed, the terminal as it was, when either
    // cannot be had.
    void takeOver();
    // Shows the cursor where the screen's cursor stands and puts the
    // terminal's modes back; the screen's contents stay. Once only.
    void handBack();
    // The same, with the cursor on the first row below the painted screen
    // (the screen's empty last row, or the first below the grid on a larger
    // window).
    void handBackBelowScreen();

    TextScreen& screen() override { return screen_; }
    // The program's notice for a window too small for it.
    void setSizeNotice(ProgramIdentity::SizeNotice notice) { renderer_->setSizeNotice(notice); }

    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

    // FailureConsole
    bool inputIsConsole() const override { return inputIsConsole_; }
    bool outputIsConsole() const override { return outputIsConsole_; }
    void writePlain(std::string_view text) override;
    void pause() override;
    void discardWaitingKeys() override;
    void waitForKey() override;
    // The error of a failed writePlain (errno), 0 when none failed.
    int reportWriteError() const { return reportWriteError_; }
    // A call on the terminal that failed (not a hang-up), when one did.
    const std::optional<Terminal::Failure>& terminalFailure() const { return terminal_->failure(); }
    // Whether the window is large enough for the screen: otherwise it shows
    // the size notice, and the failure report goes out with reportPrepared.
    bool showsScreen() const { return !renderer_->tooSmall(); }
    // When input and output are the terminal and the report could not be
    // made, or the window is too small to show it: `line` and the key
    // prompt shown with what the take-over prepared, a key waited for and
    // the terminal handed back, all without allocating. Returns the signal
    // that asked the process to end during the wait, 0 when none did.
    int reportPrepared(std::string_view line, std::string_view keyPrompt);

private:
    void serviceSignals();
    void throwIfGone();
    void show();
    void showUnlessLineBusy();
    void dropTabsWhereStopsDiffer();
    bool lineBusy();
    void enterProgramMode();
    void pauseAfterOutput(std::chrono::milliseconds pause);
    int awaitKeyWithoutMemory();
    void suspend();
    void resume();
    void resize();
    Terminal::Size windowSize() const;

    std::unique_ptr<Terminal> terminal_;
    // Everything sent goes through it, for the pauses of a terminal without
    // a pad character.
    std::unique_ptr<PaddedLine> line_;
    std::unique_ptr<ScreenRenderer> renderer_;
    std::unique_ptr<DeferredPaint> painter_;
    TextScreen screen_;
    bool inputIsConsole_;
    bool outputIsConsole_;
    std::unique_ptr<KeySource> keyboard_;
    TerminalKeyboard* terminalKeys_ = nullptr;  // when the keys are the terminal's
    bool takenOver_ = false;
    // A turn of the prompt is not sent while the line is still busy with
    // earlier output: the next one sent shows the rotation of its time, and
    // nothing stale piles up before a new screen. A serial line says how
    // much it has not sent (pacedLine_); any terminal that answers where its
    // cursor is says how much it has taken (queries_).
    bool pacedLine_ = false;
    // The entry says XOFF and XON are the terminal's flow control (xon).
    bool flowControl_ = false;
    std::unique_ptr<TerminalQueries> queries_;
    // The form of the terminal's answers, for telling them from keys where
    // memory has run out.
    CursorReportForm answerForm_;
    int reportWriteError_ = 0;
    std::unique_ptr<HandBack> handBack_;
};

}  // namespace console
