#pragma once

#include <cstdint>
#include <source_location>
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

FaultAddress faultAddressOf(const std::source_location& where);

// A failure the program cannot continue from; it ends the run through the
// failure report.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message,
                        FaultAddress address = {});
    explicit FatalError(const std::string& message, const std::source_location& where);

    const FaultAddress& address() const noexcept { return address_; }

private:
    FaultAddress address_;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* outOfStringSpace = "Out of string space";

}  // namespace console
