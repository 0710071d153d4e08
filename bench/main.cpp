// lotto639_bench [path of lotto639]: runs the built program in a pseudo-
// terminal and prints one table of figures beside their targets. It judges
// nothing by its exit status: machines differ and shared ones are noisy.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "lotto_run.hpp"
#include "measurements.hpp"
#include "report_table.hpp"
#include "session_helpers.hpp"
#include "statistics.hpp"
#include "terminal_costs.hpp"

namespace bench {

namespace {

constexpr int marqueeSteps = 20;
constexpr int yesAnswers = 30;
constexpr int noRuns = 30;
constexpr int escapeRuns = 20;
constexpr double idleSeconds = 10.0;
constexpr double heapSeconds = 3.0;

constexpr double byteRatioTarget = 1.25;
constexpr double paintTargetMs = 5.0;
constexpr double escapeTargetMs = 60.0;
constexpr double idleCpuTargetPercent = 0.5;

// The rows by group, printed in this order.
struct Rows {
    std::vector<ReportRow> cycles;
    std::vector<ReportRow> endings;
    std::vector<ReportRow> idleCpu;
    std::vector<ReportRow> startUp;
    std::vector<ReportRow> heap;
};

std::string latencyText(const std::vector<double>& samples) {
    return formatted("%.1f", median(samples)) + " / " + formatted("%.1f ms", p90(samples));
}

void addByteRow(std::vector<ReportRow>& rows, const std::string& figure,
                const std::vector<double>& measured, const std::vector<double>& least) {
    if (measured.empty()) {
        rows.push_back({figure, "no span seen alone", "-", "n/a"});
        return;
    }
    const double ratio = mean(measured) / mean(least);
    rows.push_back({figure, formatted("%.0f", mean(measured)) + formatted(" (%.2f x least)", ratio),
                    formatted("least %.0f; <= 1.25 x", mean(least)),
                    verdictOf(ratio <= byteRatioTarget)});
}

void cycleRows(std::vector<ReportRow>& rows, const BenchSetup& setup, const TerminalCosts& costs) {
    const std::string cycleFigure = "bytes per cycle (\"y\" to next prompt)";
    const std::string stepFigure = "bytes per marquee step";
    const std::string paintFigure =
        "\"y\" to cycle painted, median / p90 of " + std::to_string(yesAnswers);
    if (!e2e::clockCanBeFrozen()) {
        for (const auto& figure : {cycleFigure, stepFigure, paintFigure}) {
            rows.push_back({figure, "libfaketime not found", "-", "n/a"});
        }
        return;
    }
    const CycleFigures figures = measureCycles(setup, costs, marqueeSteps, yesAnswers);
    addByteRow(rows, cycleFigure + ", mean of " + std::to_string(figures.cycleBytes.size()),
               figures.cycleBytes, figures.cycleLeast);
    addByteRow(rows, stepFigure + ", mean of " + std::to_string(figures.stepBytes.size()),
               figures.stepBytes, figures.stepLeast);
    rows.push_back({paintFigure, latencyText(figures.paintMilliseconds), "median < 5 ms",
                    verdictOf(median(figures.paintMilliseconds) < paintTargetMs)});
}

void endingRows(Rows& table, const BenchSetup& setup) {
    auto& rows = table.endings;
    const EndingFigures no = measureEndings(setup, "n", noRuns);
    const EndingFigures escape = measureEndings(setup, "\x1b", escapeRuns);
    rows.push_back({"\"n\" to process gone, median / p90 of " + std::to_string(noRuns),
                    latencyText(no.keyToGoneMilliseconds), "-", "-"});
    rows.push_back({"lone Escape to process gone, median / p90 of " + std::to_string(escapeRuns),
                    latencyText(escape.keyToGoneMilliseconds), "median < 60 ms",
                    verdictOf(median(escape.keyToGoneMilliseconds) < escapeTargetMs)});

    std::vector<double> startUps = no.startToPromptMilliseconds;
    startUps.insert(startUps.end(), escape.startToPromptMilliseconds.begin(),
                    escape.startToPromptMilliseconds.end());
    table.startUp.push_back(
        {"start to first prompt, median / p90 of " + std::to_string(startUps.size()),
         latencyText(startUps), "-", "-"});
    table.startUp.push_back(
        {"peak resident memory (ru_maxrss), largest of " + std::to_string(startUps.size()),
         std::to_string(escape.largestPeakResidentKiB) + " KiB", "-", "-"});
}

void idleRows(Rows& table, const BenchSetup& setup) {
    const IdleCpuFigures cpu = measureIdleCpu(setup, idleSeconds);
    const double share = cpu.cpuSeconds / cpu.waitedSeconds;
    table.idleCpu.push_back(
        {formatted("CPU while waiting at the prompt (%.0f s)", cpu.waitedSeconds),
         formatted("%.1f ms per minute", share * 60e3) +
             formatted(" = %.3f %% of a core", share * 100.0) +
             (cpu.nanosecondClock ? "" : " (10 ms ticks)"),
         "< 0.5 %", verdictOf(share * 100.0 < idleCpuTargetPercent)});

    auto& rows = table.heap;
    const HeapFigures heap = measureWaitAllocations(setup, heapSeconds);
    const std::string figure =
        formatted("heap allocations while waiting (%.0f s", heap.waitedSeconds) + ", " +
        std::to_string(heap.stepsSeen) + " steps)";
    if (!heap.counted) {
        rows.push_back({figure, "the counter did not load", "0", "n/a"});
        return;
    }
    rows.push_back(
        {figure, std::to_string(heap.allocations) + " (frees: " + std::to_string(heap.frees) + ")",
         "0", verdictOf(heap.allocations == 0)});
}

// Runs one group of measurements. A group that fails says why in a row of
// its own and on the error stream, and the others still run.
void runGroup(const char* name, std::vector<ReportRow>& failures,
              const std::function<void()>& group) {
    std::cerr << "measuring " << name << "...\n";
    try {
        group();
    } catch (const std::exception& error) {
        std::cerr << "  " << name << " failed: " << error.what() << "\n";
        failures.push_back({name, "failed (see the error output)", "-", "n/a"});
    }
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::localtime(&now));
    return text;
}

}  // namespace

