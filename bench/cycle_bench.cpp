// Bytes per cycle and per marquee step, and the time from "y" to the next
// cycle on the screen: the program runs with its clock frozen, and the same
// run is made in-process to know what each span had to show.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cp437.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "measurements.hpp"
#include "model_run.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"

namespace bench {

namespace {

constexpr int promptLength = 64;

bool sameCell(const e2e::TerminalCell& shown, const console::Cell& wanted) {
    return shown.glyph == console::cp437ToUnicode(wanted.glyph) &&
           shown.foreground == wanted.foreground && shown.background == wanted.background;
}

// The cycle painted as the model painted it, row 23 (the prompt's row) left
// out. Comparing all cells after every read would slow the reading down, so
// a few cells go first: the frame's corner, whose colour differs from the
// cycle before, and the last cells the cycle paints.
e2e::ScreenCondition paintedLike(const console::TextScreen& model) {
    struct Landmark {
        int row;
        int column;
        console::Cell cell;
    };
    std::vector<Landmark> landmarks;
    for (const auto& [row, column] :
         std::array<std::pair<int, int>, 3>{{{7, 21}, {17, 54}, {17, 56}}}) {
        landmarks.push_back({row, column, model.cell(row, column)});
    }
    auto whole = e2e::matchesModel(model, [](int row, int) { return row == e2e::promptRow; });
    return [landmarks, whole](const e2e::TerminalScreen& screen) -> e2e::CheckResult {
        for (const auto& mark : landmarks) {
            if (!sameCell(screen.cell(mark.row, mark.column), mark.cell)) {
                return e2e::CheckResult::failure()
                       << "cell " << mark.row << "," << mark.column << " not painted yet";
            }
        }
        return whole(screen);
    };
}

// The least bytes of each marquee step once the prompt is up, by the
// rotation it turns to.
std::array<long, promptLength> leastPerStep(const TerminalCosts& costs) {
    const int ticks = promptLength + 2;
    ModelRun run(costs, e2e::frozenReading, std::vector<console::KeyText>(ticks));
    std::array<long, promptLength> least{};
    // Tick 1 paints onto a blank row; ticks 2..65 turn a shown prompt.
    for (int tick = 2; tick <= promptLength + 1; ++tick) {
        least[static_cast<std::size_t>(tick % promptLength)] =
            run.between(static_cast<std::size_t>(tick - 1), static_cast<std::size_t>(tick)).total();
    }
    return least;
}

// The least bytes from the "y" in cycle `cycle`, given with the prompt
// turned `rotation` ticks, to the first step of the next cycle's prompt.
long leastPerCycle(const TerminalCosts& costs, int cycle, int rotation) {
    std::size_t yPoll = 0;
    const auto polls = pollsAnsweringYesAfter(cycle, rotation, yPoll);
    const ModelRun run(costs, e2e::frozenReading, polls);
    return run.between(yPoll, yPoll + 2).total();
}

int stepsBetween(int fromRotation, int toRotation) {
    return ((toRotation - fromRotation) % promptLength + promptLength) % promptLength;
}

}  // namespace

CycleFigures measureCycles(const BenchSetup& setup, const TerminalCosts& costs, int steps,
                           int answers) {
    CycleFigures figures;
    e2e::SpawnOptions options = optionsFor(setup.program);
    e2e::PtySession session(e2e::freezeClock(options));
    e2e::LottoModel model(e2e::frozenReading);
    require(session.waitFor(e2e::cycleShown(model.nextCycle())), "cycle 1");

    // Marquee steps: the bytes between two prompts one step apart.
    const auto stepLeast = leastPerStep(costs);
    for (int step = 0; step < steps; ++step) {
        const std::string shown = e2e::promptShown(session.screen());
        const int from = rotationShown(session.screen());
        const std::size_t before = session.output().size();
        require(session.waitFor(e2e::allOf({e2e::promptDiffersFrom(shown), e2e::promptTurning()})),
                "a marquee step");
        const int to = rotationShown(session.screen());
        if (stepsBetween(from, to) == 1) {
            figures.stepBytes.push_back(static_cast<double>(session.output().size() - before));
            figures.stepLeast.push_back(
                static_cast<double>(stepLeast[static_cast<std::size_t>(to)]));
        }
    }

    // Cycles: "y", the next cycle painted, its first prompt.
    for (int cycle = 1; cycle <= answers; ++cycle) {
        const int rotation = rotationShown(session.screen());
        const std::size_t before = session.output().size();
        const console::TextScreen& next = model.nextCycle();
        const auto painted = paintedLike(next);
        const auto prompted = e2e::cycleShown(next);

        const auto sent = SteadyClock::now();
        session.send("y");
        require(session.waitFor(painted), "cycle " + std::to_string(cycle + 1) + " painted");
        figures.paintMilliseconds.push_back(millisecondsBetween(sent, SteadyClock::now()));

        require(session.waitFor(prompted), "cycle " + std::to_string(cycle + 1) + " prompt");
        // Two steps: the one the "y" arrived in and the new cycle's first. A
        // step taken between the last look and the "y" would be counted too.
        if (stepsBetween(rotation, rotationShown(session.screen())) == 2) {
            figures.cycleBytes.push_back(static_cast<double>(session.output().size() - before));
            figures.cycleLeast.push_back(
                static_cast<double>(leastPerCycle(costs, cycle, rotation)));
        }
    }
    session.send("n");
    session.waitForExit();
    return figures;
}

}  // namespace bench
