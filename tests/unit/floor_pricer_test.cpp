// The benchmark's floor is a lower bound: over every run of waits from the
// start, the program's own renderer sends no fewer bytes than the floor of
// the same spans, on each terminal type the benchmark measures and on more;
// a span that changes nothing costs nothing; and on small screens made to
// strain the joint price of pen and motion the floor stays at or below the
// cheapest order of painting them, and rises where stretches share a place;
// and runs of one glyph cost it no more than a repeat of each sends.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "floor_pen.hpp"
#include "floor_pricer.hpp"
#include "floor_screen.hpp"
#include "picker/lottery_program.hpp"
#include "recording_sink.hpp"
#include "render/deferred_paint.hpp"
#include "render/screen_renderer.hpp"
#include "terminal_caps.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"

namespace {

// The bytes that reach the terminal: the tty sends a newline as CR LF.
std::size_t bytesOnTheLine(const std::string& bytes) {
    return bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// At every wait: the paint held back goes out, and the screen and the bytes
// sent so far are kept.
class WaitRecorder : public testing_support::ScriptedKeyboard {
public:
    WaitRecorder(std::deque<console::KeyText> keys, const console::TextScreen& screen,
                 console::DeferredPaint& paint, const testing_support::RecordingSink& out)
        : ScriptedKeyboard(testing_support::endedByN(std::move(keys))),
          screen_(screen),
          paint_(paint),
          out_(out) {}

    void awaitInput(std::chrono::milliseconds) override {
        paint_.flush(screen_);
        screens.push_back(bench::floorScreenOf(screen_));
        sent.push_back(bytesOnTheLine(out_.bytes()));
    }

    std::vector<bench::FloorScreen> screens;
    std::vector<std::size_t> sent;

private:
    const console::TextScreen& screen_;
    console::DeferredPaint& paint_;
    const testing_support::RecordingSink& out_;
};

// A whole run of the program in-process, painted by its renderer: the
// screen and the bytes sent at every wait.
struct RecordedRun {
    std::vector<bench::FloorScreen> screens;
    std::vector<std::size_t> sent;
    bench::FloorScreen end;
    std::size_t total = 0;
};

RecordedRun recordRun(const std::string& type) {
    // On a tty with ONLCR, as the benchmark's pseudo-terminal has it.
    console::TerminalProfile profile =
        console::profileFor(console::Terminfo::load(type), console::LocaleFacts::utf8Locale());
    profile.newline = "\n";
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer(profile, out);
    renderer.resize(console::TextScreen::rows, console::TextScreen::columns);
    console::DeferredPaint paint(renderer);
    console::TextScreen screen;
    screen.setObserver(&paint);
    // Turns of the prompt, a new round, more turns, another round.
    std::deque<console::KeyText> keys(70);
    keys.emplace_back("y");
    keys.insert(keys.end(), 5, "");
    keys.emplace_back("y");
    keys.insert(keys.end(), 3, "");
    WaitRecorder keyboard(keys, screen, paint, out);
    const testing_support::FixedClock clock(testing_support::readingAt(2026, 12, 31, 23, 59, 58));
    console::RandomSource random;
    picker::LotteryProgram program(screen, keyboard, clock, random, std::chrono::milliseconds{0});
    program.run();
    paint.finish(screen);
    screen.setObserver(nullptr);
    return {keyboard.screens, keyboard.sent, bench::endScreenOf(screen),
            bytesOnTheLine(out.bytes())};
}

std::string testNameOf(const testing::TestParamInfo<std::string>& param) {
    std::string name = param.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The floor of the spans from the start, wait by wait, never above what the
// renderer sent by then, nor at the end; a wait that sent nothing has a
// floor of nothing. `eachSpan` sees each span's floor and the bytes sent
// for it.
void expectFloorBelowTheRun(const std::string& type,
                            const std::function<void(std::size_t, long, std::size_t)>& eachSpan) {
    const RecordedRun run = recordRun(type);
    const bench::TerminalCaps caps(type);
    bench::FloorPricer pricer(caps);
    long floor = 0;
    std::size_t sentBefore = 0;
    for (std::size_t wait = 0; wait < run.screens.size(); ++wait) {
        const long span = pricer.price(run.screens[wait]);
        floor += span;
        const std::size_t sent = run.sent[wait];
        EXPECT_LE(floor, static_cast<long>(sent)) << "at wait " << wait;
        if (sent == sentBefore) {
            EXPECT_EQ(span, 0) << "a wait that changed nothing, wait " << wait;
        }
        eachSpan(wait, span, sent - sentBefore);
        sentBefore = sent;
    }
    EXPECT_GT(floor, 0);
    floor += pricer.price(run.end);
    EXPECT_LE(floor, static_cast<long>(run.total)) << "at the end";
}

class FloorPricerTest : public testing::TestWithParam<std::string> {};

TEST_P(FloorPricerTest, NoRunOfSpansFromTheStartCostsTheRendererLess) {
    int screens = 0;
    expectFloorBelowTheRun(GetParam(), [&](std::size_t wait, long span, std::size_t sent) {
        // A whole new screen (the first, and each round's) is planned: it
        // costs well under the 1.75 to 1.9 times its floor that painting row
        // by row in reading order comes to.
        if (span > 500) {
            ++screens;
            EXPECT_LE(static_cast<double>(sent), 1.5 * static_cast<double>(span))
                << "a new screen at wait " << wait;
        }
    });
    EXPECT_EQ(screens, 3) << "the first screen and two rounds";
}

// The bound alone, on the other entries the renderer is tested on.
class FloorPricerOtherTypes : public testing::TestWithParam<std::string> {};

TEST_P(FloorPricerOtherTypes, NoRunOfSpansFromTheStartCostsTheRendererLess) {
    expectFloorBelowTheRun(GetParam(), [](std::size_t, long, std::size_t) {});
}

INSTANTIATE_TEST_SUITE_P(MeasuredTypes, FloorPricerTest,
                         testing::Values("xterm-256color", "screen-256color", "linux"), testNameOf);

// Those of planned_paint_test with colours (vt100 and vt220 have none).
INSTANTIATE_TEST_SUITE_P(Terminals, FloorPricerOtherTypes,
                         testing::Values("xterm", "xterm-16color", "screen", "tmux-256color",
                                         "rxvt-unicode-256color", "putty-256color",
                                         "konsole-256color", "gnome-256color", "vte-256color",
                                         "ansi", "st-256color", "alacritty", "kitty", "mintty"),
                         testNameOf);

// Small screens painted onto a blank one the terminal is known to show,
// each made to strain the joint price of pen and motion. Their cheapest
// order is found by trying every order of their stretches (runs of one pen
// in a row), each reached by a cursor or column address, a move along the
// row or from where the last ended, its colours set where the pen at hand
// differs, its glyphs written: a paint some program could send, so the
// floor must not exceed it.
struct HandMadeScreen {
    const char* name;
    std::function<void(bench::FloorScreen&)> paint;
};

void put(bench::FloorScreen& screen, int row, int column, char glyph, int foreground,
         int background) {
    screen[static_cast<std::size_t>((row - 1) * bench::TerminalCaps::columns + column - 1)] =
        bench::FloorCell{static_cast<std::uint8_t>(glyph), static_cast<std::int8_t>(foreground),
                         static_cast<std::int8_t>(background), true};
}

// A cell of rows 5 and 6, columns 11 to 18, drawn at random.
std::pair<int, int> drawnPlace(std::mt19937& draw) {
    const int row = 5 + static_cast<int>(draw() % 2);
    const int column = 11 + static_cast<int>(draw() % 8);
    return {row, column};
}

bench::FloorScreen blankScreen() {
    bench::FloorScreen screen;
    screen.fill(bench::FloorCell{' ', 7, 0, true});
    return screen;
}

struct Stretch {
    int row = 0;
    int column = 0;
    int length = 0;
    bench::FloorPen pen;
};

// The fewest bytes over every order of painting the stretches that differ.
long cheapestOrder(const bench::TerminalCaps& caps, const bench::FloorScreen& shown,
                   const bench::FloorScreen& wanted) {
    constexpr int columns = bench::TerminalCaps::columns;
    std::vector<Stretch> stretches;
    for (int row = 1; row <= bench::TerminalCaps::rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const auto at = static_cast<std::size_t>((row - 1) * columns + column - 1);
            if (bench::looksSame(shown[at], wanted[at])) {
                continue;
            }
            const bench::FloorPen pen = bench::penWriting(wanted[at]);
            if (!stretches.empty() && stretches.back().row == row &&
                stretches.back().column + stretches.back().length == column &&
                stretches.back().pen == pen) {
                ++stretches.back().length;
            } else {
                stretches.push_back({row, column, 1, pen});
            }
        }
    }
    std::vector<std::size_t> order(stretches.size());
    std::iota(order.begin(), order.end(), 0);
    long best = bench::TerminalCaps::none;
    do {
        long bytes = 0;
        int row = 0;
        int column = 0;
        bench::FloorPen pen{-2, -2};  // nothing known
        for (const std::size_t i : order) {
            const Stretch& stretch = stretches[i];
            if (stretch.row != row || stretch.column != column) {
                long move = caps.cursorAddress(stretch.row, stretch.column);
                if (stretch.row == row) {
                    move = std::min<long>(move, caps.at(caps.columnAddress, stretch.column));
                    move =
                        std::min<long>(move, stretch.column > column
                                                 ? caps.at(caps.forward, stretch.column - column)
                                                 : caps.at(caps.backward, column - stretch.column));
                }
                bytes += move;
            }
            if (stretch.pen.foreground != bench::FloorPen::anyColour &&
                stretch.pen.foreground != pen.foreground) {
                bytes += caps.foreground[static_cast<std::size_t>(
                    static_cast<unsigned char>(stretch.pen.foreground))];
                pen.foreground = stretch.pen.foreground;
            }
            if (stretch.pen.background != pen.background) {
                bytes += caps.background[static_cast<std::size_t>(
                    static_cast<unsigned char>(stretch.pen.background))];
                pen.background = stretch.pen.background;
            }
            bytes += stretch.length;  // one ASCII byte a cell
            row = stretch.row;
            column = stretch.column + stretch.length;
        }
        best = std::min(best, bytes);
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

const HandMadeScreen handMadeScreens[] = {
    {"two pens interleaved cell by cell",
     [](bench::FloorScreen& screen) {
         for (int column = 11; column <= 18; ++column) {
             put(screen, 5, column, column % 2 == 0 ? 'A' : 'B', column % 2 == 0 ? 1 : 2, 0);
         }
     }},
    {"a column of one pen beside a column of another",
     [](bench::FloorScreen& screen) {
         for (int row = 5; row <= 8; ++row) {
             put(screen, row, 11, 'A', 1, 0);
             put(screen, row, 12, 'B', 2, 0);
         }
     }},
    {"blanks of several backgrounds",
     [](bench::FloorScreen& screen) {
         for (int column = 11; column <= 14; ++column) {
             put(screen, 5, column, ' ', 7, column % 2 == 0 ? 1 : 2);
             put(screen, 6, column, ' ', 7, column % 2 == 0 ? 2 : 1);
         }
     }},
    {"two pens in a checkerboard",
     [](bench::FloorScreen& screen) {
         for (int row = 5; row <= 6; ++row) {
             for (int column = 11; column <= 14; ++column) {
                 const bool odd = (row + column) % 2 != 0;
                 put(screen, row, column, odd ? 'A' : 'B', odd ? 1 : 2, odd ? 0 : 3);
             }
         }
     }},
};

// Screens where stretches come cheapest from one place, which the joint
// price lets each of them leave: with each place left at most once the
// floor is higher, and still no more than the cheapest order.
struct SharedPlaceScreen {
    const char* type;
    const char* name;
    std::function<void(bench::FloorScreen&)> paint;
};

const SharedPlaceScreen sharedPlaceScreens[] = {
    {"screen-256color", "a glyph above and one beside the end of another",
     [](bench::FloorScreen& screen) {
         put(screen, 5, 15, 'A', 2, 0);
         put(screen, 6, 12, 'C', 2, 0);
         put(screen, 6, 14, 'A', 1, 0);
         put(screen, 6, 15, 'B', 2, 0);
     }},
};

TEST(FloorOnSharedPlaces, LeavesEachPlaceOnceAndStaysAtOrBelowTheCheapestOrder) {
    for (const SharedPlaceScreen& screen : sharedPlaceScreens) {
        const bench::TerminalCaps caps(screen.type);
        bench::FloorPricer pricer(caps);
        bench::FloorPricer sharing(caps, false);
        const bench::FloorScreen blank = blankScreen();
        pricer.price(blank);
        sharing.price(blank);
        bench::FloorScreen wanted = blank;
        screen.paint(wanted);
        const long floor = pricer.price(wanted);
        const long shared = sharing.price(wanted);
        const long cheapest = cheapestOrder(caps, blank, wanted);
        EXPECT_GT(floor, shared) << screen.type << ": " << screen.name;
        EXPECT_LE(floor, cheapest) << screen.type << ": " << screen.name;
        RecordProperty(screen.name, std::to_string(shared) + " to " + std::to_string(floor) +
                                        " of " + std::to_string(cheapest));
    }
}

class FloorOnHandMadeScreens : public testing::TestWithParam<std::string> {};

TEST_P(FloorOnHandMadeScreens, StaysAtOrBelowTheCheapestOrder) {
    const bench::TerminalCaps caps(GetParam());
    for (const HandMadeScreen& screen : handMadeScreens) {
        bench::FloorPricer pricer(caps);
        const bench::FloorScreen blank = blankScreen();
        pricer.price(blank);
        bench::FloorScreen wanted = blank;
        screen.paint(wanted);
        const long floor = pricer.price(wanted);
        const long cheapest = cheapestOrder(caps, blank, wanted);
        EXPECT_LE(floor, cheapest) << screen.name;
        EXPECT_GT(floor, 0) << screen.name;
        RecordProperty(screen.name, std::to_string(floor) + " of " + std::to_string(cheapest));
    }
}

// The same on screens drawn at random (a fixed seed): a few cells of two
// rows in a few pens, blanks among them.
TEST_P(FloorOnHandMadeScreens, StaysAtOrBelowTheCheapestOrderOnScreensDrawnAtRandom) {
    const bench::TerminalCaps caps(GetParam());
    std::mt19937 draw(639);
    for (int sample = 0; sample < 60; ++sample) {
        bench::FloorPricer pricer(caps);
        const bench::FloorScreen blank = blankScreen();
        pricer.price(blank);
        bench::FloorScreen wanted = blank;
        for (int cell = 0; cell < 7; ++cell) {
            const auto [row, column] = drawnPlace(draw);
            const bool space = draw() % 3 == 0;
            put(wanted, row, column, space ? ' ' : static_cast<char>('A' + draw() % 3),
                1 + static_cast<int>(draw() % 3), static_cast<int>(draw() % 3));
        }
        const long floor = pricer.price(wanted);
        const long cheapest = cheapestOrder(caps, blank, wanted);
        EXPECT_LE(floor, cheapest) << "sample " << sample;
    }
}

// Glyphs drawn at random, then some of them blanked and others changed:
// the two spans' floors stay at or below two orders that write every cell
// (a paint that makes no cell but by writing it, the one the floor prices
// through every changed cell, blanks among them, where no erase or edit
// is sent).
TEST_P(FloorOnHandMadeScreens, StaysAtOrBelowTheCheapestOrdersWhereGlyphsGiveWayToBlanks) {
    const bench::TerminalCaps caps(GetParam());
    std::mt19937 draw(1939);
    for (int sample = 0; sample < 40; ++sample) {
        bench::FloorPricer pricer(caps);
        const bench::FloorScreen blank = blankScreen();
        pricer.price(blank);
        bench::FloorScreen shown = blank;
        bench::FloorScreen wanted = blank;
        for (int cell = 0; cell < 5; ++cell) {
            const auto [row, column] = drawnPlace(draw);
            const auto glyph = static_cast<char>('A' + draw() % 3);
            const int foreground = 1 + static_cast<int>(draw() % 2);
            put(shown, row, column, glyph, foreground, 0);
            put(wanted, row, column, glyph, foreground, 0);
            if (draw() % 2 == 0) {
                put(wanted, row, column, ' ', 7, 0);
            } else if (draw() % 3 == 0) {
                put(wanted, row, column, 'D', foreground, 0);
            }
        }
        const long floors = pricer.price(shown) + pricer.price(wanted);
        const long cheapest =
            cheapestOrder(caps, blank, shown) + cheapestOrder(caps, shown, wanted);
        EXPECT_LE(floors, cheapest) << "sample " << sample;
    }
}

// A row's end blanked and written again, twenty times over, above a row
// that stays: one cursor address and one erase to the row's end (in the pen at
// hand where the entry has bce, in the default colours where it has not)
// blank it, and the glyphs (a repeat where shorter) from where the erase
// left the cursor write it again. That is a paint some program could send, so the floors of the
// spans from the start stay at or below it: a floor that took an erase,
// or anything else that makes cells other than by writing them, for more
// than it costs would rise above it span by span.
TEST_P(FloorOnHandMadeScreens, StaysAtOrBelowAnEraseWhereARowsEndIsBlankedAgainAndAgain) {
    const bench::TerminalCaps caps(GetParam());
    ASSERT_LT(caps.clearToEndOfLine, bench::TerminalCaps::none);
    constexpr int columns = bench::TerminalCaps::columns;
    bench::FloorPricer pricer(caps);
    const bench::FloorScreen blank = blankScreen();
    pricer.price(blank);
    bench::FloorScreen shown = blank;
    for (int column = 11; column <= 40; ++column) {
        put(shown, 10, column, 'B', 2, 0);
    }
    bench::FloorScreen wanted = shown;
    const int erased = caps.eraseUsesBackground ? 0 : bench::FloorCell::defaultBackground;
    for (int column = 11; column <= columns; ++column) {
        put(shown, 5, column, 'A', 1, 0);
        put(wanted, 5, column, column == 11 ? 'A' : ' ', 1, column == 11 ? 0 : erased);
    }
    long floors = pricer.price(shown);
    long sent = cheapestOrder(caps, blank, shown);
    const long run = columns - 11;
    const long writeAgain =
        std::min<long>(run, 1 + caps.at(caps.repeat, static_cast<int>(run) - 1));
    for (int time = 0; time < 20; ++time) {
        floors += pricer.price(wanted) + pricer.price(shown);
        sent += caps.cursorAddress(5, 12) + caps.clearToEndOfLine + writeAgain;
    }
    EXPECT_LE(floors, sent);
    RecordProperty("floors", std::to_string(floors) + " of " + std::to_string(sent));
}

// Runs of one glyph that rep writes for less than a byte a cell
// (xterm-256color has rep): each run reached by a cursor address and
// written by one repeat, in one colour set once, is a paint some program
// could send.
TEST(FloorOnRepeatedRuns, StaysAtOrBelowOneRepeatForEachRun) {
    const bench::TerminalCaps caps("xterm-256color");
    bench::FloorPricer pricer(caps);
    const bench::FloorScreen blank = blankScreen();
    pricer.price(blank);
    bench::FloorScreen wanted = blank;
    for (int column = 11; column <= 30; ++column) {
        put(wanted, 5, column, 'x', 1, 0);
        put(wanted, 9, column + 20, 'x', 1, 0);
    }
    const long repeated = caps.cursorAddress(5, 11) + caps.cursorAddress(9, 31) +
                          caps.foreground[static_cast<std::size_t>(bench::terminalColorOf(1))] +
                          2L * caps.at(caps.repeat, 20);
    ASSERT_LT(caps.at(caps.repeat, 20), 20);
    EXPECT_LE(pricer.price(wanted), repeated);
}

INSTANTIATE_TEST_SUITE_P(MeasuredTypes, FloorOnHandMadeScreens,
                         testing::Values("xterm-256color", "screen-256color", "linux"), testNameOf);

}  // namespace
