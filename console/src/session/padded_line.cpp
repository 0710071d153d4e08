/*
 * Walks the bytes once, handing on slices of the caller's buffer and turning each mark into a
 * pause.
 */
#include "session/padded_line.hpp"

#include <utility>

#include "terminfo/padding_mark.hpp"

namespace console {

PaddedLine::PaddedLine(OutputLine& line, Pause pause) : line_(line), pause_(std::move(pause)) {}

void PaddedLine::write(std::string_view bytes) {
    std::size_t from = 0;
    for (auto mark = PaddingMark::find(bytes, from); mark; mark = PaddingMark::find(bytes, from)) {
        if (mark->at > from) {
            line_.write(bytes.substr(from, mark->at - from));
        }
        // Asked after the write above, so a line that stops taking output there costs no pause.
        if (line_.takesOutput()) {
            pause_(mark->pause);
        }
        from = mark->at + mark->length;
    }
    if (from < bytes.size()) {
        line_.write(bytes.substr(from));
    }
}

}  // namespace console
