/*
 * Runs the lottery screen: each cycle paints the whole screen, then waits at a moving prompt for a
 * key, and y or Y starts another cycle. The order within a cycle matters, because drawing the
 * number sets reseeds the generator that then shuffles the ornament palette, and the grid prints
 * the numbers stored by that earlier step. The frame colour carries over from one cycle to the
 * next.
 */
#include "picker/lottery_program.hpp"

#include <string>

#include "console/make_text.hpp"

#include "widgets/framed_box.hpp"
#include "widgets/whole.hpp"

namespace picker {

namespace {

// Changes only the ASCII letters a to z, whatever the locale.
console::KeyText upperCased(console::KeyText text) {
    for (char& byte : text) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

LotteryProgram::LotteryProgram(console::TextScreen& screen, console::Keyboard& keyboard,
                               const console::Clock& clock, console::RandomSource& random,
                               std::chrono::milliseconds pause)
    : screen_(screen), keyboard_(keyboard), clock_(clock), random_(random), pause_(pause) {}

void LotteryProgram::run() {
    screen_.clearScreen();
    console::KeyText answer;
    do {
        paintCycle();
        answer = upperCased(awaitAnswer());
        // The prompt leaves the colours at 0 on 7, so they are set back before the clear.
        screen_.setColors(7, 0);
        screen_.clearScreen();
    } while (answer == "Y");
}

void LotteryProgram::paintCycle() {
    drawFrame();
    drawNumberSets();
    drawOrnaments(screen_, ornamentLines_, shufflePalette(random_));
    drawDateLine();
    drawHeading();
    drawNumberGrid();
}

void LotteryProgram::drawFrame() {
    const int color = widgets::whole(frameColor_);
    widgets::drawFramedBox(screen_, 7, 21, 19, 60, color, 7, color - 8, frameTitle);
    frameColor_ += 1.0F;
    // Whole steps are exact in a float, so the equality holds: after 14 comes 9 again, and color -
    // 8 goes from 6 back to 1.
    if (frameColor_ == 15.0F) {
        frameColor_ = 9.0F;
    }
}

void LotteryProgram::drawDateLine() {
    // One reading for date and time, so that the turn of a year cannot mix
    // the old date with the new year.
    const console::ClockReading reading = clock_.read();
    const std::string line = console::makeText(LOTTO_FAULT_ADDRESS(), [&] {
        const std::string date = console::dateText(reading);
        // Leaves out characters 6 and 7, which shortens a ten-character date to eight.
        return date.substr(0, 6) + date.substr(8, 2) + "     " + console::timeText(reading);
    });
    screen_.moveCursor(2, 30);
    screen_.setColors(7, 0);
    screen_.printLine(line);
}

void LotteryProgram::drawHeading() {
    screen_.moveCursor(5, 24);
    screen_.setColors(15, 0);
    screen_.printLine(headingText);
}

void LotteryProgram::drawNumberGrid() {
    screen_.moveCursor(9, 25);
    screen_.setColors(14, 0);
    for (int position = 1; position <= 30; ++position) {
        screen_.printNumberField(numbers_[static_cast<std::size_t>(position - 1)], "#####");
        if (position % 6 == 0) {
            screen_.printLine("  ");
            screen_.printLine("");
            screen_.moveCursor(25);
            // The first row has colour 14 and the later ones 10 to 13: after position 6, 6 / 6 + 9
            // gives 10.
            screen_.setColors(position / 6 + 9, 0);
        }
    }
}

console::KeyText LotteryProgram::awaitAnswer() {
    screen_.setColors(0, 7);
    console::KeyText answer;
    while (answer.empty()) {
        keyboard_.awaitInput(pause_);
        answer = keyboard_.pollKey();
        // An empty key keeps the loop going, and the marquee also ticks once after the key that
        // ends it.
        marquee_.tick(screen_, promptText, 23);
    }
    return answer;
}

}  // namespace picker
