/*
 * Turns a stored message before printing it, so even the first tick shows it shifted: "ABCD"
 * appears as "BCDA".
 */
#include "widgets/marquee.hpp"

#include <algorithm>

#include "console/make_text.hpp"

namespace widgets {

void Marquee::tick(console::TextScreen& screen, std::string_view message, int row) {
    // A flag, not an empty buffer, marks the start, so an empty first message also counts as
    // taken.
    if (!initialised_) {
        initialised_ = true;
        console::makeText(LOTTO_FAULT_ADDRESS(), [&] { buffer_.assign(message); });
    }
    if (!buffer_.empty()) {
        std::rotate(buffer_.begin(), buffer_.begin() + 1, buffer_.end());
    }
    const int length = static_cast<int>(buffer_.size());
    // floor, for the lengths the prompt can have (1..78)
    const int column = (console::TextScreen::columns - length) / 2;
    screen.moveCursor(row, column);
    screen.printLine(buffer_);
}

}  // namespace widgets
