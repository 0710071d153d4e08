/*
 * Draws the five sets of six numbers through the program without painting a cycle, with a fixed
 * clock and a generator whose state is known. Results are compared with known sets, and the
 * clock's count of readings reveals how many draws were needed. A sweep through a day then checks
 * the rules that hold for whatever is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fakes.hpp"
#include "picker/lottery_program.hpp"

namespace {

using testing_support::FixedClock;
using testing_support::readingAt;
using testing_support::ScriptedKeyboard;

struct Rig {
    explicit Rig(console::ClockReading reading) : clock(reading) {}
    console::TextScreen screen;
    // The script is empty because these tests never wait for an answer.
    ScriptedKeyboard keyboard{{}};
    FixedClock clock;
    console::RandomSource random;
    picker::LotteryProgram program{screen, keyboard, clock, random};
};

// Splits the flat table into rows of six: entry 6 is the first number of the second set. More than
// 30 entries would index past the five sets.
std::vector<std::vector<int>> setsOf(const picker::NumberTable& table) {
    std::vector<std::vector<int>> sets(5);
    for (std::size_t i = 0; i < table.size(); ++i) {
        sets[i / 6].push_back(table[i]);
    }
    return sets;
}

TEST(NumberSetsTest, KnownSecondGivesKnownSets) {
    // Worked out independently of this code; set 2 needs a second draw
    // after a duplicate.
    Rig rig(readingAt(2026, 6, 1, 12, 34, 56, 75));
    rig.program.drawNumberSets();
    EXPECT_EQ(setsOf(rig.program.numbers()),
              (std::vector<std::vector<int>>{{5, 6, 10, 22, 23, 29},
                                             {1, 5, 25, 27, 29, 34},
                                             {15, 24, 25, 26, 27, 30},
                                             {4, 9, 12, 13, 25, 26},
                                             {12, 15, 20, 22, 23, 35}}));
    EXPECT_EQ(rig.clock.reads(), 6) << "one reading per draw, the retry included";
}

TEST(NumberSetsTest, RetriesAfterDuplicatesReseedWithTheSameOffset) {
    // At midnight the first set takes five draws, the second two.
    Rig rig(readingAt(2026, 6, 1, 0, 0, 0, 0));
    // The draws depend on the generator's state as well as on the clock, so the state is set
    // explicitly.
    rig.random.setState(0);
    rig.program.drawNumberSets();
    EXPECT_EQ(setsOf(rig.program.numbers())[0], (std::vector<int>{2, 10, 17, 18, 29, 33}));
    EXPECT_EQ(setsOf(rig.program.numbers())[1], (std::vector<int>{1, 7, 10, 23, 26, 34}));
    // One reading per draw makes ten: five for the first set, two for the second and one for each
    // of the others.
    EXPECT_EQ(rig.clock.reads(), 5 + 2 + 1 + 1 + 1);
}

TEST(NumberSetsTest, EverySetIsSixSortedDistinctNumbersFrom1To39) {
    Rig rig(readingAt(2026, 1, 1, 0, 0, 0));
    std::set<int> seen;
    // A step of 97 seconds samples the day at 891 moments and shifts both minute and second as it
    // goes; 970, for example, becomes 0:16:10. The generator carries on from one moment to the
    // next.
    for (int second = 0; second < 86400; second += 97) {
        rig.clock.set(readingAt(2026, 1, 1, second / 3600, second / 60 % 60, second % 60));
        rig.program.drawNumberSets();
        for (const auto& set : setsOf(rig.program.numbers())) {
            ASSERT_TRUE(std::is_sorted(set.begin(), set.end()));
            // Equal numbers are neighbours only in a sorted set, so the check above has to come
            // first. Sorting also lets the first and last number stand for the range of all six.
            ASSERT_EQ(std::adjacent_find(set.begin(), set.end()), set.end()) << second;
            ASSERT_GE(set.front(), 1);
            ASSERT_LE(set.back(), 39);
            seen.insert(set.begin(), set.end());
        }
    }
    EXPECT_EQ(seen.size(), 39u) << "every number can come up";
}

TEST(NumberSetsTest, SameSecondSameGeneratorStateSameNumbers) {
    Rig first(readingAt(2026, 3, 3, 8, 0, 1, 10));
    // The readings differ only in their hundredths, 10 and 90, which must not affect the numbers.
    Rig second(readingAt(2026, 3, 3, 8, 0, 1, 90));
    first.program.drawNumberSets();
    second.program.drawNumberSets();
    EXPECT_EQ(first.program.numbers(), second.program.numbers());
}

}  // namespace
