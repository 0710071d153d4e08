#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_identity.hpp"
#include "console/text_screen.hpp"
#include "model/screen_observer.hpp"
#include "render/cursor_motion.hpp"
#include "render/output_sink.hpp"
#include "render/paint_planner.hpp"
#include "terminfo/terminal_profile.hpp"

namespace console {

// Shows a TextScreen on a terminal. It remembers what the terminal shows and
// sends only the cells that changed. A terminal smaller than the program
// needs (80x24: row 25 stays empty) shows a notice instead, until it grows.
class ScreenRenderer : public ScreenObserver {
public:
    ScreenRenderer(TerminalProfile profile, OutputSink& out);
    // The cursor motion refers to the profile held here.
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;
    // The program's notice for a terminal too small; without one such a
    // terminal is only cleared.
    void setSizeNotice(ProgramIdentity::SizeNotice notice) { sizeNotice_ = notice; }

    void screenChanged(const TextScreen& screen, const ScreenDamage& damage) override;

    // The terminal's size; cells outside it are not drawn.
    void resize(int rows, int columns);
    // Forget what the terminal shows, so that the next paint sends every cell.
    void invalidate();
    // Blanks the whole terminal and sends every cell again (after a resize,
    // or when someone else has used the terminal).
    void repaint(const TextScreen& screen);
    // Whether tabs or back tabs may move the cursor.
    bool usesTabs() const { return profile_.tabsKept && profile_.tabWidth > 0; }
    // The terminal's tab stops are not where the profile has them: no tab
    // or back tab moves the cursor from now on. What was painted with them
    // is wrong; a repaint puts it right.
    void stopUsingTabs();

    // The last paint of a run: what `pending` covers, except that a screen
    // left all blank is cleared in the terminal's own colours, so that
    // nothing of the program's black stays behind on a light theme.
    void finish(const TextScreen& screen, const ScreenDamage& pending);

    static constexpr int neededRows = TextScreen::windowBottom;
    static constexpr int neededColumns = TextScreen::columns;
    bool tooSmall() const { return rows_ < neededRows || columns_ < neededColumns; }

    // The bytes that end the run's painting: attributes reset and the cursor
    // shown where the screen's cursor stands.
    std::string handBackSequence(const TextScreen& screen) const;
    // The same for a terminal that shows what was sent last: where the pen
    // is reset already (after the closing clear) it is not reset again, nor
    // the cursor moved where it stands.
    std::string handBackFromKnownState(const TextScreen& screen) const;

    // What gives the terminal its full width back where the turning prompt
    // may have left margins set; empty otherwise.
    std::string_view marginsReset() const;

    const TerminalProfile& profile() const { return profile_; }
    // Where the terminal's cursor is known to stand; -1 when it is not.
    int cursorRow() const { return at_.row; }
    int cursorColumn() const { return at_.column; }

private:
    struct Pen {
        // -1: the terminal's own colour; in a pen wanted for a space, any.
        int foreground = -1;
        int background = -1;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool alternate = false;
        bool known = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    // Where the terminal's cursor is and which attributes it writes with:
    // what a paint changes as it goes, kept so that two ways of painting a
    // row can be tried and the shorter kept.
    struct Position : CursorMotion::Place {
        Pen pen;
    };
    using Row = std::array<Cell, TextScreen::columns>;
    using RowKnown = std::array<bool, TextScreen::columns>;
    // What painting a row changes: what it shows, which of its cells are
    // known, and the cursor. Each way of painting it starts from a copy.
    struct RowState {
        Row shown{};
        RowKnown known{};
        Position at;
    };

    // Columns first..last of each row (index 1..25) a paint looks at.
    struct RowSpan {
        int first = 1;
        int last = 0;
    };
    using RowSpans = std::array<RowSpan, TextScreen::rows + 1>;
    // What the terminal shows and where its cursor stands, kept while other
    // ways of painting are tried.
    struct Shown {
        std::array<Cell, TextScreen::cellCount> cells{};
        std::array<bool, TextScreen::cellCount> known{};
        Position at;
    };
    class PlanCosts;

