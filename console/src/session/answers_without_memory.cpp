/*
 * Sorts incoming bytes into awaited cursor reports and keys, matching from the front of a fixed
 * buffer that keeps an unfinished report between calls.
 */
#include "session/answers_without_memory.hpp"

#include <algorithm>
#include <cstring>

namespace console {

AnswersWithoutMemory::Read AnswersWithoutMemory::take(std::string_view bytes) {
    for (;;) {
        // Takes no more than there is room for; the outer loop comes back for the rest.
        const std::size_t taken = std::min(held_.size() - heldLength_, bytes.size());
        std::memcpy(held_.data() + heldLength_, bytes.data(), taken);
        heldLength_ += taken;
        bytes.remove_prefix(taken);
        std::string_view in(held_.data(), heldLength_);
        while (!in.empty()) {
            std::size_t length = 0;
            CursorReport report;
            const CursorReportForm::Match match = form_.match(in, length, &report);
            if (match == CursorReportForm::Match::partial) {
                break;
            }
            // A complete report that nobody asked for counts as a key too, and the remaining bytes
            // are dropped with it.
            if (match == CursorReportForm::Match::no || !listener_.expectsReply(report)) {
                heldLength_ = 0;
                return Read::key;
            }
            listener_.replied(report);
            in.remove_prefix(length);
        }
        std::memmove(held_.data(), in.data(), in.size());
        heldLength_ = in.size();
        if (bytes.empty()) {
            return heldLength_ > 0 ? Read::partialAnswer : Read::answersOnly;
        }
        // Without this a full buffer would take no more bytes and the loop would never end.
        if (heldLength_ == held_.size()) {
            // Begun and never ended within any answer's length.
            heldLength_ = 0;
            return Read::key;
        }
    }
}

}  // namespace console
