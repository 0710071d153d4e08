#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "keys/terminal_reply.hpp"

namespace console {

class Terminfo;

// The form of a terminal's answer to the question where its cursor is, as
// its entry gives it (u6): fixed text around two decimal numbers.
class CursorReportForm {
public:
    // No form: nothing is taken as an answer.
    CursorReportForm() = default;
    // The form of `pattern` (a u6 string); no form where the answer would
    // not be an escape sequence with two decimal numbers and an end.
    static CursorReportForm of(const std::string& pattern);

    bool empty() const { return prefix_.empty(); }

    enum class Match { no, partial, whole };
    // How the bytes at the front of `in` stand to an answer; for a whole
    // one, `length` is its length and `report` (where given) the cell it
    // names.
    Match match(std::string_view in, std::size_t& length, CursorReport* report = nullptr) const;

private:
    std::string prefix_;
    std::string middle_;
    std::string suffix_;
    bool columnFirst_ = false;
    bool countsFromOne_ = false;
};

// How to ask the terminal where its cursor is (u7, as the output routine
// sends it) and the form of the answer (u6), where the entry has both and
// the answer is an escape sequence that can be told from keys; both empty
// otherwise.
struct CursorQuestion {
    std::string bytes;
    CursorReportForm answer;
    bool empty() const { return bytes.empty(); }
};
CursorQuestion cursorQuestionFor(const Terminfo& entry);

}  // namespace console
