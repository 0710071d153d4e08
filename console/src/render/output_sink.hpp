#pragma once

#include <string_view>

namespace console {

// Where rendered bytes go.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace console
