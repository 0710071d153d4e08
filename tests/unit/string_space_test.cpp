// A text that finds no room is "Out of string space" at the place that makes
// it: each allocation of drawing the frame and of the marquee's first turn,
// failed one at a time, ends as that failure or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "console/fatal_error.hpp"
#include "console/make_text.hpp"
#include "console/text_screen.hpp"
#include "failing_new.hpp"
#include "widgets/framed_box.hpp"
#include "widgets/marquee.hpp"

using testing_support::allocationsBeforeFailure;
using testing_support::failingForGood;

namespace {

// The segment of widgets' first source, framed_box.cpp, and its second,
// marquee.cpp.
constexpr std::uint16_t framedBoxSegment = 0x0201;
constexpr std::uint16_t marqueeSegment = 0x0202;

struct TextMaking {
    const char* name;
    // The segment a failure must be reported at, which ties it to the source that makes the text.
    std::uint16_t segment;
    // Run once per round on a fresh screen. It must allocate in the same order each time, or the
    // count would pick a different allocation.
    std::function<void(console::TextScreen&)> make;
};

// GoogleTest finds this through the argument's namespace and prints the case by name instead of
// dumping its bytes.
void PrintTo(const TextMaking& making, std::ostream* out) {
    *out << making.name;
}

class StringSpace : public ::testing::TestWithParam<TextMaking> {};

TEST_P(StringSpace, EveryFailedAllocationIsOutOfStringSpace) {
    const TextMaking& making = GetParam();
    int failures = 0;
    // Round n lets n allocations pass and fails the next. If the drawing makes three, rounds 0 to
    // 2 fail and round 3 finishes, which ends the loop.
    for (long allocation = 0;; ++allocation) {
        console::TextScreen screen;
        // Armed only after the screen is built, so that the screen's own allocations are not
        // counted.
        allocationsBeforeFailure = allocation;
        bool finished = false;
        try {
            making.make(screen);
            finished = true;
        } catch (const console::FatalError& error) {
            // Switched off before any check, since the checks and their messages allocate memory
            // themselves.
            allocationsBeforeFailure = -1;
            ++failures;
            EXPECT_STREQ(error.what(), console::outOfStringSpace) << "allocation " << allocation;
            EXPECT_EQ(error.address().segment, making.segment) << "allocation " << allocation;
        } catch (const std::bad_alloc&) {
            allocationsBeforeFailure = -1;
            ADD_FAILURE() << "allocation " << allocation << " escaped as memory running out";
        }
        allocationsBeforeFailure = -1;
        if (finished) {
            break;
        }
    }
    // Without this, a drawing that allocates nothing would finish in round 0 and pass without
    // testing anything.
    EXPECT_GT(failures, 0) << "no allocation to fail";
}

INSTANTIATE_TEST_SUITE_P(Texts, StringSpace,
                         ::testing::Values(TextMaking{"Frame", framedBoxSegment,
                                                      [](console::TextScreen& screen) {
                                                          widgets::drawFramedBox(
                                                              screen, 7, 21, 19, 60, 9, 7, 1,
                                                              " *** LOTTO 6/39 *** ");
                                                      }},
                                           TextMaking{"MarqueeFirstTurn", marqueeSegment,
                                                      [](console::TextScreen& screen) {
                                                          // Built inside the function, so each round has a new
                                                          // marquee and its tick is a first turn again.
                                                          widgets::Marquee marquee;
                                                          marquee.tick(screen,
                                                                       "Want another set (Y/N) ?",
                                                                       23);
                                                      }}),
                         [](const ::testing::TestParamInfo<TextMaking>& param) {
                             return std::string(param.param.name);
                         });

// The error made for it needs no memory of its own.
TEST(StringSpace, TheErrorIsMadeWithoutMemory) {
    // The text's first allocation passes, then none.
    allocationsBeforeFailure = 1;
    // Not just one allocation fails now but all after it too, so an error that needed memory would
    // come out as bad_alloc.
    failingForGood = true;
    try {
        console::makeText(console::FaultAddress{0x0102, 0x0030}, [] {
            // Forty characters are too long to be kept inside the string object, so this is the
            // allocation that passes; the reserve below needs a larger block and fails.
            std::string text(40, 'x');
            text.reserve(400);
            return text;
        });
        ADD_FAILURE() << "no failure";
    } catch (const console::FatalError& error) {
        // Both switches are shared with the other tests, and the checks below may allocate, so
        // they are put back first.
        allocationsBeforeFailure = -1;
        failingForGood = false;
        EXPECT_STREQ(error.what(), console::outOfStringSpace);
        // The address handed to makeText must come back unchanged in the error.
        EXPECT_EQ(error.address().segment, 0x0102);
        EXPECT_EQ(error.address().offset, 0x0030);
    } catch (const std::bad_alloc&) {
        allocationsBeforeFailure = -1;
        failingForGood = false;
        ADD_FAILURE() << "making the error needed memory";
    }
    allocationsBeforeFailure = -1;
    failingForGood = false;
}

}  // namespace
