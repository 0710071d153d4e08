#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.hpp"
#include "keys/cursor_report.hpp"
#include "keys/key_table.hpp"

namespace console {

// Turns the bytes a terminal sends into key texts, one key press at a time.
// Bytes may arrive split at any point; a sequence that is still incomplete is
// held until more bytes come or the input has gone idle.
class KeyDecoder {
public:
    // utf8: characters beyond ASCII arrive UTF-8 encoded; otherwise such
    // bytes are discarded.
    explicit KeyDecoder(const std::vector<KeyBinding>& bindings, bool utf8 = true);

    void feed(std::string_view bytes);

    // Takes the next key press from the bytes fed so far. Returns nothing
    // while no complete key press waits; a waiting start of a longer sequence
    // counts as complete only once inputIdle is true (a lone Escape). The key
    // text is empty for a key press that yields no text.
    std::optional<KeyText> next(bool inputIdle);

    // Bytes held that have not yet been taken as key presses.
    std::size_t buffered() const;

    // The terminal's answers to the question where its cursor is come in
    // `form`: they are taken out wherever they arrive between key presses
    // and counted, never given as keys. An answer that could also be a key
    // (ESC [ 1 ; 2 R is Shift+F3 on some terminals) is the answer only
    // while a question is open; an answer closes it.
    void recognizeCursorReports(CursorReportForm form) { reportForm_ = std::move(form); }
    void setQuestionOpen(bool open) { questionOpen_ = open; }
    // The answers taken since the last call.
    int takeCursorReports() { return std::exchange(reports_, 0); }

private:
    bool takeCursorReport(bool inputIdle);

    KeyTable table_;  // the bindings and their modified forms
    bool utf8_;
    std::string pending_;
    CursorReportForm reportForm_;
    bool questionOpen_ = false;
    int reports_ = 0;
};

}  // namespace console
