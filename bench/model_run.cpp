#include "model_run.hpp"

#include "console/random_source.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "floor_pricer.hpp"
#include "picker/lottery_program.hpp"

namespace bench {

namespace {

// Hands out the scripted answers and keeps the screen at every wait.
class WatchingKeyboard : public testing_support::ScriptedKeyboard {
public:
    WatchingKeyboard(const std::vector<console::KeyText>& polls, const console::TextScreen& screen,
                     std::vector<FloorScreen>& waits)
        : ScriptedKeyboard({polls.begin(), polls.end()}, /*endsInput=*/true),
          screen_(screen),
          waits_(waits) {}

    void awaitInput(std::chrono::milliseconds limit) override {
        waits_.push_back(floorScreenOf(screen_));
        ScriptedKeyboard::awaitInput(limit);
    }

private:
    const console::TextScreen& screen_;
    std::vector<FloorScreen>& waits_;
};

// The prompt is 64 characters: its rotation repeats every 64 ticks.
constexpr int promptLength = 64;

}  // namespace

ModelRun::ModelRun(const console::ClockReading& frozen,
                   const std::vector<console::KeyText>& polls) {
    console::TextScreen screen;
    const testing_support::FixedClock clock(frozen);
    console::RandomSource random;
    WatchingKeyboard keyboard(polls, screen, waits_);
    picker::LotteryProgram program(screen, keyboard, clock, random);
    try {
        program.run();
        end_ = endScreenOf(screen);
        ended_ = true;
    } catch (const console::InputExhausted&) {
        // The script is over.
    }
}

std::vector<long> ModelRun::floors(FloorPath& path) const {
    FloorPricer pricer(path);
    std::vector<long> spans;
    spans.reserve(waits_.size() + 1);
    for (const FloorScreen& screen : waits_) {
        spans.push_back(pricer.price(screen));
    }
    if (ended_) {
        spans.push_back(pricer.price(end_));
    }
    return spans;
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
