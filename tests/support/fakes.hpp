#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/clock.hpp"
#include "console/keyboard.hpp"

namespace testing_support {

// A clock that always shows the same moment.
class FixedClock : public console::Clock {
public:
    explicit FixedClock(console::ClockReading reading) : reading_(reading) {}
    console::ClockReading read() const override {
        ++reads_;
        return reading_;
    }
    void set(console::ClockReading reading) { reading_ = reading; }
    int reads() const { return reads_; }

private:
    console::ClockReading reading_;
    mutable int reads_ = 0;
};

// A clock that gives a list of readings in turn, then repeats the last one,
// or the whole list over and over.
class SequenceClock : public console::Clock {
public:
    enum class AtTheEnd { repeatLast, startAgain };

    explicit SequenceClock(std::vector<console::ClockReading> readings,
                           AtTheEnd atTheEnd = AtTheEnd::repeatLast)
        : readings_(std::move(readings)), atTheEnd_(atTheEnd) {}
    console::ClockReading read() const override {
        const std::size_t count = readings_.size();
        const std::size_t index =
            atTheEnd_ == AtTheEnd::startAgain ? next_ % count : std::min(next_, count - 1);
        ++next_;
        return readings_[index];
    }

private:
    std::vector<console::ClockReading> readings_;
    AtTheEnd atTheEnd_;
    mutable std::size_t next_ = 0;
};

// The keys of a whole run: the given ones, then "n", which ends it.
inline std::deque<console::KeyText> endedByN(std::deque<console::KeyText> keys) {
    keys.emplace_back("n");
    return keys;
}

// Key texts handed out one per poll; "" entries are polls with nothing
// waiting. When the script runs out every poll is empty, unless it is told to
// end the input like a redirected file.
class ScriptedKeyboard : public console::Keyboard {
public:
    explicit ScriptedKeyboard(std::deque<console::KeyText> keys, bool endsInput = false)
        : keys_(std::move(keys)), endsInput_(endsInput) {}

    console::KeyText pollKey() override {
        ++polls_;
        if (keys_.empty()) {
            if (endsInput_) {
                throw console::InputExhausted();
            }
            return {};
        }
        console::KeyText key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void awaitInput(std::chrono::milliseconds) override { ++waits_; }

    int polls() const { return polls_; }
    int waits() const { return waits_; }

private:
    std::deque<console::KeyText> keys_;
    bool endsInput_;
    int polls_ = 0;
    int waits_ = 0;
};

inline console::ClockReading readingAt(int year, int month, int day, int hour, int minute,
                                       int second, int hundredths = 0) {
    return console::ClockReading{year, month, day, hour, minute, second, hundredths};
}

}  // namespace testing_support
