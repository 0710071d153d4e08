#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Bytes as readable text for messages: printable ASCII as itself, a
// backslash doubled and every other byte as \xNN, so that control strings
// and bytes beyond ASCII show what they are.
inline std::string escapedBytes(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    return text;
}

}  // namespace testing_support
