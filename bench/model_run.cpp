#include "model_run.hpp"

#include <stdexcept>
#include <utility>

#include "console/random_source.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "picker/lottery_program.hpp"

namespace bench {

namespace {

// Hands out the scripted answers, the input ending after the last, and notes
// how many operations came before each poll.
class MarkingKeyboard : public testing_support::ScriptedKeyboard {
public:
    MarkingKeyboard(const std::vector<console::KeyText>& polls, const LeastBytesObserver& observer,
                    std::vector<std::size_t>& marks)
        : ScriptedKeyboard({polls.begin(), polls.end()}, /*endsInput=*/true),
          observer_(observer),
          marks_(marks) {}

    console::KeyText pollKey() override {
        marks_.push_back(observer_.operations().size());
        return ScriptedKeyboard::pollKey();
    }

private:
    const LeastBytesObserver& observer_;
    std::vector<std::size_t>& marks_;
};

// The prompt is 64 characters: its rotation repeats every 64 ticks.
constexpr int promptLength = 64;

}  // namespace

ModelRun::ModelRun(const TerminalCosts& costs, const console::ClockReading& frozen,
                   const std::vector<console::KeyText>& polls) {
    console::TextScreen screen;
    LeastBytesObserver observer(costs);
    screen.setObserver(&observer);
    const testing_support::FixedClock clock(frozen);
    console::RandomSource random;
    MarkingKeyboard keyboard(polls, observer, pollMarks_);
    picker::LotteryProgram program(screen, keyboard, clock, random);
    try {
        program.run();
    } catch (const console::InputExhausted&) {
        // The script is over.
    }
    operations_ = observer.operations();
}

PaintCost ModelRun::between(std::size_t first, std::size_t last) const {
    if (first > last || last >= pollMarks_.size()) {
        throw std::out_of_range("no such polls in the model run");
    }
    PaintCost cost;
    for (std::size_t op = pollMarks_[first]; op < pollMarks_[last]; ++op) {
        cost += operations_[op];
    }
    return cost;
}

std::vector<console::KeyText> pollsAnsweringYesAfter(int cycle, int ticksBefore,
                                                     std::size_t& yPoll) {
    std::vector<console::KeyText> polls;
    // Each earlier cycle: one tick, then the tick of the poll that takes "y".
    for (int earlier = 1; earlier < cycle; ++earlier) {
        polls.emplace_back();
        polls.emplace_back("y");
    }
    const int ticksSoFar = 2 * (cycle - 1);
    // At least one tick in this cycle, the first, which paints onto a blank
    // row and so costs more than the others.
    const int waiting =
        ((ticksBefore - ticksSoFar - 1) % promptLength + promptLength) % promptLength + 1;
    for (int tick = 0; tick < waiting; ++tick) {
        polls.emplace_back();
    }
    yPoll = polls.size();
    polls.emplace_back("y");
    polls.emplace_back();  // the first tick of the next cycle
    return polls;
}

}  // namespace bench
