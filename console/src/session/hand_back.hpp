#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/text_screen.hpp"
#include "render/deferred_paint.hpp"
#include "render/output_sink.hpp"
#include "render/screen_renderer.hpp"
#include "session/reply_reader.hpp"
#include "session/terminal_queries.hpp"
#include "tty/terminal.hpp"

namespace console {

// Gives the terminal back as it was, whichever way the run leaves it: at
// its end, for a stop by job control, after a failure that ran out of
// memory, and from a crash's signal handler. The bytes that do it are made
// in one place, and made at the take-over too, while memory is there, for
// the two ways out that cannot make them.
class HandBack {
public:
    // output: the line the bytes go out on, with the terminal's padding.
    // keys: the terminal's keyboard, where the keys come from it (an answer
    // still to come is read from it); nullptr otherwise.
    HandBack(Terminal& terminal, OutputSink& output, const ScreenRenderer& renderer,
             DeferredPaint& painter, TerminalQueries& queries, ReplyReader* keys)
        : terminal_(terminal),
          output_(output),
          renderer_(renderer),
          painter_(painter),
          queries_(queries),
          keys_(keys) {}

    // At the take-over: the bytes for the screen as it stands are kept for
    // a failure that ran out of memory, and the crash's signal handler is
    // armed with bytes that leave the cursor at the start of `belowRow`,
    // below the screen, where the shell's prompt then goes.
    void prepare(const TextScreen& screen, int belowRow);
    // The window changed: a crash leaves the cursor at the start of `row`.
    // Allocates nothing.
    void prepareCrashAt(int row);

    // The run's end: its last paint, then the terminal given back.
    void finish(const TextScreen& screen) { leave(screen, true); }
    // A stop by job control: the terminal lent to the shell as it stands,
    // to be taken again when the program continues.
    void lend(const TextScreen& screen) { leave(screen, false); }

    // The run's end, with the cursor shown at the start of `row`, below
    // what was painted, so that what the shell prints next leaves the
    // screen standing.
    void leaveBelow(const TextScreen& screen, int row);

    // The failure report with the bytes prepared at the take-over, for when
    // memory has run out or the window is too small to show the screen:
    // `line` on the row after `cursorRow` and the key prompt below it, each
    // on a cleared row, within the window's `rows`; with clearFirst, on a
    // cleared screen from its top. Returns the row below them.
    int writeReport(int cursorRow, int rows, bool clearFirst, std::string_view line,
                    std::string_view keyPrompt);
    // The hand-back after that report, with the cursor shown at the start
    // of `row`; nothing is painted and nothing allocated.
    void leaveAt(int row);

private:
    // Bounds the writes so that a stuck terminal cannot hold the way out,
    // makes the run's last paint (lastPaint) unless the terminal stalled,
    // waits for an answer still to come, shows the cursor where the
    // screen's cursor stands and puts the terminal's modes back after the
    // bytes, so that its output processing does not change them.
    void leave(const TextScreen& screen, bool lastPaint);
    // The same with the cursor shown at column 1 of `row`; 0: where the
    // screen's cursor stands.
    void leaveWithCursor(const TextScreen& screen, bool lastPaint, int row);
    void awaitOpenAnswer();
    std::string bytesFor(const TextScreen& screen) const;
    std::string bytesForRow(int row) const;
    // The crash's hand-back for each row it may leave the cursor on: the
    // grid's and the one below.
    std::array<std::string, TextScreen::rows + 1> crashRows_;

    Terminal& terminal_;
    OutputSink& output_;
    const ScreenRenderer& renderer_;
    DeferredPaint& painter_;
    TerminalQueries& queries_;
    ReplyReader* keys_;
    std::string prepared_;
    // Made with prepared_: the start of each row, cleared, in the
    // terminal's own colours, and what follows the cursor's place in the
    // hand-back (cursor shown, keypad in its own mode).
    std::array<std::string, TextScreen::rows> rowStarts_;
    std::string afterCursor_;
};

}  // namespace console
