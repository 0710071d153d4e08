/*
 * Serves as both ends of a made-up terminal language: it builds a profile whose control strings
 * are bracketed tokens, then plays back what was drawn with them. Bytes given to write are split
 * into plain glyphs and tokens; tokens change the pen, the cursor or the whole screen, and a glyph
 * stores the pen in the cell under the cursor. The expected look of a grid cell is worked out from
 * the same options as the profile, so a test can compare the two. A glyph is accepted only after
 * the cursor has been hidden and placed.
 */
#include "token_terminal.hpp"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// Aborting rather than throwing stops the test program at the very write that broke a rule, and
// callers need no path for going on.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "token terminal: %s\n", what.c_str());
    std::abort();
}

// Shared by the profile and the expected look, so both agree on which glyphs need the alternate
// set.
bool isAlternateGlyph(int code) {
    return code >= 0xB0 && code <= 0xDF;
}  // the box-drawing block

// Bytes the terminal shows as themselves; every other glyph is a token.
bool sentAsItself(int code) {
    // '<' opens a token, so as a glyph it has to travel as <g3c>; sent raw it would be taken for
    // the start of one.
    return code >= 0x20 && code < 0x7F && code != '<';
}

// Always two digits, as token() demands: 10 gives "0a" and 201 gives "c9".
std::string hexOf(int code) {
    static constexpr char digits[] = "0123456789abcdef";
    return {digits[(code >> 4) & 15], digits[code & 15]};
}

// Reads a decimal number of 1 to 3 digits that must lie in first..last.
int numberIn(std::string_view text, int first, int last, std::string_view token) {
    // Three digits at most also keep the sum below 1000, so it cannot overflow.
    if (text.empty() || text.size() > 3) {
        fail("malformed token <" + std::string(token) + ">");
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            fail("malformed token <" + std::string(token) + ">");
        }
        value = value * 10 + (c - '0');
    }
    if (value < first || value > last) {
        fail("token out of range <" + std::string(token) + ">");
    }
    return value;
}

}  // namespace

// Each string set here has a matching branch in token(); a new or changed token must be altered in
// both places, or the terminal aborts on it as unknown.
console::TerminalProfile tokenProfile(const TokenProfileOptions& options) {
    console::TerminalProfile profile;
    profile.colors = options.colors;
    profile.cursorAddress = [](int row, int column) {
        return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
    };
    profile.resetAttributes = "<0>";
    profile.clearScreen = "<clear>";
    // Below 16 colours only <f0> to <f7> are filled in; bright foregrounds are then expected as
    // bold, see expectedLook.
    for (int color = 0; color < (options.colors >= 16 ? 16 : 8); ++color) {
        profile.foreground[static_cast<std::size_t>(color)] = "<f" + std::to_string(color) + ">";
    }
    for (int color = 0; color < 8; ++color) {
        profile.background[static_cast<std::size_t>(color)] = "<b" + std::to_string(color) + ">";
    }
    profile.bold = "<B>";
    profile.blink = options.blink ? "<K>" : "";
    profile.hideCursor = "<hide>";
    profile.showCursor = "<show>";
    profile.enterAlternateCharset = "<as>";
    profile.exitAlternateCharset = "<ae>";
    profile.bottomRightScrolls = options.bottomRightScrolls;
    for (int code = 0; code < 256; ++code) {
        auto& glyph = profile.glyphs[static_cast<std::size_t>(code)];
        // 'A' stays "A", while 0xC9 becomes "<gc9>".
        glyph.bytes =
            sentAsItself(code) ? std::string(1, static_cast<char>(code)) : "<g" + hexOf(code) + ">";
        glyph.alternate = options.alternateGlyphs && isAlternateGlyph(code);
    }
    return profile;
}

// Brightness takes one of two forms. Foreground 12 becomes terminalColorOf(12) + 8 with 16
// colours, but plain terminalColorOf(12) with bold set when there are fewer.
ShownCell expectedLook(const console::Cell& cell, const TokenProfileOptions& options) {
    ShownCell look;
    look.glyph = cell.glyph;
    const bool bright = cell.foreground >= 8;
    look.foreground =
        console::terminalColorOf(cell.foreground) + (options.colors >= 16 && bright ? 8 : 0);
    look.bold = options.colors < 16 && bright;
    look.background = console::terminalColorOf(cell.background);
    look.blink = cell.blink && options.blink;
    look.alternate = options.alternateGlyphs && isAlternateGlyph(cell.glyph);
    return look;
}

// The wanted glyph decides how strict the comparison is. For a space, blink and the alternate set
// must still match along with the background.
bool looksAs(const ShownCell& shown, const ShownCell& wanted) {
    if (wanted.glyph != ' ') {
        return shown == wanted;
    }
    return shown.glyph == wanted.glyph && shown.background == wanted.background &&
           shown.blink == wanted.blink && shown.alternate == wanted.alternate;
}

std::string describe(const ShownCell& cell) {
    return "glyph " + std::to_string(cell.glyph) + " fg " + std::to_string(cell.foreground) +
           " bg " + std::to_string(cell.background) + (cell.bold ? " bold" : "") +
           (cell.blink ? " blink" : "") + (cell.alternate ? " alternate" : "");
}

