#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/random_source.hpp"
#include "console/text_screen.hpp"
#include "picker/ornaments.hpp"
#include "widgets/marquee.hpp"

namespace picker {

// The 30 numbers of one cycle: set k (1..5) holds positions 6k-5 .. 6k.
using NumberTable = std::array<std::int16_t, 30>;

inline constexpr const char* promptText =
    "Want another set (Y/N) ?    Remember, our schools win too !!!   ";
inline constexpr const char* headingText = "Your Lucky Lotto 6/39 Numbers are:";
inline constexpr const char* frameTitle = " *** LOTTO 6/39 *** ";

// The whole program above the console: paints a cycle, waits for the answer,
// and repeats while the answer is "Y".
class LotteryProgram {
public:
    static constexpr std::chrono::milliseconds marqueeStep{100};

    LotteryProgram(console::TextScreen& screen, console::Keyboard& keyboard,
                   const console::Clock& clock, console::RandomSource& random,
                   std::chrono::milliseconds pause = marqueeStep);

    // Returns when the user declines another set; the screen is then clear
    // in light grey on black.
    void run();

    // One cycle's painting stages, without the answer wait.
    void paintCycle();
    // Waits for a key, turning the prompt; returns the answer.
    console::KeyText awaitAnswer();

    void drawNumberSets();

    const NumberTable& numbers() const { return numbers_; }

private:
    void drawFrame();
    void drawDateLine();
    void drawHeading();
    void drawNumberGrid();

    console::TextScreen& screen_;
    console::Keyboard& keyboard_;
    const console::Clock& clock_;
    console::RandomSource& random_;
    std::chrono::milliseconds pause_;

    float frameColor_ = 9.0F;
    OrnamentLines ornamentLines_ = defaultOrnamentLines();
    NumberTable numbers_{};
    widgets::Marquee marquee_;
};

}  // namespace picker
