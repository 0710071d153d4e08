/*
 * Pins console::RandomSource to exact states and values: its start, how reseed mixes a double into
 * the 24-bit state, and the edges of what a draw can give. The tests set and read the state
 * directly, and stateBefore runs one step backwards so that the next draw lands on a chosen state.
 */
#include "console/random_source.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using console::RandomSource;

TEST(RandomSourceTest, FirstValuesFromStartState) {
    RandomSource random;
    EXPECT_EQ(random.state(), 327680u);
    EXPECT_NEAR(random.nextUniform(), 0.7055475F, 1e-7);
    EXPECT_NEAR(random.nextUniform(), 0.5334240F, 1e-7);
    EXPECT_NEAR(random.nextUniform(), 0.5795186F, 1e-7);
}

TEST(RandomSourceTest, ReseedWithOneTakesTopWordOfItsEncoding) {
    RandomSource random;
    random.reseed(1.0);
    // 1.0 is 0x3FF0'0000'0000'0000, and the start state 327680 is 0x050000, whose low byte is 0.
    EXPECT_EQ(random.state(), 0x3FF000u);
    EXPECT_NEAR(random.nextUniform(), 0.7648737F, 1e-7);
    EXPECT_NEAR(random.nextUniform(), 0.1054455F, 1e-7);
    EXPECT_NEAR(random.nextUniform(), 0.6134542F, 1e-7);
}

TEST(RandomSourceTest, ReseedMixesBothUpperWordsAndKeepsLowByte) {
    RandomSource random;
    random.setState(0xABCDEF);
    // 45309.0 is 0x40E6'1FA0'0000'0000: the words 0x40E6 ^ 0x1FA0 make 0x5F46,
    // above the old low byte 0xEF.
    random.reseed(45296.0 + 13.0);
    EXPECT_EQ(random.state(), 0x5F46EFu);

    // All words of 0.0 are zero, so only the kept low byte is left.
    random.reseed(0.0);
    EXPECT_EQ(random.state(), 0xEFu);
}

TEST(RandomSourceTest, SameReseedAfterSixDrawsGivesNewValues) {
    RandomSource random;
    random.reseed(100.0);
    const std::uint32_t firstState = random.state();
    std::array<float, 6> first{};
    for (float& value : first) {
        value = random.nextUniform();
    }
    random.reseed(100.0);
    EXPECT_NE(random.state(), firstState);
    // The seed fixes the upper 16 bits again; the low byte left by the six draws makes the
    // difference.
    EXPECT_EQ(random.state() & ~0xFFu, firstState & ~0xFFu);
    for (const float earlier : first) {
        EXPECT_NE(random.nextUniform(), earlier);
    }
}

// The state whose next step gives `target`: the multiplier is odd, so a
// step can be undone.
std::uint32_t stateBefore(std::uint32_t target) {
    std::uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i) {
        // Each pass doubles the number of correct low bits: from 1 to 32 in five passes, more than
        // the 24 needed.
        inverse = (inverse * (2u - 0xFD43FDu * inverse)) & 0xFFFFFFu;
    }
    // The increment is taken off before the multiplication is undone; unsigned wrap-around does no
    // harm under the mask.
    return ((target - 0xC39EC3u) * inverse) & 0xFFFFFFu;
}

TEST(RandomSourceTest, LargestValueStaysBelowOne) {
    RandomSource random;
    random.setState(stateBefore(0xFFFFFF));
    const float largest = random.nextUniform();
    EXPECT_EQ(random.state(), 0xFFFFFFu);
    EXPECT_LT(largest, 1.0F);
    // A float holds 24 significant bits, so this value is exact and not rounded up to 1.
    EXPECT_EQ(static_cast<double>(largest), 16777215.0 / 16777216.0);
}

TEST(RandomSourceTest, ScaledDrawsAreFormedExactly) {
    // 0xD55555 / 2^24 * 6 is 4.99999988..., which a single-precision product
    // rounds up to 5.
    constexpr std::uint32_t target = 0xD55555;
    RandomSource random;
    random.setState(stateBefore(target));
    EXPECT_EQ(random.nextBelow(6), 4);
    EXPECT_EQ(random.state(), target);
    volatile float value = static_cast<float>(target) / 16777216.0F;
    EXPECT_EQ(static_cast<int>(value * 6.0F), 5) << "the single-precision product rounds up";
}

}  // namespace
