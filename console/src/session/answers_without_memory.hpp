#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "keys/cursor_report.hpp"
#include "keys/terminal_reply.hpp"

namespace console {

// Where memory has run out and no key can be decoded, the terminal's
// answers to the question where its cursor is are still told from keys:
// an answer the open question waits for is taken as the key decoder takes
// it, so that a terminal that answers late does not dismiss the failure
// report, and the hand-back does not wait for an answer already come.
// Nothing here allocates: bytes are held in room of their own.
class AnswersWithoutMemory {
public:
    // `form` and `listener` must outlive this.
    AnswersWithoutMemory(const CursorReportForm& form, ReplyListener& listener)
        : form_(form), listener_(listener) {}

    enum class Read {
        answersOnly,    // nothing but answers waited for (or nothing at all)
        partialAnswer,  // the start of one, held until the rest comes
        key,            // anything else: what was held is gone with it
    };
    // Takes `bytes`, after what the last call held.
    Read take(std::string_view bytes);

private:
    const CursorReportForm& form_;
    ReplyListener& listener_;
    // Longer than any answer about an 80x25 screen, with room for a read.
    std::array<char, 128> held_{};
    std::size_t heldLength_ = 0;
};

}  // namespace console
