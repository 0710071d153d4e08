// The benchmark's floor is a lower bound: over every run of waits from the
// start, the program's own renderer sends no fewer bytes than the floor of
// the same spans, on each terminal type the benchmark measures; and a span
// that changes nothing costs nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "console/text_screen.hpp"
#include "fakes.hpp"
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

class FloorPricerTest : public testing::TestWithParam<std::string> {};

TEST_P(FloorPricerTest, NoRunOfSpansFromTheStartCostsTheRendererLess) {
    // On a tty with ONLCR, as the benchmark's pseudo-terminal has it.
    console::TerminalProfile profile = console::profileFor(console::Terminfo::load(GetParam()),
                                                           console::LocaleFacts::utf8Locale());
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

    const bench::TerminalCaps caps(GetParam());
    bench::FloorPricer pricer(caps);
    long floor = 0;
    std::size_t sentBefore = 0;
    int screens = 0;
    for (std::size_t wait = 0; wait < keyboard.screens.size(); ++wait) {
        const long span = pricer.price(keyboard.screens[wait]);
        floor += span;
        const std::size_t sent = keyboard.sent[wait];
        EXPECT_LE(floor, static_cast<long>(sent)) << "at wait " << wait;
        // A whole new screen (the first, and each round's) is planned: it
        // costs well under the 1.75 to 1.9 times its floor that painting row
        // by row in reading order comes to.
        if (span > 500) {
            ++screens;
            EXPECT_LE(static_cast<double>(sent - sentBefore), 1.5 * static_cast<double>(span))
                << "a new screen at wait " << wait;
        }
        if (sent == sentBefore) {
            EXPECT_EQ(span, 0) << "a wait that changed nothing, wait " << wait;
        }
        sentBefore = sent;
    }
    EXPECT_GT(floor, 0);
    EXPECT_EQ(screens, 3) << "the first screen and two rounds";
    floor += pricer.price(bench::endScreenOf(screen));
    EXPECT_LE(floor, static_cast<long>(bytesOnTheLine(out.bytes()))) << "at the end";
}

INSTANTIATE_TEST_SUITE_P(MeasuredTypes, FloorPricerTest,
                         testing::Values("xterm-256color", "screen-256color", "linux"),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
