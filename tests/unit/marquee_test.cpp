/*
 * Ticks a marquee on a bare text screen and reads the row back. The tests pin down that the text
 * turns before it is painted, that it is centred, that the first message is kept, and where the
 * cursor ends up.
 */
#include "widgets/marquee.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string prompt = "Want another set (Y/N) ?    Remember, our schools win too !!!   ";

// The text must not be empty, since its length is the divisor. A full turn of 64 comes down to 0
// and gives the text back unchanged.
std::string rotated(const std::string& text, std::size_t by) {
    by %= text.size();
    return text.substr(by) + text.substr(0, by);
}

TEST(MarqueeTest, TurnsBeforePaintingAndComesRoundAfterItsLength) {
    console::TextScreen screen;
    screen.setColors(0, 7);
    widgets::Marquee marquee;
    // Tick 64 shows the prompt unturned and tick 65 shows it turned by one again, so the loop
    // covers the wrap.
    for (std::size_t tick = 1; tick <= 65; ++tick) {
        marquee.tick(screen, prompt, 23);
        ASSERT_EQ(screen.rowText(23).substr(7, 64), rotated(prompt, tick)) << "tick " << tick;
    }
    EXPECT_EQ(rotated(prompt, 64), prompt);
    EXPECT_EQ(screen.rowText(23).substr(0, 7), std::string(7, ' '));
    EXPECT_EQ(screen.rowText(23).substr(71), std::string(9, ' '));
    EXPECT_EQ(screen.cell(23, 8),
              (console::Cell{static_cast<std::uint8_t>(rotated(prompt, 65)[0]), 0, 7, false}));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(MarqueeTest, FirstLineIsAlreadyTurnedByOne) {
    console::TextScreen screen;
    widgets::Marquee marquee;
    marquee.tick(screen, prompt, 23);
    const std::string line = screen.rowText(23).substr(7, 64);
    EXPECT_EQ(line.substr(0, 11), "ant another");
    EXPECT_EQ(line.substr(60), "   W");
}

TEST(MarqueeTest, LaterMessagesAreIgnored) {
    console::TextScreen screen;
    widgets::Marquee marquee;
    marquee.tick(screen, "abcd", 5);
    marquee.tick(screen, "wxyz", 5);
    // Two ticks turn "abcd" by two. Its start column is (80 - 4) / 2 = 38, offset 37 here.
    EXPECT_EQ(screen.rowText(5).substr(37, 4), "cdab");
}

// Centring divides as integers: (80 - 1) / 2 gives column 39.
TEST(MarqueeTest, OneCharacterMessageStandsStillAtColumn39) {
    console::TextScreen screen;
    widgets::Marquee marquee;
    for (int tick = 0; tick < 3; ++tick) {
        marquee.tick(screen, "*", 10);
        EXPECT_EQ(screen.cell(10, 39).glyph, '*');
    }
    EXPECT_EQ(screen.rowText(10).find_first_not_of(' '), 38u);
    EXPECT_EQ(screen.rowText(10).find_last_not_of(' '), 38u);
}

}  // namespace
