#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "tty/output_line.hpp"

namespace console {

// The line to a terminal that is given time by pauses rather than pad
// characters: the bytes before each PaddingMark go out, then the line
// pauses as long as the mark asks, before the rest. Bytes without marks go
// out as they are. A line that no longer takes output is not paused for.
class PaddedLine final : public OutputLine {
public:
    // pause: waits that long, without spinning; it may add the time the
    // line still needs for what it has not sent.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    PaddedLine(OutputLine& line, Pause pause);

    // Allocates nothing, for the report made without memory.
    void write(std::string_view bytes) override;
    std::uint64_t bytesSent() const override { return line_.bytesSent(); }
    bool takesOutput() const override { return line_.takesOutput(); }

private:
    OutputLine& line_;
    Pause pause_;
};

}  // namespace console
