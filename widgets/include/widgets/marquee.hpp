#pragma once

#include <string>
#include <string_view>

#include "console/text_screen.hpp"

namespace widgets {

// A one-line message centred on a row, turned left by one character at
// every tick. The rotation lives for the whole run.
class Marquee {
public:
    // The first tick takes the message; later ticks ignore it and go on
    // turning the first one.
    void tick(console::TextScreen& screen, std::string_view message, int row);

private:
    std::string buffer_;
    bool initialised_ = false;
};

}  // namespace widgets