    void paint(const TextScreen& screen, const ScreenDamage* damage);
    void paintNow(const TextScreen& screen, const ScreenDamage* damage);
    bool cellChanged(int row, int column, const Cell& wanted) const;
    // The paint of `spans` in a planned order: none found; sent, into
    // buffer_, where it is priced well below painting row by row; or tried,
    // into planned_, with where it leaves the cursor and pen in planEnd_
    // and the renderer's own state as before.
    enum class Plan { none, sent, tried };
    Plan planPaint(const TextScreen& screen, const RowSpans& spans);
    bool collectStretches(const TextScreen& screen, const RowSpans& spans);
    // Where the cursor stands once a stretch is painted.
    CursorMotion::Place exitOf(int row, int first, int last, const Cell* wanted) const;
    void knowPenChanges();
    // What bringing the cursor and pen from `at` to where the last turn
    // began costs; nothing where no turn was painted.
    std::size_t toTurnStart(const Position& at);
    void paintStretches(std::string& out, const std::vector<PaintStretch>& order,
                        const TextScreen& screen);
    // What the bytes come to on the line, a newline sent as CR LF.
    std::size_t lengthOnTheLine(std::string_view bytes) const;
    void keepShown(Shown& into) const;
    void restoreShown(const Shown& from);
    void clearInDefaultColors();
    void startFromNothing(const TextScreen& screen);
    void eraseOutsideGrid();
    void showSizeNotice();
    // Returns where its paint began, in the pen of its first write (row -1
    // where nothing had changed).
    Position paintRow(int row, int first, int last, const Cell* wanted);
    Position turnBegan(int row, int left) const;
    RowState rowState(int row) const;
    void keepRowState(int row, const RowState& state);
    // shown, known: the row's cells as the terminal shows them.
    void paintChanges(std::string& out, int row, int first, int last, const Cell* wanted,
                      Cell* shown, bool* known, Position& at);
    // How a run of one cell, columns column..end, is erased instead of
    // written (the cursor then stays at its start): to the row's end, by
    // count, or not at all.
    enum class Erase { none, toRowEnd, count };
    Erase eraseFor(int row, int column, int end, const Cell& cell, const Pen& pen) const;
    // Margins the terminal may hold: set by a turn of the prompt and kept
    // while only turns follow; unknown once what it shows is forgotten.
    enum class Margins { none, set, unknown };
    void releaseMargins(std::string& out, Position& at);
    bool turnsWithin(const RowState& state, int left, int right, const Cell* wanted) const;
    void shiftRow(std::string& out, int row, int left, int right, const Cell* wanted,
                  RowState& state, bool setMargins) const;
    void moveByAddress(std::string& out, int row, int column, Position& at) const;
    std::size_t addressLength(int row, int column, const Position& at) const;
    CursorMotion::Place placeAfter(int row, int last) const;
    Pen penFor(const Cell& cell, const TerminalProfile::Glyph& glyph) const;
    void setPen(std::string& out, const Pen& wanted, Position& at) const;
    // Whether cells wanting `wanted` may be written with `pen` (a foreground
    // of -1 takes any).
    static bool penServes(const Pen& pen, const Pen& wanted);

    TerminalProfile profile_;
    CursorMotion motion_{profile_};
    OutputSink& out_;
    std::array<Cell, TextScreen::cellCount> shown_{};
    std::array<bool, TextScreen::cellCount> known_{};
    int rows_ = TextScreen::rows;
    int columns_ = TextScreen::columns;
    Position at_;
    bool cursorHidden_ = false;
    // Whether the part of a larger terminal outside the grid is blank.
    bool outsideBlank_ = false;
    bool clearFirst_ = false;
    bool noticeShown_ = false;
    Margins margins_ = Margins::none;
    int marginRow_ = 0;
    int marginLeft_ = 0;
    int marginRight_ = 0;
    ProgramIdentity::SizeNotice sizeNotice_ = nullptr;
    // Whether the next paint must look at every cell, not only the ones the
    // operation wrote: nothing is known of what the terminal shows.
    bool compareAll_ = true;
    std::string buffer_;
    // Scratch for the ways of painting a row that are tried; kept so that
    // painting allocates nothing once warm.
    std::string plain_;
    std::string viaShift_;
    std::string through_;
    PaintPlanner planner_;
    // A paint of more pens than this is painted row by row.
    static constexpr std::size_t mostPens = 64;
    std::vector<Pen> pens_;
    std::vector<int> penRanks_;
    // The bytes of each change of pen, [from][to] by pen, the last row from
    // the pen the paint starts with: pens are few, and each is priced once.
    std::vector<std::uint8_t> penChanges_;
    // Where the last paint of a single row (a turn of the prompt) began,
    // and its pen: the next turn begins there too, so a paint of many rows
    // is priced as going on to there (row -1: none yet).
    Position turnStart_;
    CursorMotion::Target turnTarget_;
    std::vector<std::uint8_t> toTurnPen_;        // by pen
    std::vector<CursorMotion::Place> exits_;     // by stretch id
    std::vector<CursorMotion::Target> targets_;  // by stretch id
    std::vector<PaintStretch> planOrder_;
    // What the terminal showed before a planned paint that is tried beside
    // row by row; made the first time one is.
    std::unique_ptr<Shown> beforePlan_;
    Position planEnd_;
    std::string planned_;
};

// The terminal colour that shows a palette colour (0..7 of the PC palette):
// the PC order is blue, green, cyan, red... where the terminal's is red,
// green, yellow, blue...
int terminalColorOf(int paletteColor);

}  // namespace console
