#pragma once

#include <chrono>
#include <functional>

namespace console {

// Reads the terminal's input ahead, keeping its key presses for later,
// until `done` holds or `deadline` passes (or a signal comes, or the
// terminal goes away), no further than the byte that makes `done` hold;
// whether `done` came to hold.
class ReplyReader {
public:
    virtual ~ReplyReader() = default;
    virtual bool readAheadUntil(std::chrono::steady_clock::time_point deadline,
                                const std::function<bool()>& done) = 0;
};

}  // namespace console
