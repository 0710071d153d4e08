#pragma once

#include <string>

namespace console {

// One reading of the local clock.
struct ClockReading {
    int year = 1900;
    int month = 1;       // 1..12
    int day = 1;         // 1..31
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..59
    int hundredths = 0;  // 0..99
};

float secondsSinceMidnight(const ClockReading& reading);
// MM-DD-YYYY
std::string dateText(const ClockReading& reading);
// HH:MM:SS, rounded to the nearest second (so 23:59:59.50 reads 24:00:00).
std::string timeText(const ClockReading& reading);

// Every call reads the clock afresh.
class Clock {
public:
    virtual ~Clock() = default;
    virtual ClockReading read() const = 0;

    float secondsSinceMidnight() const { return console::secondsSinceMidnight(read()); }
    std::string dateText() const { return console::dateText(read()); }
    std::string timeText() const { return console::timeText(read()); }
};

// The local time of this machine.
class SystemClock : public Clock {
public:
    ClockReading read() const override;
};

}  // namespace console
