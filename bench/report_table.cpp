/*
 * Lays out tables as lines of text between vertical bars and turns single values into cell text.
 * printTable measures the headings and all rows before it writes anything, because the first line
 * already needs the final widths.
 */
#include "report_table.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace bench {

void printTable(std::ostream& out, const TableRow& headings, const std::vector<TableRow>& rows) {
    std::vector<std::size_t> widths(headings.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = headings[i].size();
    }
    for (const TableRow& row : rows) {
        // The headings fix the number of columns: cells beyond them are left out, and a short row
        // is filled up with blanks.
        for (std::size_t i = 0; i < widths.size() && i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    const auto line = [&](const TableRow& fields) {
        out << "|";
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string field = i < fields.size() ? fields[i] : std::string{};
            out << " " << field << std::string(widths[i] - field.size(), ' ') << " |";
        }
        out << "\n";
    };
    line(headings);
    out << "|";
    for (const std::size_t width : widths) {
        // Two more dashes cover the space on either side of a cell, so a width of 5 gives 7.
        out << std::string(width + 2, '-') << "|";
    }
    out << "\n";
    for (const TableRow& row : rows) {
        line(row);
    }
}

std::string verdictOf(bool met) {
    return met ? "ok" : "MISS";
}

std::string formatted(const char* format, double value) {
    std::array<char, 64> text{};
    // Text longer than 63 characters is cut to leave room for the terminator.
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

}  // namespace bench
