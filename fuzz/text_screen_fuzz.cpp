// Fuzzes the text screen and the renderer that shows it on a terminal.
//
// Input: three bytes of setup, then operations until the input ends.
//   byte 0  terminal rows, modulo 61      byte 1  terminal columns, modulo 121
//   byte 2  bits 0-1 colours (8, 16, 256, 16), bit 2 blink attribute,
//           bit 3 box drawing from the alternate set, bit 4 the bottom-right
//           cell scrolls the terminal
// Each operation is a byte (modulo 10) and its arguments:
//   0 clearScreen           1 setColors(n, n)    2 moveCursor(n, n)
//   3 moveCursor(n)         4 printLine(text)    5 print(text)
//   6 printNumberField(two bytes, big-endian; picture)
//   7 terminal resized to (byte % 61, byte % 121) and repainted
//   8 renderer forgets what the terminal shows   9 hand back checked
// n is one byte read as a signed number, except 0x7F and 0x80, which stand
// for the largest and smallest int. text is a length byte and that many
// bytes. picture is a byte: bits 0-4 the number of "#"; with bit 5 the next
// byte replaces the one at (bits 6-7) modulo that length.
//
// Checked after every operation: an argument out of range throws FatalError
// "Illegal function call" and changes nothing, anything else does not throw;
// the cursor, the colours and every cell stay in range; column 81 is reached
// only by writing column 80; row 25 changes only where text is written on it;
// and the terminal shows every grid cell it has room for as the screen has it.

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/fatal_error.hpp"
#include "console/text_screen.hpp"
#include "render/screen_renderer.hpp"
#include "token_terminal.hpp"

namespace {

using console::Cell;
using console::TextScreen;

constexpr int rows = TextScreen::rows;
constexpr int columns = TextScreen::columns;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "text_screen_fuzz: %s\n", what.c_str());
    std::abort();
}

// The message is only put together when the check fails: most are checked
// for every cell after every operation.
#define REQUIRE(condition, message) \
    do {                            \
        if (!(condition)) {         \
            fail(message);          \
        }                           \
    } while (false)

std::string at(int row, int column) {
    return std::to_string(row) + "," + std::to_string(column);
}

// Everything an operation may change.
struct Snapshot {
    std::array<Cell, std::size_t{rows} * std::size_t{columns}> cells;
    int cursorRow;
    int cursorColumn;
    int foreground;
    int background;
    bool blinking;