int run(const BenchSetup& setup) {
    const auto started = SteadyClock::now();
    const TerminalCosts costs("xterm-256color");
    Rows table;
    std::vector<ReportRow> failures;
    // The endings first: the peak memory they report is that of every child
    // reaped so far.
    runGroup("endings, start-up and memory", failures, [&] { endingRows(table, setup); });
    runGroup("bytes and the answer \"y\"", failures,
             [&] { cycleRows(table.cycles, setup, costs); });
    runGroup("the wait at the prompt", failures, [&] { idleRows(table, setup); });
    std::vector<ReportRow> rows;
    for (const auto* group :
         {&table.cycles, &table.endings, &table.idleCpu, &table.startUp, &table.heap, &failures}) {
        rows.insert(rows.end(), group->begin(), group->end());
    }

    std::cerr << std::flush;
    std::cout << "lotto639 on an 80x25 xterm-256color pty, " << today() << ", "
              << std::thread::hardware_concurrency() << " CPUs\n\n";
    printTable(std::cout, rows);
    std::cout << "\n"
              << formatted("benchmark time %.0f s\n",
                           millisecondsBetween(started, SteadyClock::now()) / 1000.0);
    return 0;
}

}  // namespace bench

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "usage: lotto639_bench [path of lotto639]\n";
        return 2;
    }
    const bench::BenchSetup setup{argc == 2 ? argv[1] : e2e::builtProgram(),
                                  LOTTO639_ALLOC_COUNTER};
    if (::access(setup.program.c_str(), X_OK) != 0) {
        std::cerr << "lotto639_bench: cannot run " << setup.program << "\n";
        return 2;
    }
    try {
        return bench::run(setup);
    } catch (const std::exception& error) {
        std::cerr << "lotto639_bench: " << error.what() << "\n";
        return 1;
    }
}
