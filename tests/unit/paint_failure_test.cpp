// A paint cut short by memory running out may have taken cells as shown that
// never went out: the paint after it (the failure report's) must still leave
// every cell as the screen holds it.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "console/text_screen.hpp"
#include "failing_new.hpp"
#include "model/cp437.hpp"
#include "recording_sink.hpp"
#include "render/deferred_paint.hpp"
#include "render/screen_renderer.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::TextScreen;
using testing_support::allocationsBeforeFailure;

// Rows of digits in turning colours: a new screen that is planned by pen.
void paintColouredRows(TextScreen& screen, int firstColour) {
    screen.setColors(7, 0);
    screen.clearScreen();
    for (int row = 2; row <= 22; row += 2) {
        for (int column = 3; column <= 75; column += 8) {
            // Foregrounds run from 9 to 15 and backgrounds alternate between 0 and 1 from one
            // painted row to the next. Row 2, column 3 with firstColour 0 gets 9 + 5 = 14 on 1,
            // and the next number along gets 15.
            screen.setColors(9 + (firstColour + row + column) % 7, (row / 2) % 2);
            screen.moveCursor(row, column);
            // The longest number, 2275, has four digits, so numbers 8 columns apart never overlap.
            screen.printLine(std::to_string(row * 100 + column));
        }
    }
}

std::string firstDifference(const TextScreen& screen, const e2e::TerminalScreen& terminal) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            const console::Cell& want = screen.cell(row, column);
            const e2e::TerminalCell shown = terminal.cell(row, column);
            // A blank shows no foreground, so a difference there is not counted; its background
            // still is.
            if (shown.glyph != console::cp437ToUnicode(want.glyph) ||
                shown.background != want.background ||
                (want.glyph != ' ' && shown.foreground != want.foreground)) {
                return "cell " + std::to_string(row) + "," + std::to_string(column);
            }
        }
    }
    return {};
}

TEST(PaintFailure, ThePaintAfterAFailedOneShowsTheScreenCellForCell) {
    int failures = 0;
    // Each round starts afresh and lets one more allocation succeed before the failure, so every
    // allocation of the paint fails once. The loop ends with the first paint that gets through.
    for (long allocation = 0;; ++allocation) {
        const console::TerminalProfile profile = console::profileFor(
            console::Terminfo::load("xterm-256color"), console::LocaleFacts::utf8Locale());
        testing_support::RecordingSink out;
        console::ScreenRenderer renderer(profile, out);
        renderer.resize(TextScreen::rows, TextScreen::columns);
        console::DeferredPaint paint(renderer);
        TextScreen screen;
        screen.setObserver(&paint);
        e2e::TerminalScreen terminal{TextScreen::rows, TextScreen::columns};
        screen.setColors(7, 0);
        screen.clearScreen();
        screen.moveCursor(1, 1);
        screen.printLine("x");
        paint.flush(screen);
        terminal.feed(out.take());

        paintColouredRows(screen, 0);
        bool failed = false;
        // The countdown covers the flush alone; it is set back to -1 before the emulator and the
        // sink allocate again.
        allocationsBeforeFailure = allocation;
        try {
            paint.flush(screen);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        allocationsBeforeFailure = -1;
        // Bytes sent before the failure did reach the terminal, so the emulator must have them
        // too.
        terminal.feed(out.take());
        if (!failed) {
            break;
        }
        ++failures;
        // The report: a few lines over what stands.
        screen.setColors(7, 0);
        // The report stands on odd rows and the digits on even ones, so its text covers none of
        // them: digits lost in the failed paint must be sent again by the flush itself.
        screen.moveCursor(7, 1);
        screen.printLine("Out of memory in module LOTTO639 at address 0317:00E6");
        screen.moveCursor(9, 1);
        screen.printLine("Hit any key to return to system");
        paint.flush(screen);
        terminal.feed(out.take());
        EXPECT_EQ(firstDifference(screen, terminal), "") << "allocation " << allocation;
        screen.setObserver(nullptr);
    }
    // Without this the test would pass having checked nothing, if the paint made no allocation.
    EXPECT_GT(failures, 0) << "no allocation of the paint to fail";
}

}  // namespace
