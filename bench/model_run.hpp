#pragma once

#include <cstddef>
#include <vector>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "least_bytes.hpp"
#include "terminal_costs.hpp"

namespace bench {

// The program's own cycle run in-process, from its start, with the clock
// standing still and the answer of every key poll given in advance; the
// least bytes of every screen operation are kept, so that any stretch of
// the run between two polls can be priced.
class ModelRun {
public:
    // polls: what each poll returns in turn ("" for no key); the run ends at
    // the poll after the last one.
    ModelRun(const TerminalCosts& costs, const console::ClockReading& frozen,
             const std::vector<console::KeyText>& polls);

    // The least bytes of the operations from poll `first` (just after it
    // returned) to poll `last` (0-based poll numbers; the poll after the
    // script is number polls.size()).
    PaintCost between(std::size_t first, std::size_t last) const;

    std::size_t pollsMade() const { return pollMarks_.size(); }

private:
    std::vector<PaintCost> operations_;
    // Operations made before each poll.
    std::vector<std::size_t> pollMarks_;
};

// Polls for a run that answers "y" once in each of cycles 1..cycle-1, then
// in cycle `cycle` answers "y" at the poll that follows tick number
// `ticksBefore` (mod 64), and makes the first tick of the next cycle. The
// index of that "y" poll is stored in yPoll.
std::vector<console::KeyText> pollsAnsweringYesAfter(int cycle, int ticksBefore,
                                                     std::size_t& yPoll);

}  // namespace bench
