#pragma once

#include <cstddef>
#include <vector>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "floor_path.hpp"
#include "floor_screen.hpp"

namespace bench {

// The program's own cycle run in-process, from its start, with the clock
// standing still and the answer of every key poll given in advance. The
// screen is kept as it stands at every wait (the program waits before each
// poll), which is what the terminal must show then, and at the end.
class ModelRun {
public:
    // polls: what each poll returns in turn ("" for no key). After the last
    // one the input ends, unless the run has ended first (a last answer
    // other than "y").
    ModelRun(const console::ClockReading& frozen, const std::vector<console::KeyText>& polls);

    // The screen at wait number `wait` (wait k comes just before poll k).
    const FloorScreen& atWait(std::size_t wait) const { return waits_.at(wait); }
    std::size_t waits() const { return waits_.size(); }
    // The screen the run ended on, as the terminal shows it then; only when
    // the run ended by an answer.
    const FloorScreen& atEnd() const { return end_; }
    bool ended() const { return ended_; }

    // The floor of every span on the terminal of `path` (which keeps what
    // other runs may use again), in order: element k is the
    // span that ends at wait k (element 0, the first screen), and one more
    // for the end when the run ended.
    std::vector<long> floors(FloorPath& path) const;

private:
    std::vector<FloorScreen> waits_;
    FloorScreen end_{};
    bool ended_ = false;
};

// Polls for a run that answers "y" once in each of cycles 1..cycle-1, then
// in cycle `cycle` answers "y" at the poll that follows tick number
// `ticksBefore` (mod 64), and makes the first tick of the next cycle. The
// index of that "y" poll is stored in yPoll.
std::vector<console::KeyText> pollsAnsweringYesAfter(int cycle, int ticksBefore,
                                                     std::size_t& yPoll);

}  // namespace bench
