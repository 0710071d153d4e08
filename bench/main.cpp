// lotto639_bench [path of lotto639]: runs the built program, and a curses
// peer painting the same screens, in a pseudo-terminal and prints two
// tables: the program beside the peer and the floor on three terminal
// types, and the program's own figures beside their targets. It judges
// nothing by its exit status: machines differ and shared ones are noisy.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "floor_path.hpp"
#include "lotto_run.hpp"
#include "measurements.hpp"
#include "report_table.hpp"
#include "session_helpers.hpp"
#include "statistics.hpp"
#include "terminal_caps.hpp"

namespace bench {

namespace {

constexpr int marqueeSteps = 20;
constexpr int yesAnswers = 30;
constexpr int noRuns = 30;
constexpr int escapeRuns = 20;
constexpr int startUpRuns = 20;
constexpr double idleSeconds = 10.0;
constexpr double heapSeconds = 3.0;
constexpr double syscallSeconds = 3.0;
constexpr double slowLineSeconds = 30.0;
// Bytes per second. Each rate is also the key of its figures in Subject::lines, so slowLineRows
// must go through the same list that measureSlowLines did.
constexpr std::array<int, 2> lineRates{960, 240};
// The first type is the one targetRows judges, through comparisons.front(), under a heading that
// names xterm-256color. Another order would put the wrong figures there.
const std::array<std::string, 3> terminalTypes{"xterm-256color", "screen-256color", "linux"};

// The table spells these limits out again as text ("<= 1.25 x", "median < 5 ms", "median < 60 ms",
// "< 0.5 %"). A limit changed here has to be changed there too, or the verdict and the printed
// target disagree.
constexpr double byteRatioTarget = 1.25;
constexpr double paintTargetMs = 5.0;
constexpr double escapeTargetMs = 60.0;
constexpr double idleCpuTargetPercent = 0.5;

std::string latencyText(const std::vector<double>& samples) {
    return formatted("%.1f", median(samples)) + " / " + formatted("%.1f ms", p90(samples));
}

std::string meanText(const std::vector<double>& samples) {
    return samples.empty() ? "n/a" : formatted("%.1f", mean(samples));
}

// A negative measurement stands for one that was not made, and a floor of 0 cannot be divided by;
// both give a dash. 500 bytes over a floor of 400 give "1.25 x".
std::string ratioText(double measured, double floor) {
    return measured < 0 || floor <= 0 ? "-" : formatted("%.2f x", measured / floor);
}

// What one program showed on one terminal type.
struct Subject {
    ByteFigures bytes;
    std::vector<double> startUps;
    std::vector<double> startUpPeaks;  // VmHWM at the first screen, KiB
    SyscallFigures syscalls;
    // By line rate. measureSlowLines keeps pointers to the entries while it adds others, which a
    // std::map allows: its elements do not move.
    std::map<int, SlowLineFigures> lines;
    // Set as the last step of a measurement, so it stays false where any part of it threw, and the
    // tables can leave the subject out.
    bool measured = false;
};

struct Comparison {
    std::string terminalType;
    Subject program;
    Subject peer;
    Subject cPeer;  // start-ups and memory only
};

// Runs one group of measurements. A group that fails says why in a row of
// its own and on the error stream, and the others still run.
void runGroup(const std::string& name, std::vector<TableRow>& failures,
              const std::function<void()>& group) {
    // Progress and errors go to the error stream, which keeps the tables on standard output whole.
    std::cerr << "measuring " << name << "...\n";
    try {
        // What the group stored before it threw stays stored, so the code that prints must check
        // for itself what is complete. Only exceptions derived from std::exception stop here;
        // others pass through.
        group();
    } catch (const std::exception& error) {
        std::cerr << "  " << name << " failed: " << error.what() << "\n";
        // Four cells, the shape of a row in the targets table, where run() appends the failures.
        failures.push_back({name, "failed (see the error output)", "-", "n/a"});
    }
}

// floorPath carries the terminal type as well as the shared motions and bounds, so the byte and
// the system call figures cannot be taken on different types.
void measureSubject(Subject& subject, const std::string& path, FloorPath& floorPath) {
    subject.bytes = measureBytes(path, floorPath, marqueeSteps, yesAnswers);
    subject.syscalls = measureIdleSyscalls(path, floorPath.caps().name, syscallSeconds);
    subject.measured = true;
}

// Start-ups of the program and the peers taken in turn, so that a change in
// the machine's load falls on all alike.
void measureStartUpsInTurn(Comparison& comparison, const BenchSetup& setup) {
    // The tuples below hold pointers to these two lists, so they have to live as long as the loop.
    // Only the C peer gets an argument: the file with the screen it paints.
    const std::vector<std::string> none;
    const std::vector<std::string> screen{setup.cPeerScreen};
    for (int run = 0; run < startUpRuns; ++run) {
        for (auto [subject, path, arguments] :
             {std::tuple{&comparison.program, setup.program, &none},
              std::tuple{&comparison.peer, setup.peer, &none},
              std::tuple{&comparison.cPeer, setup.cPeer, &screen}}) {
            // One start per call, so the three programs alternate through all 20 rounds. Asking
            // for 20 at once would give each program its own stretch of time and its own load.
            const StartUpFigures one =
                measureStartUps(path, comparison.terminalType, 1, *arguments);
            subject->startUps.insert(subject->startUps.end(), one.milliseconds.begin(),
                                     one.milliseconds.end());
            subject->startUpPeaks.insert(subject->startUpPeaks.end(), one.peakKiB.begin(),
                                         one.peakKiB.end());
        }
    }
    // Reached only after every round: a start that throws leaves the C peer unmeasured, and its
    // column then shows dashes.
    comparison.cPeer.measured = true;
}

std::string peakText(const std::vector<double>& samples) {
    return samples.empty() ? "n/a" : formatted("%.0f KiB", median(samples));
}

// Start to the first screen and the memory then: the rows the C peer has.
void startUpRows(std::vector<TableRow>& rows, const Comparison& c) {
    // Six cells, as in the other comparison rows: figure, terminal type, program, peer, floor,
    // ratio. withCPeer finds these two rows by the beginning of their labels, so a label reworded
    // here must be reworded there.
    const std::string& t = c.terminalType;
    rows.push_back(
        {"start to first full screen, median of " + std::to_string(c.program.startUps.size()), t,
         formatted("%.1f ms", median(c.program.startUps)),
         formatted("%.1f ms", median(c.peer.startUps)), "-", "-"});
    rows.push_back({"peak resident memory at the first screen (VmHWM), median of " +
                        std::to_string(c.program.startUpPeaks.size()),
                    t, peakText(c.program.startUpPeaks), peakText(c.peer.startUpPeaks), "-", "-"});
}

// Every slow-line run at once: they mostly wait for the line.
void measureSlowLines(std::vector<Comparison>& comparisons, const BenchSetup& setup) {
    // Where a run's figures go, beside the future that will hold them. The pointer leads into an
    // element of comparisons, so that vector must not grow until the results are stored.
    struct Run {
        SlowLineFigures* into;
        std::future<SlowLineFigures> result;
    };
    std::vector<Run> runs;
    for (Comparison& comparison : comparisons) {
        for (const int rate : lineRates) {
            for (auto [subject, path] : {std::pair{&comparison.program, setup.program},
                                         std::pair{&comparison.peer, setup.peer}}) {
                // The map entry is made on this thread before the run starts, and the workers only
                // return a value, so the maps need no lock. std::async copies the path, the type
                // and the rate, so none of them has to outlive this loop. Three types, two rates
                // and two programs make 12 runs at once.
                runs.push_back({&subject->lines[rate],
                                std::async(std::launch::async, measureSlowLine, path,
                                           comparison.terminalType, rate, slowLineSeconds)});
            }
        }
    }
    // get() waits for its run and rethrows what the run threw, which ends the group in runGroup.
    // The futures left over then wait for their threads as they are destroyed, so no run is still
    // going when this function is left.
    for (Run& run : runs) {
        *run.into = run.result.get();
    }
}

// A negative time means the prompt was not seen, and the text then gives a bound in place of a
// figure.
std::string firstPromptText(const SlowLineFigures& line) {
    return line.firstPromptSeconds < 0 ? "> 60 s" : formatted("%.1f s", line.firstPromptSeconds);
}

// Takes milliseconds and shows seconds: 4200 gives "4.2 s". A negative time means the screen was
// not seen.
std::string slowYesText(const SlowLineFigures& line) {
    return line.yesMilliseconds < 0 ? "> 90 s" : formatted("%.1f s", line.yesMilliseconds / 1000.0);
}

void slowLineRows(std::vector<TableRow>& rows, const Comparison& c) {
    const std::string& t = c.terminalType;
    for (const int rate : lineRates) {
        // at() throws for a rate without an entry, so a comparison may come here only after
        // measureSlowLines has filled it; the callers leave out the others.
        const auto& a = c.program.lines.at(rate);
        const auto& b = c.peer.lines.at(rate);
        const std::string line = std::to_string(rate) + " B/s: ";
        rows.push_back({line + "start to the first prompt shown", t, firstPromptText(a),
                        firstPromptText(b), "-", "-"});
        rows.push_back(
            {line + formatted("marquee steps shown per second (%.0f s from it)", slowLineSeconds),
             t, formatted("%.2f", a.stepsPerSecond), formatted("%.2f", b.stepsPerSecond), "-",
             "-"});
        rows.push_back({line + formatted("backlog after %.0f s", slowLineSeconds), t,
                        std::to_string(a.backlogBytes) + " B",
                        std::to_string(b.backlogBytes) + " B", "-", "-"});
        rows.push_back(
            {line + "\"y\" to its screen shown", t, slowYesText(a), slowYesText(b), "-", "-"});
    }
}

// Expects comparisons whose program and peer were both measured and whose slow lines have entries,
// as run() selects them. Each row has six cells; withCPeer adds the seventh.
std::vector<TableRow> comparisonRows(const std::vector<Comparison>& comparisons) {
    std::vector<TableRow> rows;
    for (const Comparison& c : comparisons) {
        const ByteFigures& p = c.program.bytes;
        const ByteFigures& q = c.peer.bytes;
        const std::string& t = c.terminalType;
        const auto bytesOr = [](double value) {
            return value < 0 ? std::string("n/a") : formatted("%.0f", value);
        };
        // The floor and the ratio in this table are the program's. The peer's bytes are held
        // against its own floors only in the count of spans below them.
        rows.push_back({"bytes of the first screen", t, bytesOr(p.firstScreenBytes),
                        bytesOr(q.firstScreenBytes), formatted("%.0f", p.firstScreenFloor),
                        ratioText(p.firstScreenBytes, p.firstScreenFloor)});
        rows.push_back({"bytes per marquee step, mean of " + std::to_string(p.stepBytes.size()) +
                            " / " + std::to_string(q.stepBytes.size()),
                        t, meanText(p.stepBytes), meanText(q.stepBytes), meanText(p.stepFloor),
                        ratioText(mean(p.stepBytes), mean(p.stepFloor))});
        rows.push_back({"bytes per cycle (\"y\" to next prompt), mean of " +
                            std::to_string(p.cycleBytes.size()) + " / " +
                            std::to_string(q.cycleBytes.size()),
                        t, meanText(p.cycleBytes), meanText(q.cycleBytes), meanText(p.cycleFloor),
                        ratioText(mean(p.cycleBytes), mean(p.cycleFloor))});
        rows.push_back({"bytes from \"n\" to the end", t, bytesOr(p.endingBytes),
                        bytesOr(q.endingBytes), formatted("%.0f", p.endingFloor),
                        ratioText(p.endingBytes, p.endingFloor)});
        // The floor is a lower bound: a span the program sent in fewer bytes
        // would show that it is not.
        const auto below = [](const ByteFigures& f) {
            // A comparison counts as 0 or 1. The first screen and the ending are left out of the
            // count where they were not measured, which a negative figure marks, though the total
            // always includes both.
            int count = (f.firstScreenBytes >= 0 && f.firstScreenBytes < f.firstScreenFloor) +
                        (f.endingBytes >= 0 && f.endingBytes < f.endingFloor);
            // Each span is held against the floor at the same index, so the two lists must be of
            // one length.
            for (std::size_t i = 0; i < f.stepBytes.size(); ++i) {
                count += f.stepBytes[i] < f.stepFloor[i];
            }
            for (std::size_t i = 0; i < f.cycleBytes.size(); ++i) {
                count += f.cycleBytes[i] < f.cycleFloor[i];
            }
            // The 2 are the first screen and the ending: with 20 steps and 30 cycles the total is
            // 52.
            return std::to_string(count) + " of " +
                   std::to_string(f.stepBytes.size() + f.cycleBytes.size() + 2);
        };
        rows.push_back(
            {"spans sent in fewer bytes than their floor", t, below(p), below(q), "-", "-"});
        rows.push_back({"\"y\" to cycle painted, median / p90 of " +
                            std::to_string(p.paintMilliseconds.size()),
                        t, latencyText(p.paintMilliseconds), latencyText(q.paintMilliseconds), "-",
                        "-"});
        startUpRows(rows, c);
        const auto perStep = [](const SyscallFigures& s) {
            if (s.calls < 0) {
                return std::string("n/a (no strace)");
            }
            // The 1 keeps a run that saw no step from dividing by zero. 45 calls in 15 steps give
            // "3.0 (45 / 15)".
            return formatted("%.1f", static_cast<double>(s.calls) / std::max(1, s.steps)) + " (" +
                   std::to_string(s.calls) + " / " + std::to_string(s.steps) + ")";
        };
        rows.push_back({formatted("system calls per idle marquee step (%.0f s)", syscallSeconds), t,
                        perStep(c.program.syscalls), perStep(c.peer.syscalls), "-", "-"});
        rows.push_back({"peak resident memory (VmHWM before the end)", t,
                        std::to_string(p.peakResidentKiB) + " KiB",
                        std::to_string(q.peakResidentKiB) + " KiB", "-", "-"});
        slowLineRows(rows, c);
    }
    return rows;
}

// The C peer's column: its start-up and memory, nothing else.
std::vector<TableRow> withCPeer(std::vector<TableRow> rows, const std::vector<Comparison>& all) {
    for (TableRow& row : rows) {
        std::string value = "-";
        for (const Comparison& c : all) {
            // A row takes its value from the comparison of its own terminal type. Where the C peer
            // was not measured on that type, the dash stays.
            if (row.size() < 2 || row[1] != c.terminalType || !c.cPeer.measured) {
                continue;
            }
            // rfind from position 0 tests only the beginning, as the labels go on with a sample
            // count that varies.
            if (row[0].rfind("start to first full screen", 0) == 0) {
                value = formatted("%.1f ms", median(c.cPeer.startUps));
            } else if (row[0].rfind("peak resident memory at the first screen", 0) == 0) {
                value = peakText(c.cPeer.startUpPeaks);
            }
        }
        // Index 4 is just after the peer's cell, so the rows must come with at least four cells.
        // What stood there, the floor, moves one to the right.
        row.insert(row.begin() + 4, value);
    }
    return rows;
}

// Rows of four cells: figure, measured, target, verdict. Only the program on the first terminal
// type is judged.
std::vector<TableRow> targetRows(const Comparison& xterm) {
    std::vector<TableRow> rows;
    const ByteFigures& b = xterm.program.bytes;
    const auto byteRow = [&](const std::string& figure, const std::vector<double>& measured,
                             const std::vector<double>& floor) {
        // Without samples there is no mean to judge, so the row says that and carries no verdict.
        if (measured.empty()) {
            rows.push_back({figure, "no span seen alone", "-", "n/a"});
            return;
        }
        // The ratio of the means, not the mean of the ratios, so long spans weigh more. Spans of
        // 100 and 300 bytes over floors of 80 and 280 give 200 / 180 = 1.11, where the mean of the
        // two ratios would be 1.16.
        const double ratio = mean(measured) / mean(floor);
        rows.push_back(
            {figure, formatted("%.0f", mean(measured)) + formatted(" (%.2f x floor)", ratio),
             formatted("floor %.0f; <= 1.25 x", mean(floor)), verdictOf(ratio <= byteRatioTarget)});
    };
    byteRow(
        "bytes per cycle (\"y\" to next prompt), mean of " + std::to_string(b.cycleBytes.size()),
        b.cycleBytes, b.cycleFloor);
    byteRow("bytes per marquee step, mean of " + std::to_string(b.stepBytes.size()), b.stepBytes,
            b.stepFloor);
    rows.push_back(
        {"\"y\" to cycle painted, median / p90 of " + std::to_string(b.paintMilliseconds.size()),
         latencyText(b.paintMilliseconds), "median < 5 ms",
         verdictOf(median(b.paintMilliseconds) < paintTargetMs)});
    return rows;
}

void endingRows(std::vector<TableRow>& rows, const BenchSetup& setup) {
    const EndingFigures no = measureEndings(setup, "n", noRuns);
    // A single escape byte with nothing after it, which a program reading keys cannot tell at once
    // from the beginning of a longer key sequence.
    const EndingFigures escape = measureEndings(setup, "\x1b", escapeRuns);
    rows.push_back({"\"n\" to process gone, median / p90 of " + std::to_string(noRuns),
                    latencyText(no.keyToGoneMilliseconds), "-", "-"});
    rows.push_back({"lone Escape to process gone, median / p90 of " + std::to_string(escapeRuns),
                    latencyText(escape.keyToGoneMilliseconds), "median < 60 ms",
                    verdictOf(median(escape.keyToGoneMilliseconds) < escapeTargetMs)});
    // The key is sent only after the first prompt, so the start-ups of both groups are alike and
    // can be pooled: 30 and 20 runs give 50 samples at one each.
    std::vector<double> startUps = no.startToPromptMilliseconds;
    startUps.insert(startUps.end(), escape.startToPromptMilliseconds.begin(),
                    escape.startToPromptMilliseconds.end());
    rows.push_back({"start to first prompt, median / p90 of " + std::to_string(startUps.size()),
                    latencyText(startUps), "-", "-"});
}

void idleRows(std::vector<TableRow>& rows, const BenchSetup& setup) {
    const IdleCpuFigures cpu = measureIdleCpu(setup, idleSeconds);
    // The part of one core in use: 0.03 s of CPU in 10 s is 0.003, shown as 180 ms per minute and
    // 0.300 % of a core.
    const double share = cpu.cpuSeconds / cpu.waitedSeconds;
    // The clock is named where it is the coarse one: over 10 s, a single tick of 10 ms is already
    // 0.1 % of a core, a fifth of the target.
    rows.push_back({formatted("CPU while waiting at the prompt (%.0f s)", cpu.waitedSeconds),
                    formatted("%.1f ms per minute", share * 60e3) +
                        formatted(" = %.3f %% of a core", share * 100.0) +
                        (cpu.nanosecondClock ? "" : " (10 ms ticks)"),
                    "< 0.5 %", verdictOf(share * 100.0 < idleCpuTargetPercent)});

    // Measured after the CPU row is stored, so a failure here loses only the heap row. It is a
    // second session, because the preloaded counter would add its own work to the CPU figure.
    const HeapFigures heap = measureWaitAllocations(setup, heapSeconds);
    const std::string figure =
        formatted("heap allocations while waiting (%.0f s", heap.waitedSeconds) + ", " +
        std::to_string(heap.stepsSeen) + " steps)";
    // Without the counter both differences are 0, which would pass as a target met; the row is
    // marked n/a instead.
    if (!heap.counted) {
        rows.push_back({figure, "the counter did not load", "0", "n/a"});
        return;
    }
    // The verdict rests on the allocations alone; the frees are printed for information.
    rows.push_back(
        {figure, std::to_string(heap.allocations) + " (frees: " + std::to_string(heap.frees) + ")",
         "0", verdictOf(heap.allocations == 0)});
}

std::string today() {
    // The text is 16 characters long and fits the buffer with its end mark. localtime returns
    // storage shared by the whole process, so this should not run beside other threads that use
    // it; run() calls it after the slow-line threads have ended.
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::localtime(&now));
    return text;
}

}  // namespace

