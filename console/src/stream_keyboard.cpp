#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal_keyboard.hpp"

namespace console {

KeyText StreamKeyboard::pollKey() {
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1) {
            return KeyText(1, byte);
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        throw InputExhausted();
    }
}

void StreamKeyboard::awaitInput(std::chrono::milliseconds limit) {
    pollfd ready{fd_, POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(limit.count()));
}

}  // namespace console
