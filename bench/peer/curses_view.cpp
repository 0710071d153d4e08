/*
 * Shows a TextScreen through curses and acts as the program's keyboard, so each wait for input is
 * also the moment the screen is sent. awaitInput paints, then stores at most one key in waiting_,
 * and pollKey hands that key over. Colour pairs are made as show first meets them. finish blanks
 * the screen and ends curses, while the destructor covers the path on which finish was not
 * reached.
 */
#include "curses_view.hpp"

#include <curses.h>

#include <array>
#include <cwchar>

#include "model/cp437.hpp"

namespace peer {

namespace {

// The terminal numbers red, green, yellow, blue where the PC palette
// numbers blue, green, cyan, red.
short terminalColorOf(int paletteColor) {
    static constexpr std::array<short, 8> order{COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};
    // The mask drops the bright bit: 12 becomes 4, which gives COLOR_RED.
    return order[static_cast<std::size_t>(paletteColor & 7)];
}

}  // namespace

CursesView::CursesView(const console::TextScreen& screen) : screen_(screen) {
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    idlok(stdscr, TRUE);
    idcok(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    start_color();
    // COLORS is set by start_color, so it can be read only after that call.
    colorsOfTheirOwn_ = COLORS >= 16;
}

CursesView::~CursesView() {
    if (!isendwin()) {
        endwin();
    }
}

short CursesView::pairFor(int foreground, int background) {
    const auto key = std::make_pair(foreground, background);
    const auto known = pairs_.find(key);
    if (known != pairs_.end()) {
        return known->second;
    }
    // Pair 0 is the terminal's default pair in curses, so the first combination gets number 1.
    // Once the numbers run out, new combinations fall back to pair 0 and are not remembered.
    const auto next = static_cast<short>(pairs_.size() + 1);
    if (next >= COLOR_PAIRS) {
        return 0;
    }
    short ink = terminalColorOf(foreground);
    if (foreground >= 8 && colorsOfTheirOwn_) {
        ink = static_cast<short>(ink + 8);
    }
    init_pair(next, ink, terminalColorOf(background));
    pairs_.emplace(key, next);
    return next;
}

void CursesView::show() {
    for (int row = 1; row <= console::TextScreen::rows; ++row) {
        for (int column = 1; column <= console::TextScreen::columns; ++column) {
            const console::Cell& cell = screen_.cell(row, column);
            const std::array<wchar_t, 2> text{
                static_cast<wchar_t>(console::cp437ToUnicode(cell.glyph)), L'\0'};
            attr_t attributes = A_NORMAL;
            if (cell.foreground >= 8 && !colorsOfTheirOwn_) {
                attributes |= A_BOLD;
            }
            if (cell.blink) {
                attributes |= A_BLINK;
            }
            cchar_t shown{};
            setcchar(&shown, text.data(), attributes, pairFor(cell.foreground, cell.background),
                     nullptr);
            // TextScreen counts rows and columns from 1, curses from 0.
            mvadd_wch(row - 1, column - 1, &shown);
        }
    }
    refresh();
}

void CursesView::awaitInput(std::chrono::milliseconds limit) {
    show();
    // A key not yet polled ends the wait at once, which keeps waiting_ from growing past one
    // character.
    if (!waiting_.empty()) {
        return;
    }
    timeout(static_cast<int>(limit.count()));
    wint_t key = 0;
    const int got = get_wch(&key);
    if (got == ERR) {
        return;
    }
    // A function key or a character beyond ASCII is some answer other than "y".
    waiting_.push_back(got == OK && key < 0x80 ? static_cast<char>(key) : '?');
}

console::KeyText CursesView::pollKey() {
    console::KeyText key;
    // Swapping with an empty text clears waiting_, so a key is delivered once.
    key.swap(waiting_);
    return key;
}

void CursesView::finish() {
    attrset(A_NORMAL);
    bkgdset(' ');
    erase();
    refresh();
    endwin();
}

}  // namespace peer