// Only the slow-line runs, in a table of their own.
int runSlowLines(const BenchSetup& setup) {
    std::vector<Comparison> comparisons;
    comparisons.reserve(terminalTypes.size());
    for (const std::string& type : terminalTypes) {
        comparisons.push_back({type, {}, {}, {}});
    }
    std::vector<TableRow> failures;
    runGroup("slow lines (every run at once)", failures,
             [&] { measureSlowLines(comparisons, setup); });
    std::vector<TableRow> rows;
    // After a failure some entries may be missing or still hold defaults, so no row is made from
    // any of them and the exit status is 1.
    if (failures.empty()) {
        for (const Comparison& c : comparisons) {
            slowLineRows(rows, c);
        }
    }
    printTable(std::cout,
               {"figure", "TERM", "lotto639", "ncurses peer", "floor", "lotto639 / floor"}, rows);
    return failures.empty() ? 0 : 1;
}

// Only the start-ups and the memory at the first screen, of all three
// programs in turn.
int runStartUps(const BenchSetup& setup) {
    if (!e2e::clockCanBeFrozen()) {
        std::cout << "libfaketime not found: no start-up figures\n";
        return 1;
    }
    std::vector<Comparison> comparisons;
    std::vector<TableRow> failures;
    for (const std::string& type : terminalTypes) {
        comparisons.push_back({type, {}, {}, {}});
        // The next push_back may move the elements, so this reference holds for one turn of the
        // loop only. That is enough, as runGroup returns before the turn ends.
        Comparison& comparison = comparisons.back();
        runGroup("start-ups on " + type, failures,
                 [&] { measureStartUpsInTurn(comparison, setup); });
    }
    std::vector<TableRow> rows;
    for (const Comparison& c : comparisons) {
        // Set after the last round, so a type whose start-ups broke off is left out, not shown
        // with fewer samples.
        if (c.cPeer.measured) {
            startUpRows(rows, c);
        }
    }
    // The order matters: withCPeer puts its value at index 4 and makes seven cells of six, and the
    // cut to five then drops the floor and the ratio but keeps the C peer.
    rows = withCPeer(rows, comparisons);
    for (TableRow& row : rows) {
        row.resize(5);  // no floor for these
    }
    printTable(std::cout, {"figure", "TERM", "lotto639", "ncurses peer", "C peer"}, rows);
    return failures.empty() ? 0 : 1;
}

