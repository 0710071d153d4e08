#pragma once

#include <chrono>
#include <string>

#include "pty_session.hpp"

namespace bench {

using SteadyClock = std::chrono::steady_clock;

// Throws std::runtime_error with the harness's message when a wait failed.
void require(const e2e::CheckResult& result, const std::string& what);

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to);

// The program at the given path on the harness's 80x25 xterm-256color.
e2e::SpawnOptions optionsFor(const std::string& program);

// How many ticks the prompt on row 23 has turned, counted modulo its
// length; -1 when row 23 shows no rotation of it.
int rotationShown(const e2e::TerminalScreen& screen);

}  // namespace bench
