#include "report_table.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace bench {

namespace {

const std::array<std::string, 4> headings{"figure", "measured", "least/target", "verdict"};

std::array<const std::string*, 4> fieldsOf(const ReportRow& row) {
    return {&row.figure, &row.measured, &row.target, &row.verdict};
}

}  // namespace

void printTable(std::ostream& out, const std::vector<ReportRow>& rows) {
    std::array<std::size_t, 4> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = headings[i].size();
    }
    for (const ReportRow& row : rows) {
        const auto fields = fieldsOf(row);
        for (std::size_t i = 0; i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], fields[i]->size());
        }
    }
    const auto line = [&](const std::array<const std::string*, 4>& fields) {
        out << "|";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out << " " << *fields[i] << std::string(widths[i] - fields[i]->size(), ' ') << " |";
        }
        out << "\n";
    };
    line({&headings[0], &headings[1], &headings[2], &headings[3]});
    out << "|";
    for (const std::size_t width : widths) {
        out << std::string(width + 2, '-') << "|";
    }
    out << "\n";
    for (const ReportRow& row : rows) {
        line(fieldsOf(row));
    }
}

std::string verdictOf(bool met) {
    return met ? "ok" : "MISS";
}

std::string formatted(const char* format, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

}  // namespace bench
