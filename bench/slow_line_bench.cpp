// The program on a slow line: how often its prompt moves, how much waits
// in the line after a while, and how long an answer takes to show.
#include <chrono>
#include <string>

#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "measurements.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"
#include "slow_line.hpp"

namespace bench {

SlowLineFigures measureSlowLine(const std::string& program, const std::string& terminalType,
                                int bytesPerSecond, double seconds) {
    SlowLineFigures figures;
    figures.bytesPerSecond = bytesPerSecond;
    e2e::SpawnOptions options = optionsFor(program, terminalType);
    SlowLine line(e2e::freezeClock(options), bytesPerSecond);

    // The marquee's pace counts from the first prompt shown: before it, the
    // line is busy with the first screen, and no turn can show.
    const auto started = SteadyClock::now();
    if (!line.runUntil([](const e2e::TerminalScreen& screen) { return rotationShown(screen) >= 0; },
                       std::chrono::seconds(60))) {
        return figures;
    }
    figures.firstPromptSeconds = millisecondsBetween(started, SteadyClock::now()) / 1000.0;

    // Every rotation of the prompt the line shows whole in the window.
    int shown = -1;
    int steps = 0;
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(seconds));
    line.runUntil(
        [&](const e2e::TerminalScreen& screen) {
            const int now = rotationShown(screen);
            if (now >= 0 && now != shown) {
                ++steps;
                shown = now;
            }
            return false;
        },
        window);
    figures.stepsPerSecond = steps / seconds;
    figures.backlogBytes = line.backlog();

    e2e::LottoModel model(e2e::frozenReading);
    model.nextCycle();
    const auto painted = paintedLike(model.nextCycle());
    const auto sent = SteadyClock::now();
    line.send("y");
    if (line.runUntil([&](const e2e::TerminalScreen& screen) { return painted(screen).ok(); },
                      std::chrono::seconds(90))) {
        figures.yesMilliseconds = millisecondsBetween(sent, SteadyClock::now());
    }
    return figures;
}

}  // namespace bench
