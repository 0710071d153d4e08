#pragma once

#include <cstdint>
#include <exception>

namespace console {

// Where a fatal failure happened, shown as SEGMENT:OFFSET in the failure
// report. The segment names the source file: its library's number in the
// high byte (01 picker, 02 widgets, 03 console) and the file's place in its
// library's list of sources in the low byte, both given by the build. The
// offset is the line in that file.
struct FaultAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// A failure the program cannot continue from; it ends the run through the
// failure report. Its message is one of the constant texts below, kept as it
// is: making or copying the error needs no memory, so that it can still be
// thrown and reported once memory has run out.
class FatalError : public std::exception {
public:
    FatalError(const char* message, FaultAddress address) : message_(message), address_(address) {}

    const char* what() const noexcept override { return message_; }
    const FaultAddress& address() const noexcept { return address_; }

private:
    const char* message_;
    FaultAddress address_;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* outOfStringSpace = "Out of string space";

}  // namespace console

// The build defines each source file's segment; code built outside the
// project's libraries has none.
#ifndef LOTTO_FAULT_SEGMENT
#define LOTTO_FAULT_SEGMENT 0
#endif

// The fault address of the line it stands on. A macro, so that the file and
// the line are the ones of the place that notices the failure.
#define LOTTO_FAULT_ADDRESS()                                                 \
    (::console::FaultAddress{static_cast<std::uint16_t>(LOTTO_FAULT_SEGMENT), \
                             static_cast<std::uint16_t>(__LINE__)})
