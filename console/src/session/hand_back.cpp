#include "session/hand_back.hpp"

#include <chrono>

#include "session/signals.hpp"

namespace console {

namespace {

// How long the way out may take to send its bytes to a terminal that does
// not take them: what is left then is thrown away.
constexpr std::chrono::milliseconds handBackBound{200};

}  // namespace

void HandBack::prepare(const TextScreen& screen) {
    prepared_ = bytesFor(screen);
    terminal_.prepareFaultHandBack(prepared_);
    signals::setFaultAction(&Terminal::handBackAfterFault);
}

void HandBack::leave(const TextScreen& screen, bool lastPaint) {
    // What the terminal shows of a stalled run is not known: no last paint
    // on top of it.
    const bool shown = !terminal_.stalled();
    terminal_.boundWrites(handBackBound);
    if (lastPaint && shown) {
        try {
            painter_.finish(screen);
        } catch (...) {
            // Out of memory: the terminal is handed back all the same.
        }
    }
    if (keys_ != nullptr) {
        queries_.awaitOpenAnswer(*keys_);
        // An answer not come by now may have reached the input meanwhile:
        // it must not be read by the shell as typed text.
        if (queries_.answerMayStillCome()) {
            terminal_.discardInput();
        }
    }
    try {
        terminal_.write(bytesFor(screen));
    } catch (...) {
        terminal_.write(prepared_);
    }
    terminal_.restoreModes();
    terminal_.unboundWrites();
}

// Attributes reset, the cursor shown where the screen's cursor stands and
// the keypad back in its own mode.
std::string HandBack::bytesFor(const TextScreen& screen) const {
    return renderer_.handBackSequence(screen) + renderer_.profile().keypadLocal;
}

}  // namespace console
