#pragma once

#include <functional>
#include <string_view>

#include "terminal_screen.hpp"

namespace e2e {

// Feeds what a program wrote, from the start, to a fresh terminal of the
// given size, and shows the screen to the visitor before every escape
// sequence and at the end: every state the screen passed through between
// two of the program's operations is among those shown.
void replayOutput(std::string_view output, int rows, int columns,
                  const std::function<void(const TerminalScreen&)>& visit);

}  // namespace e2e
