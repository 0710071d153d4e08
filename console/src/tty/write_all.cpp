/*
 * Repeats write() until the text is used up; the count survives a failure, so that a caller can
 * resume from there.
 */
#include "tty/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace console {

WriteOutcome writeAll(int descriptor, std::string_view text,
                      const std::function<bool()>& awaitRoom) {
    WriteOutcome outcome;
    while (outcome.written < text.size()) {
        const ssize_t written =
            ::write(descriptor, text.data() + outcome.written, text.size() - outcome.written);
        if (written > 0) {
            outcome.written += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN && awaitRoom) {
            if (awaitRoom()) {
                continue;
            }
            // Named outright, since the calls awaitRoom makes may have changed errno.
            outcome.error = EAGAIN;
            return outcome;
        }
        // A write that returns 0 sets no errno, which may hold an older error.
        outcome.error = written < 0 ? errno : EIO;
        return outcome;
    }
    return outcome;
}

}  // namespace console
