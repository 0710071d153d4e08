#pragma once

#include "console/clock.hpp"
#include "console/random_source.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "picker/lottery_program.hpp"

namespace e2e {

// The screens the program must paint when its clock stands still at one
// reading, computed in-process with the program's own painting code on a
// fresh random source, exactly as a run from start would draw them.
class LottoModel {
public:
    explicit LottoModel(console::ClockReading frozen);

    // Paints the next cycle as the run does after an answer "Y" (the first
    // call paints cycle 1 on the cleared start screen) and returns the
    // screen. The prompt row holds no prompt yet: that is the screen a run
    // leaves when its redirected input ends at the first poll of the cycle.
    const console::TextScreen& nextCycle();

    const console::TextScreen& screen() const { return screen_; }

private:
    console::TextScreen screen_;
    testing_support::FixedClock clock_;
    console::RandomSource random_;
    // Painting never polls; the program object just needs a keyboard.
    testing_support::ScriptedKeyboard keyboard_{{}};
    picker::LotteryProgram program_;
    int cycles_ = 0;
};

}  // namespace e2e
