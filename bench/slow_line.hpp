#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "pty_session.hpp"
#include "terminal_screen.hpp"

namespace bench {

// A program in a pseudo-terminal whose output is taken at a fixed rate, as
// a serial line of that speed would carry it, into a terminal emulator.
// What the program writes beyond that waits in the pty.
class SlowLine {
public:
    SlowLine(const e2e::SpawnOptions& options, int bytesPerSecond);
    ~SlowLine();
    SlowLine(const SlowLine&) = delete;
    SlowLine& operator=(const SlowLine&) = delete;

    // Takes output at the line's rate until the condition holds or the time
    // is up; whether it held. The condition is looked at after every read.
    bool runUntil(const std::function<bool(const e2e::TerminalScreen&)>& holds,
                  std::chrono::milliseconds limit);

    void send(std::string_view bytes);
    // Bytes the program has written that the line has not taken yet.
    long backlog() const;
    const e2e::TerminalScreen& screen() const { return screen_; }

private:
    e2e::TerminalScreen screen_;
    int bytesPerSecond_;
    int master_ = -1;
    pid_t pid_ = -1;
    double allowance_ = 0.0;
    long taken_ = 0;     // bytes the line has carried
    std::string unfed_;  // carried, but not a whole character yet
};

}  // namespace bench
