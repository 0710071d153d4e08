#pragma once

#include <chrono>
#include <string>

#include "console/text_screen.hpp"
#include "pty_session.hpp"

namespace bench {

using SteadyClock = std::chrono::steady_clock;

// Throws std::runtime_error with the harness's message when a wait failed.
void require(const e2e::CheckResult& result, const std::string& what);

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to);

// The program at the given path on the harness's 80x25 pty, TERM naming
// the terminal type the emulator stands in for.
e2e::SpawnOptions optionsFor(const std::string& program,
                             const std::string& terminalType = "xterm-256color");

// The cycle painted as the model painted it, row 23 (the prompt's row) left
// out. A few cells are compared first (the frame's corner, whose colour
// differs from the cycle before, and the last cells a cycle paints), so that
// looking after every read costs little.
e2e::ScreenCondition paintedLike(const console::TextScreen& model);

// Lets the program wait at its prompt for the given time, reading what it
// paints meanwhile; returns the number of steps the prompt took.
int waitAtPrompt(e2e::PtySession& session, double seconds);

// The peak resident set (VmHWM, KiB) of a running process; -1 when it
// cannot be read.
long peakResidentKiB(pid_t pid);

// How many ticks the prompt on row 23 has turned, counted modulo its
// length; -1 when row 23 shows no rotation of it.
int rotationShown(const e2e::TerminalScreen& screen);

}  // namespace bench
