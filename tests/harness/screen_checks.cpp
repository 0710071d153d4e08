/*
 * Decides whether the emulator's screen shows what a test expects, and explains in text what
 * differs. The functions returning a ScreenCondition copy their expectations into a closure, so
 * that PtySession::waitFor can apply it to the screen after the caller's arguments are gone. The
 * cell-by-cell checks gather differences in a Mismatches made anew inside each call, so an earlier
 * look at a half-painted screen leaves nothing behind in the next one. Larger conditions are put
 * together with allOf, while numberSetsWellFormed and showsText judge a given screen directly.
 * Rows and columns count from 1 throughout.
 */
#include "screen_checks.hpp"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "model/cp437.hpp"
#include "model/utf8.hpp"
#include "picker/lottery_program.hpp"

namespace e2e {

namespace {

constexpr int gridRows = console::TextScreen::rows;
constexpr int gridColumns = console::TextScreen::columns;

// What one cell should show, with the glyph already in Unicode so that it compares directly with
// the emulator's.
struct ExpectedCell {
    char32_t glyph;
    int foreground;
    int background;
};

// The hex mode stays on in the stream until std::dec ends it. Without that, colour 14 would read E
// and the terminal's own colour, -1, would read FFFFFFFF.
std::string describe(char32_t glyph, int foreground, int background) {
    std::ostringstream out;
    out << "'" << console::encodeUtf8(glyph) << "' (U+" << std::hex << std::uppercase
        << static_cast<unsigned>(glyph) << std::dec << ") " << foreground << " on " << background;
    return out.str();
}

// A terminal with fewer rows than the grid is checked only as far as it reaches; on a taller one
// the rows past the grid are left to blankOutsideGrid.
int visibleRows(const TerminalScreen& screen) {
    return std::min(screen.rows(), gridRows);
}
int visibleColumns(const TerminalScreen& screen) {
    return std::min(screen.columns(), gridColumns);
}

// Reports up to a few differing cells, and how many there are.
class Mismatches {
public:
    void add(int row, int column, const TerminalCell& shown, const std::string& expected) {
        // The count goes up before the limit is tested, so it covers every difference while the
        // text stops after the first twelve. A wholly wrong 80x25 screen reports 2000 cells and
        // lists 12.
        if (++count_ <= shownLimit) {
            text_ << "\n  cell " << row << "," << column << " shows "
                  << describe(shown.glyph, shown.foreground, shown.background) << ", expected "
                  << expected;
        }
    }
    CheckResult result(const std::string& what) const {
        if (count_ == 0) {
            return CheckResult::success();
        }
        return CheckResult::failure() << what << ": " << count_ << " cell(s) differ" << text_.str();
    }

private:
    static constexpr int shownLimit = 12;
    int count_ = 0;
    std::ostringstream text_;
};

}  // namespace

// Has the signature of a CellFilter, so cycleShown can pass it straight to matchesModel as the
// cells to skip.
bool inPromptArea(int row, int column) {
    return row == promptRow && column >= promptFirstColumn && column <= promptLastColumn;
}

ScreenCondition matchesModel(const console::TextScreen& model, const CellFilter& skip) {
    std::vector<ExpectedCell> expected;
    // The whole grid is stored row by row, whatever the terminal's size, because the size is known
    // only when the condition runs.
    for (int row = 1; row <= gridRows; ++row) {
        for (int column = 1; column <= gridColumns; ++column) {
            const auto& cell = model.cell(row, column);
            expected.push_back(
                {console::cp437ToUnicode(cell.glyph), cell.foreground, cell.background});
        }
    }
    return [expected = std::move(expected), skip](const TerminalScreen& screen) {
        Mismatches mismatches;
        for (int row = 1; row <= visibleRows(screen); ++row) {
            for (int column = 1; column <= visibleColumns(screen); ++column) {
                // An empty std::function throws when called, so the default filter has to be
                // tested before use.
                if (skip && skip(row, column)) {
                    continue;
                }
                // The stride is the grid's full width, not the visible one, to match how the
                // vector was filled: with 80 columns, row 2, column 3 is at index 82.
                const auto& want =
                    expected[static_cast<std::size_t>((row - 1) * gridColumns + column - 1)];
                const auto shown = screen.cell(row, column);
                // A space shows its background only: its foreground is not seen.
                const bool foregroundSeen = want.glyph != U' ';
                if (shown.glyph != want.glyph ||
                    (foregroundSeen && shown.foreground != want.foreground) ||
                    shown.background != want.background) {
                    mismatches.add(row, column, shown,
                                   describe(want.glyph, want.foreground, want.background));
                }
            }
        }
        return mismatches.result("screen differs from the model");
    };
}

std::string promptShown(const TerminalScreen& screen) {
    return screen.text(promptRow, promptFirstColumn, promptLastColumn);
}

// The text is checked first, then the colours. Here a space must have foreground 0 as well, unlike
// in matchesModel.
ScreenCondition promptTurning() {
    return [](const TerminalScreen& screen) -> CheckResult {
        const std::string prompt = picker::promptText;
        const std::string shown = promptShown(screen);
        // Every rotation of a string occurs in the string written twice: "cdab" lies in
        // "abcdabcd". The length test is needed too, since a shorter piece such as "bc" would also
        // be found.
        if (shown.size() != prompt.size() || (prompt + prompt).find(shown) == std::string::npos) {
            return CheckResult::failure()
                   << "row 23 shows \"" << shown << "\", not a rotation of the prompt";
        }
        Mismatches mismatches;
        for (int column = promptFirstColumn; column <= promptLastColumn; ++column) {
            const auto cell = screen.cell(promptRow, column);
            if (cell.foreground != 0 || cell.background != 7) {
                mismatches.add(promptRow, column, cell, "0 on 7");
            }
        }
        return mismatches.result("prompt colours");
    };
}

// Meant for a value taken earlier with promptShown. Any change satisfies it, even to text that is
// no rotation; promptTurning is the check for that.
ScreenCondition promptDiffersFrom(const std::string& shownBefore) {
    return [shownBefore](const TerminalScreen& screen) -> CheckResult {
        if (promptShown(screen) != shownBefore) {
            return CheckResult::success();
        }
        return CheckResult::failure() << "the prompt still shows \"" << shownBefore << "\"";
    };
}

// The prompt's cells are left out of the comparison with the model, since their text depends on
// how far it has turned, and are then checked on their own.
ScreenCondition cycleShown(const console::TextScreen& model) {
    return allOf({matchesModel(model, inPromptArea), promptTurning()});
}

ScreenCondition gridCleared() {
    return [](const TerminalScreen& screen) {
        Mismatches mismatches;
        for (int row = 1; row <= visibleRows(screen); ++row) {
            for (int column = 1; column <= visibleColumns(screen); ++column) {
                // The foreground counts even though the cell is a space, so a blank painted in
                // some palette colour is not taken for a cleared one.
                const auto cell = screen.cell(row, column);
                // -1: the terminal's own colour.
                if (cell.glyph != U' ' || cell.foreground != -1 || cell.background != -1) {
                    mismatches.add(row, column, cell, "' ' in the terminal's own colours");
                }
            }
        }
        return mismatches.result("screen not cleared");
    };
}

// Looks at glyphs alone, not colours, and holds at once on a terminal no larger than the grid.
ScreenCondition blankOutsideGrid() {
    return [](const TerminalScreen& screen) {
        Mismatches mismatches;
        for (int row = 1; row <= screen.rows(); ++row) {
            for (int column = 1; column <= screen.columns(); ++column) {
                const auto cell = screen.cell(row, column);
                if ((row > gridRows || column > gridColumns) && cell.glyph != U' ') {
                    mismatches.add(row, column, cell, "a space");
                }
            }
        }
        return mismatches.result("outside the 80x25 grid");
    };
}

ScreenCondition textAt(int row, int column, const std::string& text, int foreground,
                       int background) {
    return [=](const TerminalScreen& screen) -> CheckResult {
        // Decoded first because positions count glyphs, not bytes: "██" is six bytes of UTF-8 but
        // covers two cells. At column 61 its last column is 62.
        const std::u32string glyphs = fromUtf8(text);
        const int last = column + static_cast<int>(glyphs.size()) - 1;
        // Checked before any cell is read, so a terminal that is too small gives a failure with a
        // message instead of a read beyond its edge.
        if (row > screen.rows() || last > screen.columns()) {
            return CheckResult::failure() << "\"" << text << "\" at " << row << "," << column
                                          << " lies outside the terminal";
        }
        Mismatches mismatches;
        for (int c = column; c <= last; ++c) {
            const auto cell = screen.cell(row, c);
            const char32_t want = glyphs[static_cast<std::size_t>(c - column)];
            // A space shows its background only: its foreground is not seen.
            if (cell.glyph != want || (want != U' ' && cell.foreground != foreground) ||
                cell.background != background) {
                mismatches.add(row, c, cell, describe(want, foreground, background));
            }
        }
        return mismatches.result("\"" + text + "\" at " + std::to_string(row) + "," +
                                 std::to_string(column));
    };
}

ScreenCondition sizeNoticeShown(int rows, int columns) {
    // The notice names columns before rows, the reverse of the parameters: rows 20 and columns 60
    // give "60x20".
    const std::string wanted = "lotto639 needs a window of at least 80x24; this one is " +
                               std::to_string(columns) + "x" + std::to_string(rows) + ".";
    return [wanted](const TerminalScreen& screen) -> CheckResult {
        // The notice is broken into lines between words: read it back as one.
        std::string text;
        for (int row = 1; row <= screen.rows(); ++row) {
            for (int column = 1; column <= screen.columns(); ++column) {
                const char32_t glyph = screen.cell(row, column).glyph;
                const char byte = glyph < 0x80 ? static_cast<char>(glyph) : '?';
                // Runs of spaces shrink to one and leading ones vanish, so indentation and the
                // blank rest of a row do not matter.
                if (byte != ' ' || (!text.empty() && text.back() != ' ')) {
                    text += byte;
                }
            }
            // A row's end counts as a space, which rejoins words broken between rows. It also
            // keeps two words apart when the first one reaches the last column.
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        }
        if (text.find(wanted) != std::string::npos) {
            return CheckResult::success();
        }
        return CheckResult::failure() << "the notice \"" << wanted
                                      << "\" is not shown; the screen reads \"" << text << "\"";
    };
}

// Samples five places instead of walking the whole frame. The shadow lies one row down and two
// columns right of it: corners at 7,21 and 19,60 put the shadow's side in columns 61 and 62 from
// row 8, and its bottom in row 20 from column 23.
ScreenCondition frameIn(int frameColor, int shadowColor) {
    return allOf({textAt(7, 21, "╔", frameColor, 7), textAt(19, 60, "╝", frameColor, 7),
                  textAt(8, 61, "██", shadowColor, 0), textAt(20, 61, "██", shadowColor, 0),
                  textAt(20, 23, "█", shadowColor, 0)});
}

// Conditions run in the order given and the first failure is returned with its own message, so
// later ones are not evaluated. An empty list succeeds.
ScreenCondition allOf(std::vector<ScreenCondition> conditions) {
    return [conditions = std::move(conditions)](const TerminalScreen& screen) {
        for (const auto& condition : conditions) {
            auto result = condition(screen);
            if (!result.ok()) {
                return result;
            }
        }
        return CheckResult::success();
    };
}

CheckResult numberSetsWellFormed(const TerminalScreen& screen) {
    constexpr std::array<int, 5> setColors{14, 10, 11, 12, 13};
    for (int set = 0; set < 5; ++set) {
        const int row = 9 + 2 * set;
        const int color = setColors[static_cast<std::size_t>(set)];
        // Starts again at 0 for each set, so numbers must ascend within a row but not from one row
        // to the next.
        int previous = 0;
        for (int field = 0; field < 6; ++field) {
            // Six fields of five columns start at 25, 30, 35, 40, 45 and 50; the last ends at 54,
            // just before the two blank cells checked at 55.
            const int first = 25 + 5 * field;
            const std::string text = screen.text(row, first, first + 4);
            int value = 0;
            std::size_t digits = 0;
            // Right-aligned: spaces, then one or two digits, nothing after.
            const auto start = text.find_first_not_of(' ');
            // A start at index 3 or later leaves room for two characters at most: "   17" starts
            // at 3 and "    7" at 4. A blank field has no start and keeps digits at 0.
            if (start != std::string::npos && start >= 3) {
                for (std::size_t i = start; i < text.size(); ++i) {
                    if (text[i] < '0' || text[i] > '9') {
                        // Zero digits marks the field as malformed, so "   7 " fails at its
                        // trailing space although a digit came before it.
                        digits = 0;
                        break;
                    }
                    value = value * 10 + (text[i] - '0');
                    ++digits;
                }
            }
            // Rejects a leading zero such as "07". A lone "0" gets past this test and fails the
            // range check that follows.
            if (digits == 0 || (digits == 2 && text[start] == '0')) {
                return CheckResult::failure()
                       << "row " << row << " field " << field + 1 << " shows \"" << text << "\"";
            }
            // Comparing with <= rejects duplicates as well as a falling order: 12 after 12 fails.
            if (value < 1 || value > 39 || value <= previous) {
                return CheckResult::failure()
                       << "row " << row << ": " << value << " after " << previous << " (row: \""
                       << screen.text(row, 25, 54) << "\")";
            }
            previous = value;
            for (int column = first; column <= first + 4; ++column) {
                const auto cell = screen.cell(row, column);
                // The padding spaces show no foreground.
                const bool foregroundSeen = cell.glyph != U' ';
                if ((foregroundSeen && cell.foreground != color) || cell.background != 0) {
                    return CheckResult::failure()
                           << "cell " << row << "," << column << " is " << cell.foreground << " on "
                           << cell.background << ", expected " << color << " on 0";
                }
            }
        }
        if (auto tail = textAt(row, 55, "  ", color, 0)(screen); !tail.ok()) {
            return tail;
        }
    }
    return CheckResult::success();
}

// Searches row by row, so text that runs on into the next row is not found; sizeNoticeShown joins
// the rows for that reason.
bool showsText(const TerminalScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows(); ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace e2e
