#pragma once

#include <string>

#include "console/text_screen.hpp"
#include "render/deferred_paint.hpp"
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
    // keys: the terminal's keyboard, where the keys come from it (an answer
    // still to come is read from it); nullptr otherwise.
    HandBack(Terminal& terminal, const ScreenRenderer& renderer, DeferredPaint& painter,
             TerminalQueries& queries, ReplyReader* keys)
        : terminal_(terminal),
          renderer_(renderer),
          painter_(painter),
          queries_(queries),
          keys_(keys) {}

    // At the take-over: the bytes for the screen as it stands are kept for
    // a crash and for a failure that ran out of memory, and the crash's
    // signal handler is armed with them.
    void prepare(const TextScreen& screen);

    // The run's end: its last paint, then the terminal given back.
    void finish(const TextScreen& screen) { leave(screen, true); }
    // A stop by job control: the terminal lent to the shell as it stands,
    // to be taken again when the program continues.
    void lend(const TextScreen& screen) { leave(screen, false); }

private:
    // Bounds the writes so that a stuck terminal cannot hold the way out,
    // makes the run's last paint (lastPaint) unless the terminal stalled,
    // waits for an answer still to come, shows the cursor where the
    // screen's cursor stands and puts the terminal's modes back after the
    // bytes, so that its output processing does not change them.
    void leave(const TextScreen& screen, bool lastPaint);
    std::string bytesFor(const TextScreen& screen) const;

    Terminal& terminal_;
    const ScreenRenderer& renderer_;
    DeferredPaint& painter_;
    TerminalQueries& queries_;
    ReplyReader* keys_;
    std::string prepared_;
};

}  // namespace console
