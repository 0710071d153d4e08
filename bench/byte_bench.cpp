// Bytes of the first screen, of every marquee step, of a cycle and of the
// end, the time from "y" to the next cycle, and the peak memory: the program
// runs with its clock frozen, and the same run is made in-process to know
// what each span had to show and what its floor is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "measurements.hpp"
#include "model/cp437.hpp"
#include "model_run.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"

namespace bench {

namespace {

constexpr int promptLength = 64;

int stepsBetween(int fromRotation, int toRotation) {
    return ((toRotation - fromRotation) % promptLength + promptLength) % promptLength;
}

// The floor of each marquee step once the prompt is up, by the rotation it
// turns to, and of the first screen.
struct StepFloors {
    long firstScreen = 0;
    std::array<long, promptLength> step{};
};

StepFloors stepFloors(FloorPath& path) {
    const int ticks = promptLength + 2;
    const ModelRun run(e2e::frozenReading, std::vector<console::KeyText>(ticks));
    const std::vector<long> spans = run.floors(path);
    StepFloors floors;
    floors.firstScreen = spans.at(0);
    // Wait k shows k ticks; tick 1 paints onto a blank row, ticks 2..65 turn
    // a shown prompt.
    for (int tick = 2; tick <= promptLength + 1; ++tick) {
        floors.step[static_cast<std::size_t>(tick % promptLength)] =
            spans.at(static_cast<std::size_t>(tick));
    }
    return floors;
}

// The floor from the "y" in cycle `cycle`, given with the prompt turned
// `rotation` ticks, to the first step of the next cycle's prompt.
long cycleFloor(FloorPath& path, int cycle, int rotation) {
    std::size_t yPoll = 0;
    const auto polls = pollsAnsweringYesAfter(cycle, rotation, yPoll);
    const std::vector<long> spans = ModelRun(e2e::frozenReading, polls).floors(path);
    return spans.at(yPoll + 1) + spans.at(yPoll + 2);
}

// The floor from an "n" in cycle `cycle` with the prompt turned `rotation`
// ticks to the end of the run.
long endingFloor(FloorPath& path, int cycle, int rotation) {
    std::size_t yPoll = 0;
    auto polls = pollsAnsweringYesAfter(cycle, rotation, yPoll);
    polls.resize(yPoll);
    polls.emplace_back("n");
    const ModelRun run(e2e::frozenReading, polls);
    return run.floors(path).back();
}

}  // namespace

ByteFigures measureBytes(const std::string& program, FloorPath& path, int steps, int answers) {
    ByteFigures figures;
    // Worked out before the run and after it, never while the program waits
    // to be read.
    const StepFloors floors = stepFloors(path);
    std::vector<std::pair<int, int>> cyclesSeen;  // cycle, rotation
    e2e::SpawnOptions options = optionsFor(program, path.caps().name);
    e2e::PtySession session(e2e::freezeClock(options));
    e2e::LottoModel model(e2e::frozenReading);

    // The first screen: everything up to the first cycle painted, while its
    // prompt row is still empty.
    require(session.waitFor(paintedLike(model.nextCycle())), "cycle 1 painted");
    if (e2e::promptShown(session.screen()).find_first_not_of(' ') == std::string::npos) {
        figures.firstScreenBytes = static_cast<double>(session.output().size());
        figures.firstScreenFloor = static_cast<double>(floors.firstScreen);
    }
    require(session.waitFor(e2e::cycleShown(model.screen())), "cycle 1");

    // Marquee steps: the bytes between two prompts one step apart.
    for (int step = 0; step < steps; ++step) {
        const std::string shown = e2e::promptShown(session.screen());
        const int from = rotationShown(session.screen());
        const std::size_t before = session.output().size();
        require(session.waitFor(e2e::allOf({e2e::promptDiffersFrom(shown), e2e::promptTurning()})),
                "a marquee step");
        const int to = rotationShown(session.screen());
        if (stepsBetween(from, to) == 1) {
            figures.stepBytes.push_back(static_cast<double>(session.output().size() - before));
            figures.stepFloor.push_back(
                static_cast<double>(floors.step[static_cast<std::size_t>(to)]));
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
            cyclesSeen.emplace_back(cycle, rotation);
        }
    }

    // The end: "n", the step of the pass that takes it, the last screen.
    figures.peakResidentKiB = peakResidentKiB(session.pid());
    const int rotation = rotationShown(session.screen());
    const std::size_t before = session.output().size();
    session.send("n");
    session.waitForExit();
    figures.endingBytes = static_cast<double>(session.output().size() - before);
    figures.endingFloor = static_cast<double>(endingFloor(path, answers + 1, rotation));
    for (const auto& [cycle, turned] : cyclesSeen) {
        figures.cycleFloor.push_back(static_cast<double>(cycleFloor(path, cycle, turned)));
    }
    return figures;
}

StartUpFigures measureStartUps(const std::string& program, const std::string& terminalType,
                               int runs, const std::vector<std::string>& arguments) {
    StartUpFigures figures;
    e2e::LottoModel model(e2e::frozenReading);
    const auto painted = paintedLike(model.nextCycle());
    for (int run = 0; run < runs; ++run) {
        e2e::SpawnOptions options = optionsFor(program, terminalType);
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        const auto started = SteadyClock::now();
        e2e::PtySession session(e2e::freezeClock(options));
        require(session.waitFor(painted), "the first screen");
        figures.milliseconds.push_back(millisecondsBetween(started, SteadyClock::now()));
        figures.peakKiB.push_back(static_cast<double>(peakResidentKiB(session.pid())));
        session.send("n");
        session.waitForExit();
    }
    return figures;
}

void writeFirstScreen(const std::string& path) {
    e2e::LottoModel model(e2e::frozenReading);
    const console::TextScreen& screen = model.nextCycle();
    std::vector<unsigned char> bytes;
    for (const console::Cell& cell : screen.cells()) {
        const std::uint32_t glyph = console::cp437ToUnicode(cell.glyph);
        const auto* raw = reinterpret_cast<const unsigned char*>(&glyph);
        bytes.insert(bytes.end(), raw, raw + sizeof glyph);
        bytes.push_back(static_cast<unsigned char>(cell.foreground));
        bytes.push_back(static_cast<unsigned char>(cell.background));
        bytes.push_back(0);
        bytes.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace bench
