#pragma once

#include <string>

#include "console/clock.hpp"
#include "pty_session.hpp"

namespace e2e {

// The moment the frozen clock shows: the program reads it as local time, and
// the tests run it in UTC.
inline constexpr const char* frozenMoment = "2026-12-31 23:59:58";
inline const console::ClockReading frozenReading{2026, 12, 31, 23, 59, 58, 0};

// The program built with these tests.
std::string builtProgram();

// lotto639 on an 80x25 xterm-256color in a UTF-8 locale, with nothing in the
// environment that could change the terminal's size or the clock.
SpawnOptions lottoOptions();

// Whether libfaketime was found when the tests were built.
bool clockCanBeFrozen();
// Runs the program with its wall clock frozen at frozenMoment; its monotonic
// clock, which times the marquee and the escape delay, keeps running.
SpawnOptions& freezeClock(SpawnOptions& options);

}  // namespace e2e
