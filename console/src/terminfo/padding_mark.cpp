/*
 * Writes, finds and strips pause marks embedded in output bytes; find alone decides what counts as
 * a mark, and without relies on it.
 */
#include "terminfo/padding_mark.hpp"

namespace console {

std::string PaddingMark::make(std::chrono::milliseconds pause) {
    if (pause.count() <= 0) {
        return {};
    }
    std::string mark(1, '\0');
    mark += std::to_string(pause.count());
    mark += '\0';
    return mark;
}

// For NUL, '5', '0', NUL at 0 the result is at 0, length 4, 50 ms. A NUL lacking digits or a
// closing NUL is passed over.
std::optional<PaddingMark::Found> PaddingMark::find(std::string_view bytes, std::size_t from) {
    for (std::size_t at = bytes.find('\0', from); at != std::string_view::npos;
         at = bytes.find('\0', at + 1)) {
        std::chrono::milliseconds::rep pause = 0;
        std::size_t end = at + 1;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
            pause = pause * 10 + (bytes[end] - '0');
            ++end;
        }
        if (end > at + 1 && end < bytes.size() && bytes[end] == '\0') {
            return Found{at, end + 1 - at, std::chrono::milliseconds{pause}};
        }
    }
    return std::nullopt;
}

std::string PaddingMark::without(std::string_view bytes) {
    std::string bare;
    std::size_t from = 0;
    for (auto mark = find(bytes, from); mark; mark = find(bytes, from)) {
        bare.append(bytes.substr(from, mark->at - from));
        // Resumes after the closing NUL, which could otherwise be taken as the start of another
        // mark.
        from = mark->at + mark->length;
    }
    bare.append(bytes.substr(from));
    return bare;
}

}  // namespace console
