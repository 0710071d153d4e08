#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// What a tty with OPOST and ONLCR makes of the bytes: each newline a
// carriage return and line feed.
inline std::string throughTheTty(std::string_view bytes) {
    std::string sent;
    for (const char c : bytes) {
        if (c == '\n') {
            sent += "\r\n";
        } else {
            sent += c;
        }
    }
    return sent;
}

}  // namespace testing_support
