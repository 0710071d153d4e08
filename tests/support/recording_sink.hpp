#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "render/output_sink.hpp"

namespace testing_support {

// An output sink that keeps every byte written to it, for the renderer's
// tests to read back.
class RecordingSink : public console::OutputSink {
public:
    void write(std::string_view bytes) override { bytes_.append(bytes); }
    // What was written since it was last taken.
    const std::string& bytes() const { return bytes_; }
    // Hands that over and starts afresh.
    std::string take() { return std::exchange(bytes_, {}); }

private:
    std::string bytes_;
};

}  // namespace testing_support