// Every cell starts unknown and the cursor starts shown and unplaced, so the first glyph must be
// preceded by <hide> and by <clear> or a cursor address.
TokenTerminal::TokenTerminal(int rows, int columns, bool bottomRightScrolls)
    : rows_(rows),
      columns_(columns),
      bottomRightScrolls_(bottomRightScrolls),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

// The pen, the cursor's visibility and the byte count survive; the cursor's place does not, so a
// glyph sent before the next <clear> or address aborts.
void TokenTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), ShownCell{});
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

// Rows and columns count from 1 and cells lie row by row: with 80 columns, row 2, column 3 is 1 *
// 80 + 2 = 82.
std::size_t TokenTerminal::indexOf(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
}

const ShownCell& TokenTerminal::at(int row, int column) const {
    return cells_.at(indexOf(row, column));
}

bool TokenTerminal::penIsReset() const {
    return pen_.foreground == ShownCell::unknown && pen_.background == ShownCell::unknown &&
           !pen_.bold && !pen_.blink && !pen_.alternate;
}

// Nothing is carried over between calls, so each token must lie whole within one write. For
// "<3,5>A", the token places the cursor and A is then drawn at row 3, column 5.
void TokenTerminal::write(std::string_view bytes) {
    received_ += bytes.size();
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != '<') {
            // Going through unsigned char keeps bytes from 0x80 up positive, so the failure
            // message names the byte's real value.
            const int code = static_cast<unsigned char>(bytes[at]);
            if (!sentAsItself(code)) {
                // A control byte would move a real terminal's cursor.
                fail("a byte sent raw that is not a glyph of its own: " + std::to_string(code));
            }
            glyph(code);
            ++at;
            continue;
        }
        const std::size_t close = bytes.find('>', at);
        if (close == std::string_view::npos) {
            fail("a token cut off at the end of a write");
        }
        token(bytes.substr(at + 1, close - at - 1));
        at = close + 1;
    }
}

void TokenTerminal::token(std::string_view name) {
    if (name == "hide") {
        cursorShown_ = false;
    } else if (name == "show") {
        cursorShown_ = true;
    } else if (name == "0") {
        pen_ = ShownCell{};  // like every real sgr0, this leaves the alternate set too
    } else if (name == "clear") {
        // Cleared cells take the pen's attributes, so a clear sent while a background is set
        // paints the whole screen in it.
        for (ShownCell& cell : cells_) {
            cell = pen_;
            cell.glyph = ' ';
        }
        moveTo(1, 1);
    } else if (name == "B") {
        pen_.bold = true;
    } else if (name == "K") {
        pen_.blink = true;
    } else if (name == "as") {
        pen_.alternate = true;
    } else if (name == "ae") {
        pen_.alternate = false;
    } else if (name.starts_with("g")) {
        const std::string_view hex = name.substr(1);
        if (hex.size() != 2) {
            fail("malformed glyph token");
        }
        const int code = std::stoi(std::string(hex), nullptr, 16);
        // Each glyph has just one accepted spelling: <g41> aborts because 'A' has to come as its
        // own byte.
        if (sentAsItself(code)) {
            fail("a glyph sent as a token that has a byte of its own");
        }
        glyph(code);
    } else if (name.starts_with("f")) {
        pen_.foreground = numberIn(name.substr(1), 0, 15, name);
    } else if (name.starts_with("b")) {
        pen_.background = numberIn(name.substr(1), 0, 7, name);
    } else if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
        // Checked against the grid first and then against the current window, which may be smaller
        // than the grid after a resize.
        const int row = numberIn(name.substr(0, comma), 1, console::TextScreen::rows, name);
        const int column = numberIn(name.substr(comma + 1), 1, console::TextScreen::columns, name);
        if (row > rows_ || column > columns_) {
            fail("the cursor is sent outside the terminal: <" + std::string(name) + "> on " +
                 std::to_string(rows_) + "x" + std::to_string(columns_));
        }
        moveTo(row, column);
    } else {
        fail("unknown token <" + std::string(name) + ">");
    }
}

void TokenTerminal::moveTo(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

// All checks come before the cell is touched. The unknown cursor is ruled out first because row 0
// has no cell to index.
void TokenTerminal::glyph(int code) {
    if (cursorRow_ == 0) {
        fail("a glyph sent while the cursor stands nowhere known");
    }
    if (cursorShown_) {
        fail("a glyph drawn with the cursor shown");
    }
    // Tokens cannot place the cursor out here, but on a terminal wider than the grid a glyph in
    // the grid's last column advances it one past the edge, and the next glyph is caught.
    if (cursorRow_ > console::TextScreen::rows || cursorColumn_ > console::TextScreen::columns) {
        fail("a glyph drawn outside the grid at " + std::to_string(cursorRow_) + "," +
             std::to_string(cursorColumn_));
    }
    // This is the corner of the terminal, not of the grid, so it moves with a resize.
    if (bottomRightScrolls_ && cursorRow_ == rows_ && cursorColumn_ == columns_) {
        fail("the bottom-right cell written on a terminal that scrolls there");
    }
    ShownCell& cell = cells_.at(indexOf(cursorRow_, cursorColumn_));
    // The whole cell is replaced, so no attribute of the earlier glyph remains.
    cell = pen_;
    cell.glyph = code;
    if (cursorColumn_ < columns_) {
        ++cursorColumn_;
    } else {
        // Waiting to wrap: where the next glyph lands differs between terminals.
        cursorRow_ = 0;
        cursorColumn_ = 0;
    }
}

}  // namespace testing_support
