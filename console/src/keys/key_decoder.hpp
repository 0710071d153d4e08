#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.hpp"
#include "keys/cursor_report.hpp"
#include "keys/key_table.hpp"
#include "keys/terminal_reply.hpp"

namespace console {

// Turns the bytes a terminal sends into key texts, one key press at a time.
// Bytes may arrive split at any point; a sequence that is still incomplete is
// held until more bytes come or the input has gone idle.
class KeyDecoder {
public:
    // utf8: characters beyond ASCII arrive UTF-8 encoded; otherwise each
    // such byte is a character of its own.
    explicit KeyDecoder(const std::vector<KeyBinding>& bindings, bool utf8 = true);

    void feed(std::string_view bytes);

    // Takes the next key press from the bytes fed so far. Returns nothing
    // while no complete key press waits; a waiting start of a longer sequence
    // counts as complete only once inputIdle is true (a lone Escape). The key
    // text is empty for a key press that yields no text.
    std::optional<KeyText> next(bool inputIdle);

    // Bytes held that have not yet been taken as key presses.
    std::size_t buffered() const;
    // Whether what the last call to next held back is the start of an
    // awaited answer (no key yet, however long the input stays idle).
    bool holdsReply() const { return holdsReply_; }

    // The terminal's answers to the question where its cursor is come in
    // `form`: they are taken out wherever they arrive between key presses
    // and handed to `listener` once whole, never given as keys. Only what
    // the listener expects is an answer; the start of one is held while it
    // awaits one. The listener outlives the decoder.
    void listenForReplies(CursorReportForm form, ReplyListener& listener) {
        reportForm_ = std::move(form);
        listener_ = &listener;
    }

private:
    enum class ReplyAt { none, partial, whole };
    // How the bytes held from `from` on stand to an awaited answer.
    ReplyAt replyAt(std::size_t from, std::size_t& length, CursorReport& report);
    bool takeReplies();
    // Nothing to give while bytes are held for an answer; notes where the
    // input stood idle among them.
    std::optional<KeyText> held(bool inputIdle);
    // Drops `length` bytes from the front.
    void take(std::size_t length);

    KeyTable table_;  // the bindings and their modified forms
    bool utf8_;
    std::string pending_;
    CursorReportForm reportForm_;
    ReplyListener* listener_ = nullptr;
    bool holdsReply_ = false;
    // Where the input stood idle among the bytes held for an answer, as
    // lengths from the front: should they make no answer after all, they
    // are read as they would have been then. An answer is short, so a few
    // places are enough.
    std::array<std::size_t, 16> idleEnd_{};
    std::size_t idleEnds_ = 0;
};

}  // namespace console
