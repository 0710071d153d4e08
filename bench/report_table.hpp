#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct ReportRow {
    std::string figure;
    std::string measured;
    std::string target;   // the least that could do, and/or the target; "-" for none
    std::string verdict;  // "ok", "MISS", "-" (no target) or "n/a" (not measured)
};

// One row per figure, columns padded to line up.
void printTable(std::ostream& out, const std::vector<ReportRow>& rows);

std::string verdictOf(bool met);
// printf-style formatting of one value.
std::string formatted(const char* format, double value);

}  // namespace bench
