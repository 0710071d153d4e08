#pragma once

#include <stdexcept>

namespace console {

// A system call the run cannot do without failed: what it was for, and its
// errno. The run ends with one line on standard error.
class SystemCallFailed : public std::runtime_error {
public:
    SystemCallFailed(const char* what, int error) : std::runtime_error(what), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};

}  // namespace console