    explicit Snapshot(const TextScreen& screen)
        : cells(),
          cursorRow(screen.cursorRow()),
          cursorColumn(screen.cursorColumn()),
          foreground(screen.foreground()),
          background(screen.background()),
          blinking(screen.blinking()) {
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                cells[index(row, column)] = screen.cell(row, column);
            }
        }
    }

    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>((row - 1) * columns + column - 1);
    }
    const Cell& cell(int row, int column) const { return cells[index(row, column)]; }
    Cell written(char glyph) const {
        return Cell{static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(foreground),
                    static_cast<std::uint8_t>(background), blinking};
    }
    bool sameCells(const Snapshot& other) const { return cells == other.cells; }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class Input {
public:
    explicit Input(std::string_view data) : data_(data) {}
    bool done() const { return at_ >= data_.size(); }
    unsigned byte() { return at_ < data_.size() ? static_cast<unsigned char>(data_[at_++]) : 0U; }
    int number() {
        const unsigned b = byte();
        if (b == 0x7F) {
            return INT_MAX;
        }
        if (b == 0x80) {
            return INT_MIN;
        }
        return b < 0x80 ? static_cast<int>(b) : static_cast<int>(b) - 256;
    }
    std::string text() {
        const std::size_t length = byte();
        std::string out(data_.substr(std::min(at_, data_.size()), length));
        at_ += out.size();
        return out;
    }
    std::string picture() {
        const unsigned b = byte();
        std::string out(b & 0x1FU, '#');
        if ((b & 0x20U) != 0 && !out.empty()) {
            out[(b >> 6) % out.size()] = static_cast<char>(byte());
        }
        return out;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

// A notice of a few words, so that a terminal too small has one laid out.
std::string sizeNotice(int neededColumns, int neededRows, int terminalColumns, int terminalRows) {
    return "a window of at least " + std::to_string(neededColumns) + "x" +
           std::to_string(neededRows) + " is needed; this one is " +
           std::to_string(terminalColumns) + "x" + std::to_string(terminalRows) + ".";
}

class Harness {
public:
    Harness(int terminalRows, int terminalColumns,
            const testing_support::TokenProfileOptions& options)
        : options_(options),
          terminal_(terminalRows, terminalColumns, options.bottomRightScrolls),
          renderer_(testing_support::tokenProfile(options), terminal_) {
        renderer_.setSizeNotice(sizeNotice);
        renderer_.resize(terminalRows, terminalColumns);
        screen_.setObserver(&renderer_);
    }

    void step(Input& in) {
        if (!after_) {
            after_.emplace(screen_);
        }
        // What the last operation left; reading the whole screen is the
        // costly part of every step, so it is read once per operation.
        const Snapshot before = *after_;
        after_.reset();
        switch (in.byte() % 10) {
        case 0:
            attempt(before, true, [&] { screen_.clearScreen(); });
            checkCleared();
            break;
        case 1: {
            const int foreground = in.number();
            const int background = in.number();
            const bool valid =
                foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15;
            if (attempt(before, valid, [&] { screen_.setColors(foreground, background); })) {
                checkColorsSet(before, foreground, background);
            }
            break;
        }
        case 2: {
            const int row = in.number();
            const int column = in.number();
            const bool valid = row >= 1 && row <= rows && column >= 1 && column <= columns;
            if (attempt(before, valid, [&] { screen_.moveCursor(row, column); })) {
                checkMoved(before, row, column);
            }
            break;
        }
        case 3: {
            const int column = in.number();
            const bool valid = column >= 1 && column <= columns;
            if (attempt(before, valid, [&] { screen_.moveCursor(column); })) {
                checkMoved(before, before.cursorRow, column);
            }
            break;
        }
        case 4: {
            const std::string text = in.text();
            attempt(before, true, [&] { screen_.printLine(text); });
            checkPrinted(before, text, true);
            break;
        }
        case 5: {
            const std::string text = in.text();
            attempt(before, true, [&] { screen_.print(text); });
            checkPrinted(before, text, false);
            break;
        }
        case 6: {
            const auto high = in.byte();
            const auto value =
                static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | in.byte()));
            const std::string picture = in.picture();
            const bool valid = !picture.empty() && picture.size() <= 24 &&
                               picture.find_first_not_of('#') == std::string::npos;
            if (attempt(before, valid, [&] { screen_.printNumberField(value, picture); })) {
                checkNumberField(before, value, picture.size());
            }
            break;
        }
        case 7: {
            const int terminalRows = static_cast<int>(in.byte() % 61);
            const int terminalColumns = static_cast<int>(in.byte() % 121);
            terminal_.resize(terminalRows, terminalColumns);
            renderer_.resize(terminalRows, terminalColumns);
            renderer_.repaint(screen_);
            painted_ = true;
            REQUIRE(after() == before, "a repaint changed the screen");
            break;
        }
        case 8:
            renderer_.invalidate();
            REQUIRE(after() == before, "forgetting the terminal changed the screen");
            break;
        default:
            checkHandBack();
            REQUIRE(after() == before, "handing back changed the screen");
            break;
        }
        checkRanges(before);
        checkTerminal();
    }

private:
    // Runs one operation; true when it went through. An operation given
    // arguments out of range must throw the fatal error and change nothing.
    template <typename Operation>
    bool attempt(const Snapshot& before, bool valid, Operation operation) {
        const std::size_t sent = terminal_.received();
        try {
            operation();
        } catch (const console::FatalError& error) {
            REQUIRE(!valid, std::string("in-range arguments threw: ") + error.what());
            REQUIRE(std::string_view(error.what()) == console::illegalFunctionCall,
                    std::string("wrong message: ") + error.what());
            REQUIRE(after() == before, "a rejected operation changed the screen");
            REQUIRE(terminal_.received() == sent, "a rejected operation sent output");
            return false;
        }
        REQUIRE(valid, "arguments out of range were accepted");
        painted_ = true;
        return true;
    }

    void checkRanges(const Snapshot& before) {
        const Snapshot& now = after();
        REQUIRE(now.cursorRow >= 1 && now.cursorRow <= rows && now.cursorColumn >= 1 &&
                    now.cursorColumn <= columns + 1,
                "cursor out of range at " + at(now.cursorRow, now.cursorColumn));
        REQUIRE(now.foreground >= 0 && now.foreground <= 15 && now.background >= 0 &&
                    now.background <= 7,
                "current colours out of range");
        for (const Cell& cell : now.cells) {
            REQUIRE(cell.foreground <= 15 && cell.background <= 7, "a cell's colours out of range");
        }
        // Past the end of a row only by writing its last cell, which the
        // writing operations check; everything else keeps the cursor there.
        if (now.cursorColumn == columns + 1 && !wrotePastEnd_) {
            REQUIRE(before.cursorColumn == columns + 1 && before.cursorRow == now.cursorRow,
                    "column 81 reached without writing column 80");
        }
        wrotePastEnd_ = false;
    }

    void checkCleared() {
        const Snapshot& now = after();
        REQUIRE(now.cursorRow == 1 && now.cursorColumn == 1,
                "clearScreen left the cursor at " + at(now.cursorRow, now.cursorColumn));
        for (const Cell& cell : now.cells) {
            REQUIRE(cell == now.written(' '),
                    "clearScreen left a cell that is not blank in the current colours");
        }
    }

    void checkColorsSet(const Snapshot& before, int foreground, int background) {
        const Snapshot& now = after();
        REQUIRE(now.sameCells(before), "setColors changed cells");
        REQUIRE(now.cursorRow == before.cursorRow && now.cursorColumn == before.cursorColumn,
                "setColors moved the cursor");
        REQUIRE(now.foreground == foreground % 16 && now.background == background % 8 &&
                    now.blinking == (foreground >= 16),
                "setColors(" + std::to_string(foreground) + ", " + std::to_string(background) +
                    ") set other colours");
    }

    void checkMoved(const Snapshot& before, int row, int column) {
        const Snapshot& now = after();
        REQUIRE(now.sameCells(before), "moveCursor changed cells");
        REQUIRE(now.cursorRow == row && now.cursorColumn == column,
                "moveCursor to " + at(row, column) + " left the cursor at " +
                    at(now.cursorRow, now.cursorColumn));
    }

    // Text written at the cursor: its last glyph stands just before the
    // cursor, and row 25 changes only where the text is written on it.
    void checkPrinted(const Snapshot& before, std::string_view text, bool endsLine) {
        const Snapshot& now = after();
        if (endsLine) {
            REQUIRE(now.cursorColumn == 1 && now.cursorRow <= TextScreen::windowBottom,
                    "printLine left the cursor at " + at(now.cursorRow, now.cursorColumn));
        } else if (!text.empty()) {
            REQUIRE(now.cursorColumn >= 2, "print left the cursor at column 1");
            REQUIRE(now.cell(now.cursorRow, now.cursorColumn - 1) == before.written(text.back()),
                    "the last glyph of a print is not just before the cursor");
            wrotePastEnd_ = now.cursorColumn == columns + 1;
        } else {
            REQUIRE(now == before, "printing nothing changed the screen");
        }
        checkBottomRow(before, now, text, endsLine);
    }

    // A number field is text written like any other: the value's digits,
    // right-aligned in the picture's width, or after "%" when they do not fit.
    void checkNumberField(const Snapshot& before, std::int16_t value, std::size_t width) {
        const int magnitude = value < 0 ? -static_cast<int>(value) : value;
        const std::string digits = (value < 0 ? "-" : "") + std::to_string(magnitude);
        const std::string field = digits.size() <= width
                                      ? std::string(width - digits.size(), ' ') + digits
                                      : "%" + digits;
        checkPrinted(before, field, false);
    }

    void checkBottomRow(const Snapshot& before, const Snapshot& now, std::string_view text,
                        bool endsLine) {
        std::array<Cell, columns> expected{};
        for (int column = 1; column <= columns; ++column) {
            expected[static_cast<std::size_t>(column - 1)] = before.cell(rows, column);
        }
        const int start = before.cursorColumn;
        const auto room = static_cast<std::size_t>(columns + 1 - start);
        const bool lineEndFirst =
            endsLine ? text.size() > room && start != 1 : start == columns + 1;
        if (before.cursorRow == rows && !text.empty() && !lineEndFirst) {
            for (std::size_t i = 0; i < text.size() && i < room; ++i) {
                expected[static_cast<std::size_t>(start - 1) + i] = before.written(text[i]);
            }
        }
        for (int column = 1; column <= columns; ++column) {
            REQUIRE(now.cell(rows, column) == expected[static_cast<std::size_t>(column - 1)],
                    "row 25 column " + std::to_string(column) + " is not what writing left there");
        }
    }

    // The terminal shows every grid cell it has room for as the screen has
    // it, and a larger terminal is blank outside the grid.
    void checkTerminal() {
        if (!painted_) {
            return;
        }
        REQUIRE(!terminal_.cursorShown(),
                "the terminal's cursor is shown while the program paints");
        if (renderer_.tooSmall()) {
            return;  // it shows the notice of the size it needs instead
        }
        const Snapshot& now = after();
        for (int row = 1; row <= terminal_.rows(); ++row) {
            for (int column = 1; column <= terminal_.columns(); ++column) {
                const testing_support::ShownCell& shown = terminal_.at(row, column);
                if (row > rows || column > columns) {
                    REQUIRE(shown.glyph == ' ',
                            "the terminal outside the grid is not blank at " + at(row, column));
                    continue;
                }
                if (options_.bottomRightScrolls && row == terminal_.rows() &&
                    column == terminal_.columns()) {
                    continue;
                }
                const testing_support::ShownCell wanted =
                    testing_support::expectedLook(now.cell(row, column), options_);
                REQUIRE(testing_support::looksAs(shown, wanted),
                        "the terminal shows " + describe(shown) + " at " + at(row, column) +
                            " where the screen has " + describe(wanted));
            }
        }
    }

    // Handing the terminal back resets the attributes and shows the cursor
    // where the screen's cursor stands, as far as the terminal reaches.
    void checkHandBack() {
        const std::string sequence = renderer_.handBackSequence(screen_);
        if (terminal_.rows() == 0 || terminal_.columns() == 0) {
            // No cell to put the cursor on: only the attributes and the cursor matter.
            REQUIRE(sequence.find("<0>") != std::string::npos && sequence.ends_with("<show>"),
                    "hand back on an empty terminal does not reset and show the cursor");
            return;
        }
        testing_support::TokenTerminal handedBack = terminal_;
        handedBack.write(sequence);
        REQUIRE(handedBack.cursorShown(), "hand back leaves the cursor hidden");
        REQUIRE(handedBack.penIsReset() && !handedBack.alternateSet(),
                "hand back leaves attributes set");
        const int row = screen_.cursorRow();
        const int column = std::min(screen_.cursorColumn(), columns);
        if (row <= terminal_.rows() && column <= terminal_.columns()) {
            REQUIRE(handedBack.cursorRow() == row && handedBack.cursorColumn() == column,
                    "hand back puts the cursor at " +
                        at(handedBack.cursorRow(), handedBack.cursorColumn()) + " instead of " +
                        at(row, column));
        }
    }

    // The screen after the operation, taken once for all the checks.
    const Snapshot& after() {
        if (!after_) {
            after_.emplace(screen_);
        }
        return *after_;
    }

    testing_support::TokenProfileOptions options_;
    testing_support::TokenTerminal terminal_;
    console::ScreenRenderer renderer_;
    TextScreen screen_;
    std::optional<Snapshot> after_;
    bool painted_ = false;       // the renderer has drawn at least once
    bool wrotePastEnd_ = false;  // the last operation wrote column 80 last
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(std::string_view(reinterpret_cast<const char*>(data), size));
    const int terminalRows = static_cast<int>(in.byte() % 61);
    const int terminalColumns = static_cast<int>(in.byte() % 121);
    const unsigned flags = in.byte();
    static constexpr int colorChoices[4] = {8, 16, 256, 16};
    testing_support::TokenProfileOptions options;
    options.colors = colorChoices[flags & 3U];
    options.blink = (flags & 4U) != 0;
    options.alternateGlyphs = (flags & 8U) != 0;
    options.bottomRightScrolls = (flags & 16U) != 0;

    Harness harness(terminalRows, terminalColumns, options);
    while (!in.done()) {
        harness.step(in);
    }
    return 0;
}