int run(const BenchSetup& setup) {
    if (setup.slowLinesOnly) {
        return runSlowLines(setup);
    }
    if (setup.startUpOnly) {
        return runStartUps(setup);
    }
    const auto started = SteadyClock::now();
    std::vector<TableRow> failures;
    std::vector<TableRow> own;
    // These rows go to a list of their own, since the target rows printed above them can be made
    // only once the terminal types are measured.
    runGroup("endings and start-up", failures, [&] { endingRows(own, setup); });

    std::vector<Comparison> comparisons;
    const bool frozen = e2e::clockCanBeFrozen();
    for (const std::string& type : terminalTypes) {
        // The entry is added even where the clock cannot be frozen, so comparisons has one element
        // for each terminal type in either case.
        comparisons.push_back({type, {}, {}, {}});
        if (!frozen) {
            continue;
        }
        Comparison& comparison = comparisons.back();
        runGroup("lotto639 and its peer on " + type, failures, [&] {
            // Declared before floorPath and so destroyed after it: the path is built on these
            // capabilities.
            const TerminalCaps caps(type);
            FloorPath floorPath(caps);  // shared by every run priced on the type
            // The order decides what a failure costs: if the program's measurement throws, the
            // peer and the start-ups on this type are skipped, and the next type goes on.
            measureSubject(comparison.program, setup.program, floorPath);
            measureSubject(comparison.peer, setup.peer, floorPath);
            measureStartUpsInTurn(comparison, setup);
        });
    }
    runGroup("the wait at the prompt", failures, [&] { idleRows(own, setup); });
    if (frozen) {
        // Last of the groups, so that its many sessions at once do not disturb the timings of the
        // others.
        runGroup("slow lines (every run at once)", failures,
                 [&] { measureSlowLines(comparisons, setup); });
    }

    std::vector<TableRow> targets;
    // front() needs at least one terminal type. If the first was not measured in full, its target
    // rows are left out, and the failure row tells why.
    if (frozen && comparisons.front().program.measured) {
        targets = targetRows(comparisons.front());
    }
    targets.insert(targets.end(), own.begin(), own.end());
    targets.insert(targets.end(), failures.begin(), failures.end());

    std::cerr << std::flush;
    std::cout << "lotto639, lotto639_ncurses_peer and lotto639_c_peer on an 80x25 pty, " << today()
              << ", " << std::thread::hardware_concurrency() << " CPUs\n\n";
    if (!frozen) {
        std::cout << "libfaketime not found: no figures beside the peer and the floor\n";
    } else {
        std::vector<Comparison> complete;
        for (const Comparison& c : comparisons) {
            // comparisonRows reads the figures of both subjects and calls at() on their slow
            // lines, which would throw for a type without entries. The C peer is not asked for, as
            // its column can show dashes.
            if (c.program.measured && c.peer.measured && !c.program.lines.empty()) {
                complete.push_back(c);
            }
        }
        printTable(
            std::cout,
            {"figure", "TERM", "lotto639", "ncurses peer", "C peer", "floor", "lotto639 / floor"},
            withCPeer(comparisonRows(complete), complete));
    }
    std::cout << "\n";
    printTable(std::cout, {"figure (xterm-256color)", "measured", "floor/target", "verdict"},
               targets);
    std::cout << "\n"
              << formatted("benchmark time %.0f s\n",
                           millisecondsBetween(started, SteadyClock::now()) / 1000.0);
    // Failed groups show in the table and do not change this status, unlike in the two shorter
    // modes, which return 1.
    return 0;
}

}  // namespace bench

