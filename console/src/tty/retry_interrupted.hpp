#pragma once

#include <cerrno>

namespace console {

// Calls `call` again while it fails for a passing reason: a signal came
// (EINTR) or the kernel was short of something for a moment (EAGAIN). For
// calls that do not wait: on a descriptor that does not block, EAGAIN from
// a read or write means something else.
template <typename Call>
auto retryInterrupted(Call call) {
    // Enough for any burst of signals; a call that keeps failing so is
    // given up.
    constexpr int tries = 100;
    for (int attempt = 1;; ++attempt) {
        const auto result = call();
        if (result != -1 || (errno != EINTR && errno != EAGAIN) || attempt == tries) {
            return result;
        }
    }
}

}  // namespace console
