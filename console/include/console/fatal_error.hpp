#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace console {

// Where a fatal failure happened, shown as SEGMENT:OFFSET in the failure
// report. The segment names the source file (see the README's table), the
// offset is the line in that file.
struct FaultAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// The address of a line of a source file.
FaultAddress faultAddressOf(const char* file, unsigned line);

// A failure the program cannot continue from; it ends the run through the
// failure report.
class FatalError : public std::runtime_error {
public:
    FatalError(const std::string& message, FaultAddress address);
    // Placed at the line that raises it.
    explicit FatalError(const std::string& message, const char* file = __builtin_FILE(),
                        unsigned line = __builtin_LINE());

    const FaultAddress& address() const noexcept { return address_; }

private:
    FaultAddress address_;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* outOfStringSpace = "Out of string space";

}  // namespace console
