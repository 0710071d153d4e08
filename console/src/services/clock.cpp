/*
 * Reads the local time into a ClockReading and turns such a reading into a number of seconds, a
 * date or a time of day. The conversions use only the reading they are given, so results made from
 * one reading belong to the same moment.
 */
#include "console/clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace console {

float secondsSinceMidnight(const ClockReading& reading) {
    // Summed in whole hundredths so that no rounding builds up: 01:02:03.45 is 372345, then
    // 3723.45.
    const long hundredths =
        ((static_cast<long>(reading.hour) * 60 + reading.minute) * 60 + reading.second) * 100 +
        reading.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

std::string dateText(const ClockReading& reading) {
    char text[16];
    // The remainders keep the fields to their widths, so the text fits.
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", reading.month % 100, reading.day % 100,
                  reading.year % 10000);
    return text;
}

std::string timeText(const ClockReading& reading) {
    int hour = reading.hour;
    int minute = reading.minute;
    int second = reading.second;
    // Rounds to the nearest second and carries: 09:59:59.50 becomes 10:00:00.
    if (reading.hundredths >= 50) {
        ++second;
        if (second == 60) {
            second = 0;
            ++minute;
            if (minute == 60) {
                minute = 0;
                ++hour;
            }
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute, second);
    return text;
}

ClockReading SystemClock::read() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    const auto since = now - system_clock::from_time_t(whole);
    long hundredths = duration_cast<milliseconds>(since).count() / 10;
    // to_time_t may round up, which would make the difference negative.
    if (hundredths < 0) {
        hundredths = 0;
    }
    std::tm local{};
    localtime_r(&whole, &local);
    ClockReading reading;
    // tm_year counts from 1900 and tm_mon from 0.
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    reading.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
    reading.hundredths = static_cast<int>(hundredths % 100);
    return reading;
}

}  // namespace console
