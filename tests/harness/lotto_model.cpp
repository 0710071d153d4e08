#include "lotto_model.hpp"

namespace e2e {

LottoModel::LottoModel(console::ClockReading frozen)
    : clock_(frozen), program_(screen_, keyboard_, clock_, random_) {}

const console::TextScreen& LottoModel::nextCycle() {
    // The run clears the screen at its start and again after every answer,
    // the second time in light grey on black.
    if (cycles_ > 0) {
        screen_.setColors(7, 0);
    }
    screen_.clearScreen();
    program_.paintCycle();
    ++cycles_;
    return screen_;
}

}  // namespace e2e
