#pragma once

#include <sstream>
#include <string>

namespace e2e {

// What a check of the terminal found: that it holds, or that it does not and
// why. The message is built by streaming parts into it.
class CheckResult {
public:
    static CheckResult success() { return CheckResult(true); }
    static CheckResult failure() { return CheckResult(false); }

    bool ok() const { return ok_; }
    const std::string& message() const { return message_; }

    template <typename Part>
    CheckResult& operator<<(const Part& part) {
        std::ostringstream text;
        text << part;
        message_ += text.str();
        return *this;
    }

private:
    explicit CheckResult(bool ok) : ok_(ok) {}

    bool ok_;
    std::string message_;
};

}  // namespace e2e
