#include "session/hand_back.hpp"

#include <algorithm>
#include <chrono>

#include "session/signals.hpp"
#include "terminfo/padding_mark.hpp"

namespace console {

namespace {

// How long the way out may take to send its bytes to a terminal that does
// not take them: what is left then is thrown away.
constexpr std::chrono::milliseconds handBackBound{200};

// The line-drawing set left and the pen reset: rmacs is left out where
// sgr0 begins with it already (xterm's does).
std::string setAndPenReset(const TerminalProfile& profile) {
    return profile.resetAttributes.starts_with(profile.exitAlternateCharset)
               ? profile.resetAttributes
               : profile.exitAlternateCharset + profile.resetAttributes;
}

}  // namespace

void HandBack::prepare(const TextScreen& screen, int belowRow) {
    const TerminalProfile& profile = renderer_.profile();
    for (std::size_t row = 0; row < rowStarts_.size(); ++row) {
        rowStarts_[row] = setAndPenReset(profile) +
                          profile.cursorAddress(static_cast<int>(row) + 1, 1) +
                          profile.clearToEndOfLine;
    }
    afterCursor_ = profile.showCursor + profile.keypadLocal;
    prepared_ = profile.clearMargins + bytesFor(screen);
    // A crash may come while the turning prompt holds margins or the pen
    // is in the line-drawing set; a signal handler cannot pause for the
    // padding.
    for (std::size_t row = 0; row < crashRows_.size(); ++row) {
        crashRows_[row] = PaddingMark::without(profile.clearMargins + setAndPenReset(profile) +
                                               profile.cursorAddress(static_cast<int>(row) + 1, 1) +
                                               afterCursor_);
    }
    // The longest first, so that the room it takes serves every later row.
    const auto longest = std::max_element(
        crashRows_.begin(), crashRows_.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    terminal_.prepareFaultHandBack(*longest);
    prepareCrashAt(belowRow);
    signals::setFaultAction(&Terminal::handBackAfterFault);
}

void HandBack::prepareCrashAt(int row) {
    constexpr int lastRow = TextScreen::rows + 1;
    terminal_.prepareFaultHandBack(
        crashRows_[static_cast<std::size_t>(std::clamp(row, 1, lastRow) - 1)]);
}

void HandBack::leave(const TextScreen& screen, bool lastPaint) {
    leaveWithCursor(screen, lastPaint, 0);
}

void HandBack::leaveBelow(const TextScreen& screen, int row) {
    leaveWithCursor(screen, true, row);
}

void HandBack::leaveWithCursor(const TextScreen& screen, bool lastPaint, int row) {
    // What the terminal shows of a stalled run is not known: no last paint
    // on top of it.
    const bool shown = !terminal_.stalled();
    terminal_.boundWrites(handBackBound);
    bool painted = false;
    if (lastPaint && shown) {
        try {
            painter_.finish(screen);
            painted = !terminal_.stalled();
        } catch (...) {
            // Out of memory: the terminal is handed back all the same.
        }
    }
    awaitOpenAnswer();
    try {
        // Where the last paint went out whole, what it left (a reset pen, the
        // cursor homed by a clear) is not sent again.
        output_.write(row > 0   ? bytesForRow(row)
                      : painted ? renderer_.handBackFromKnownState(screen) +
                                      renderer_.profile().keypadLocal
                                : bytesFor(screen));
    } catch (...) {
        output_.write(prepared_);
    }
    terminal_.restoreModes();
    terminal_.unboundWrites();
}

int HandBack::writeReport(int cursorRow, int rows, bool clearFirst, std::string_view line,
                          std::string_view keyPrompt) {
    output_.write(renderer_.marginsReset());
    if (clearFirst) {
        output_.write(renderer_.profile().resetAttributes);
        output_.write(renderer_.profile().clearScreen);
        cursorRow = 1;
    }
    // A blank row before each line, as the report made with memory has;
    // kept within the window.
    const int lastRow = std::clamp(rows, 1, TextScreen::rows);
    const int lineRow = std::clamp(cursorRow + 1, 1, std::max(lastRow - 2, 1));
    const int promptRow = std::min(lineRow + 2, lastRow);
    const auto rowStart = [this](int row) {
        return std::string_view(rowStarts_[static_cast<std::size_t>(row - 1)]);
    };
    output_.write(rowStart(lineRow));
    output_.write(line);
    output_.write(rowStart(promptRow));
    output_.write(keyPrompt);
    return std::min(promptRow + 1, lastRow);
}

void HandBack::leaveAt(int row) {
    terminal_.boundWrites(handBackBound);
    awaitOpenAnswer();
    output_.write(renderer_.marginsReset());
    output_.write(rowStarts_[static_cast<std::size_t>(std::clamp(row, 1, TextScreen::rows) - 1)]);
    output_.write(afterCursor_);
    terminal_.restoreModes();
    terminal_.unboundWrites();
}

// An answer still to come is read before the terminal goes back, unless
// memory has run out: the hand-back goes on without it.
void HandBack::awaitOpenAnswer() {
    if (keys_ == nullptr) {
        return;
    }
    try {
        queries_.awaitOpenAnswer(*keys_);
    } catch (...) {
        // The terminal is handed back all the same.
    }
    // An answer not come by now may have reached the input meanwhile: it
    // must not be read by the shell as typed text.
    if (queries_.answerMayStillCome()) {
        terminal_.discardInput();
    }
}

// The same as bytesFor, with the cursor at the start of `row`.
std::string HandBack::bytesForRow(int row) const {
    const TerminalProfile& profile = renderer_.profile();
    return std::string(renderer_.marginsReset()) + setAndPenReset(profile) +
           profile.cursorAddress(row, 1) + profile.showCursor + profile.keypadLocal;
}

// Attributes reset, the cursor shown where the screen's cursor stands and
// the keypad back in its own mode.
std::string HandBack::bytesFor(const TextScreen& screen) const {
    return renderer_.handBackSequence(screen) + renderer_.profile().keypadLocal;
}

}  // namespace console
