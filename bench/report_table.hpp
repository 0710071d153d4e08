#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bench {

// One line of a table: a cell per column.
using TableRow = std::vector<std::string>;

// A heading line, then one line per row, columns padded to line up.
void printTable(std::ostream& out, const TableRow& headings, const std::vector<TableRow>& rows);

std::string verdictOf(bool met);
// printf-style formatting of one value.
std::string formatted(const char* format, double value);

}  // namespace bench