int main(int argc, char** argv) {
    // --slow-lines: only the slow-line runs, for work on the pacing;
    // --start-up: only the start-ups and the memory at the first screen.
    const bool slowLinesOnly = argc > 1 && std::string(argv[1]) == "--slow-lines";
    const bool startUpOnly = argc > 1 && std::string(argv[1]) == "--start-up";
    // The index at which the program's path may stand: 2 after an option, otherwise 1.
    const int first = slowLinesOnly || startUpOnly ? 2 : 1;
    // At most one argument may follow, and it may not begin with a dash, so a mistyped option is
    // not taken for a path. "--start-up prog" passes; "prog extra" and "--help" get the usage
    // text.
    if (argc > first + 1 || (argc == first + 1 && argv[first][0] == '-')) {
        std::cerr << "usage: lotto639_bench [--slow-lines | --start-up] [path of lotto639]\n";
        return 2;
    }
    // The process id keeps benchmarks that run at the same time from sharing a file.
    const std::string screenFile =
        "/tmp/lotto639_bench_screen_" + std::to_string(::getpid()) + ".bin";
    // The members are filled by position, so this order has to follow their declaration in
    // BenchSetup. Without a path argument the built program is taken.
    const bench::BenchSetup setup{argc == first + 1 ? argv[first] : e2e::builtProgram(),
                                  LOTTO639_PEER,
                                  LOTTO639_C_PEER,
                                  screenFile,
                                  LOTTO639_ALLOC_COUNTER,
                                  slowLinesOnly,
                                  startUpOnly};
    // Checked before anything is measured, so a missing program ends the run at once and not as a
    // failed group minutes later. All three are required in every mode.
    for (const std::string& path : {setup.program, setup.peer, setup.cPeer}) {
        if (::access(path.c_str(), X_OK) != 0) {
            std::cerr << "lotto639_bench: cannot run " << path << "\n";
            return 2;
        }
    }
    try {
        // The C peer is given this file at each of its starts, so it must exist before run().
        // Writing it inside the try lets the handler remove a file left half written.
        bench::writeFirstScreen(screenFile);
        const int status = bench::run(setup);
        std::remove(screenFile.c_str());
        return status;
    } catch (const std::exception& error) {
        std::remove(screenFile.c_str());
        std::cerr << "lotto639_bench: " << error.what() << "\n";
        return 1;
    }
}
