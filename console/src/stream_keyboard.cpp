/*
 * Reads keys one byte at a time from a descriptor, sleeping in poll until input, a wake-up or
 * trouble on the terminal ends the wait; end of input is thrown as InputExhausted.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal_keyboard.hpp"

namespace console {

KeyText StreamKeyboard::pollKey() {
    for (;;) {
        // No events are asked of the terminal, yet poll still reports a hang-up or error there.
        pollfd ready[3] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {terminalFd_, 0, 0}};
        if (::poll(ready, 3, -1) < 0) {
            if (errno == EINTR) {
                return {};
            }
            throw InputExhausted();
        }
        if ((ready[1].revents & POLLIN) != 0 || ready[2].revents != 0) {
            return {};  // a signal or a hang-up: the caller looks first
        }
        if (ready[0].revents == 0) {
            continue;
        }
        char byte = 0;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1) {
            return KeyText(1, byte);
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        throw InputExhausted();
    }
}

void StreamKeyboard::awaitInput(std::chrono::milliseconds limit) {
    // The result is ignored: the next pollKey polls afresh.
    pollfd ready[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(ready, 2, static_cast<int>(limit.count()));
}

}  // namespace console
