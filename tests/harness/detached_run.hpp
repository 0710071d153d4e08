#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "pty_session.hpp"

namespace e2e {

struct DetachedResult {
    ExitStatus status;
    std::string standardOutput;
    std::string standardError;
};

// Runs a program with no terminal at all: a session of its own without a
// controlling terminal, standard input an empty pipe, standard output and
// error pipes read to their end. Only argv and the environment of the
// options are used. Nothing when the program is still running at the
// timeout (it is killed then).
std::optional<DetachedResult> runWithoutTerminal(
    const SpawnOptions& options, std::chrono::milliseconds timeout = defaultTimeout);

}  // namespace e2e
