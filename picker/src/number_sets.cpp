/*
 * Fills numbers_ with sets of six different numbers, each set in ascending order. Sorting comes
 * before the duplicate check, which compares neighbours only. A set with a duplicate is drawn
 * again as a whole.
 */
#include <cmath>

#include "picker/lottery_program.hpp"

namespace picker {

namespace {

using WorkingSet = std::array<std::int16_t, 6>;

// Bubble sort with a shrinking limit: each pass ends where its last swap was.
void sortAscending(WorkingSet& set) {
    std::size_t limit = set.size();
    std::size_t last = 0;
    do {
        last = 0;
        for (std::size_t i = 1; i < limit; ++i) {
            if (set[i - 1] > set[i]) {
                std::swap(set[i - 1], set[i]);
                last = i;
            }
        }
        // Everything from the last swap on is in place: 3 1 2 4 5 6 last swaps at 2, so the next
        // pass compares only 1 and 2.
        limit = last;
    } while (last != 0);
}

bool hasDuplicate(const WorkingSet& sorted) {
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i - 1] == sorted[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

void LotteryProgram::drawNumberSets() {
    for (std::size_t start = 0; start < numbers_.size(); start += 6) {
        const int offset = static_cast<int>(start) + 1;
        WorkingSet set{};
        do {
            const double seconds = std::floor(static_cast<double>(clock_.secondsSinceMidnight()));
            // The offsets 1, 7, 13 and so on give sets drawn in the same second different seeds.
            random_.reseed(seconds + offset);
            for (auto& value : set) {
                value = static_cast<std::int16_t>(random_.nextBelow(39) + 1);
            }
            sortAscending(set);
        } while (hasDuplicate(set));
        std::copy(set.begin(), set.end(), numbers_.begin() + static_cast<std::ptrdiff_t>(start));
    }
}

}  // namespace picker
