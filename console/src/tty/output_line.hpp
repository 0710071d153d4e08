#pragma once

#include <cstdint>

#include "render/output_sink.hpp"

namespace console {

// A sink that is a line to a terminal: it counts what it has been given
// and says whether it still takes output.
class OutputLine : public OutputSink {
public:
    // Every byte the line has been given so far.
    virtual std::uint64_t bytesSent() const = 0;
    // False once output was given up (a stalled terminal) or the terminal
    // went away: what it shows, and whether it hears, is not known.
    virtual bool takesOutput() const = 0;
};

}  // namespace console
