/*
 * Turns a source file name and line into the address a fatal error carries. The name is looked up
 * in a fixed table when the error is made, so the address holds two numbers and no pointer to the
 * name. A file that is not in the table gets segment 0 but keeps its line.
 */
#include "console/fatal_error.hpp"

#include <array>
#include <string_view>

namespace console {

namespace {

// The segment of each source file that can raise a fatal failure. Keep this
// table and the README's in step.
struct Segment {
    std::string_view file;
    std::uint16_t number;
};

constexpr std::array segments{
    Segment{"console/src/text_screen.cpp", 0x0301},
    Segment{"console/src/key_decoder.cpp", 0x0302},
    Segment{"console/src/terminal.cpp", 0x0303},
    Segment{"console/src/program_host.cpp", 0x0304},
    Segment{"console/src/terminal_session.cpp", 0x0305},
    Segment{"widgets/src/framed_box.cpp", 0x0201},
    Segment{"widgets/src/marquee.cpp", 0x0202},
    Segment{"picker/src/lottery_program.cpp", 0x0101},
    Segment{"picker/src/main.cpp", 0x0102},
};

}  // namespace

FaultAddress faultAddressOf(const char* fileName, unsigned line) {
    const std::string_view file = fileName;
    FaultAddress address;
    for (const Segment& segment : segments) {
        // Comparing only the end accepts leading directories: /work/console/src/terminal.cpp gives
        // 0x0303.
        if (file.ends_with(segment.file)) {
            address.segment = segment.number;
            break;
        }
    }
    address.offset = static_cast<std::uint16_t>(line);
    return address;
}

FatalError::FatalError(const std::string& message, FaultAddress address)
    : std::runtime_error(message), address_(address) {}

FatalError::FatalError(const std::string& message, const char* file, unsigned line)
    : std::runtime_error(message), address_(faultAddressOf(file, line)) {}

}  // namespace console
