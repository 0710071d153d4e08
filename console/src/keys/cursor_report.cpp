#include "keys/cursor_report.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "keys/key_codes.hpp"
#include "terminfo/terminfo.hpp"

namespace console {

namespace {

// Numbers no answer about an 80x25 screen comes near, so that they can be
// found in an answer made for them. The row goes in first.
constexpr int sampleRow = 1110;
constexpr int sampleColumn = 2221;

// Where `number` or one more (the %i form counts from 1) stands in `text`.
std::size_t placeOf(const std::string& text, int number) {
    const std::size_t at = text.find(std::to_string(number));
    return at != std::string::npos ? at : text.find(std::to_string(number + 1));
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool hasDigit(const std::string& text) {
    return std::any_of(text.begin(), text.end(), isDigit);
}

// How `in` stands to `fixed` at its front; consumes it when whole.
CursorReportForm::Match takeFixed(std::string_view& in, const std::string& fixed) {
    const std::size_t common = std::min(in.size(), fixed.size());
    if (in.substr(0, common) != std::string_view(fixed).substr(0, common)) {
        return CursorReportForm::Match::no;
    }
    if (common < fixed.size()) {
        return CursorReportForm::Match::partial;
    }
    in.remove_prefix(common);
    return CursorReportForm::Match::whole;
}

// One to four digits at the front of `in`; consumes them when whole.
CursorReportForm::Match takeNumber(std::string_view& in, int& number) {
    constexpr std::size_t mostDigits = 4;
    std::size_t digits = 0;
    while (digits < in.size() && digits <= mostDigits && isDigit(in[digits])) {
        ++digits;
    }
    if (digits > mostDigits) {
        return CursorReportForm::Match::no;
    }
    if (digits == in.size()) {
        return CursorReportForm::Match::partial;  // more digits may come
    }
    if (digits == 0) {
        return CursorReportForm::Match::no;
    }
    number = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        number = number * 10 + (in[i] - '0');
    }
    in.remove_prefix(digits);
    return CursorReportForm::Match::whole;
}

}  // namespace

CursorReportForm CursorReportForm::of(const std::string& pattern) {
    const std::string sample = Terminfo::expandPattern(pattern, sampleRow, sampleColumn);
    std::size_t first = placeOf(sample, sampleRow);
    std::size_t second = placeOf(sample, sampleColumn);
    if (first == std::string::npos || second == std::string::npos) {
        return {};
    }
    CursorReportForm form;
    // A pattern that names its parameters says which number is the row; one
    // that does not answers as the terminal does, the row first (the
    // library hands such a pattern its parameters in the other order).
    form.columnFirst_ = pattern.find("%p") != std::string::npos && second < first;
    if (second < first) {
        std::swap(first, second);
    }
    // The %i form answers with cells counted from 1, the plain one from 0.
    form.countsFromOne_ = sample.find(std::to_string(sampleRow)) == std::string::npos;
    constexpr std::size_t width = 4;
    if (second < first + width) {
        return {};
    }
    form.prefix_ = sample.substr(0, first);
    form.middle_ = sample.substr(first + width, second - first - width);
    form.suffix_ = sample.substr(second + width);
    const bool sound = !form.prefix_.empty() && form.prefix_[0] == keys::escape &&
                       !form.middle_.empty() && !form.suffix_.empty() && !hasDigit(form.middle_) &&
                       !isDigit(form.prefix_.back()) && !isDigit(form.suffix_.front()) &&
                       form.suffix_.find("$<") == std::string::npos;
    return sound ? form : CursorReportForm{};
}

CursorReportForm::Match CursorReportForm::match(std::string_view in, std::size_t& length,
                                                CursorReport* report) const {
    if (empty()) {
        return Match::no;
    }
    const std::size_t size = in.size();
    std::array<int, 2> numbers{};
    std::size_t numbersTaken = 0;
    for (const auto step : {0, 1, 2, 1, 3}) {
        Match part = Match::no;
        switch (step) {
        case 0:
            part = takeFixed(in, prefix_);
            break;
        case 1:
            part = takeNumber(in, numbers.at(numbersTaken++));
            break;
        case 2:
            part = takeFixed(in, middle_);
            break;
        default:
            part = takeFixed(in, suffix_);
            break;
        }
        if (part != Match::whole) {
            return part;
        }
    }
    length = size - in.size();
    if (report != nullptr) {
        const int from = countsFromOne_ ? 0 : 1;
        report->row = numbers[columnFirst_ ? 1 : 0] + from;
        report->column = numbers[columnFirst_ ? 0 : 1] + from;
    }
    return Match::whole;
}

CursorQuestion cursorQuestionFor(const Terminfo& entry) {
    const std::string query = entry.string("u7");
    if (query.empty() || !entry.expandsSafely("u6")) {
        return {};
    }
    CursorQuestion question;
    question.answer = CursorReportForm::of(entry.string("u6"));
    if (!question.answer.empty()) {
        question.bytes = entry.output(query);
    }
    return question;
}

}  // namespace console
