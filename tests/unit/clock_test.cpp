/*
 * Checks how clock readings become text and seconds, using fixed readings for exact results and
 * the system clock for plausible ranges only. The time text rounds to the nearest second, whereas
 * the seconds since midnight keep their hundredths, so the same reading can give different whole
 * seconds in the two.
 */
#include "console/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fakes.hpp"

namespace {

using testing_support::readingAt;

struct TimeCase {
    const char* name;
    console::ClockReading reading;
    const char* time;
    // The seconds since midnight rounded down, which the text need not match: 12:34:56.50 reads
    // "12:34:57" but counts 12 * 3600 + 34 * 60 + 56 = 45296.
    float wholeSeconds;
};

class TimeTextTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, RoundsToNearestSecondWhileSecondsCountDown) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(console::timeText(c.reading), c.time);
    EXPECT_EQ(std::floor(console::secondsSinceMidnight(c.reading)), c.wholeSeconds);
}

// The half-second cases pin the carry through minutes and hours. At the end of the day it yields
// "24:00:00" and does not wrap to "00:00:00".
INSTANTIATE_TEST_SUITE_P(
    Readings, TimeTextTest,
    testing::Values(
        TimeCase{"Midnight", readingAt(2026, 1, 1, 0, 0, 0, 0), "00:00:00", 0.0F},
        TimeCase{"BelowHalfRoundsDown", readingAt(2026, 1, 1, 12, 34, 56, 49), "12:34:56",
                 45296.0F},
        TimeCase{"HalfRoundsUp", readingAt(2026, 1, 1, 12, 34, 56, 50), "12:34:57", 45296.0F},
        TimeCase{"IntoTheNextHour", readingAt(2026, 1, 1, 12, 59, 59, 50), "13:00:00", 46799.0F},
        TimeCase{"UpToHour24", readingAt(2026, 1, 1, 23, 59, 59, 50), "24:00:00", 86399.0F},
        TimeCase{"LastHundredth", readingAt(2026, 1, 1, 23, 59, 59, 99), "24:00:00", 86399.0F},
        TimeCase{"LeadingZeros", readingAt(2026, 1, 1, 9, 5, 7, 0), "09:05:07", 32707.0F}),
    [](const testing::TestParamInfo<TimeCase>& param) { return std::string(param.param.name); });

TEST(ClockTest, SecondsSinceMidnightKeepsHundredths) {
    EXPECT_EQ(console::secondsSinceMidnight(readingAt(2026, 1, 1, 0, 0, 0, 0)), 0.0F);
    EXPECT_NEAR(console::secondsSinceMidnight(readingAt(2026, 1, 1, 0, 0, 1, 25)), 1.25F, 1e-6);
    // A float near 86400 moves in steps of 1/128, so 86399.99 is held as about 86399.992; the last
    // hundredth must not round up into the next day.
    EXPECT_LT(console::secondsSinceMidnight(readingAt(2026, 1, 1, 23, 59, 59, 99)), 86400.0F);
}

TEST(ClockTest, DateTextIsMonthDayYearWithLeadingZeros) {
    EXPECT_EQ(console::dateText(readingAt(1995, 7, 4, 0, 0, 0)), "07-04-1995");
    EXPECT_EQ(console::dateText(readingAt(2026, 12, 31, 23, 59, 59)), "12-31-2026");
    EXPECT_EQ(console::dateText(readingAt(2027, 1, 1, 0, 0, 0)), "01-01-2027");
}

// The two readings lie on either side of midnight, so a clock that kept its first reading would
// give the old date twice.
TEST(ClockTest, EveryOperationReadsTheClockAfresh) {
    testing_support::SequenceClock clock(
        {readingAt(2026, 12, 31, 23, 59, 59, 99), readingAt(2027, 1, 1, 0, 0, 0, 1)});
    EXPECT_EQ(clock.dateText(), "12-31-2026");
    EXPECT_EQ(clock.dateText(), "01-01-2027");
}

// The real time differs on every run, so only the limits of each field can be checked.
TEST(ClockTest, SystemClockReadingIsInRange) {
    const console::ClockReading reading = console::SystemClock{}.read();
    EXPECT_GE(reading.year, 2000);
    EXPECT_GE(reading.month, 1);
    EXPECT_LE(reading.month, 12);
    EXPECT_GE(reading.day, 1);
    EXPECT_LE(reading.day, 31);
    EXPECT_LE(reading.hour, 23);
    EXPECT_LE(reading.minute, 59);
    EXPECT_LE(reading.second, 59);
    EXPECT_LE(reading.hundredths, 99);
}

}  // namespace
