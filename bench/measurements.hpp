#pragma once

#include <string>
#include <vector>

#include "terminal_costs.hpp"

namespace bench {

// What the benchmark needs to run the program.
struct BenchSetup {
    std::string program;       // path of lotto639
    std::string allocCounter;  // the heap-call counter to preload
};

// Bytes and "y" latency, from a run under a frozen clock compared with the
// same run made in-process.
struct CycleFigures {
    std::vector<double> stepBytes;  // one sample per marquee step seen alone
    std::vector<double> stepLeast;
    std::vector<double> cycleBytes;  // one per "y" whose span was seen alone
    std::vector<double> cycleLeast;
    std::vector<double> paintMilliseconds;  // "y" to the cycle painted
};
CycleFigures measureCycles(const BenchSetup& setup, const TerminalCosts& costs, int steps,
                           int answers);

// Runs that each start the program, wait for the first prompt and end it
// with one key.
struct EndingFigures {
    std::vector<double> startToPromptMilliseconds;
    std::vector<double> keyToGoneMilliseconds;
    // ru_maxrss of the largest child reaped so far: measured before any other
    // run, the largest of these runs.
    long largestPeakResidentKiB = 0;
};
EndingFigures measureEndings(const BenchSetup& setup, const std::string& key, int runs);

// The program left waiting at the prompt.
struct IdleCpuFigures {
    double waitedSeconds = 0.0;
    double cpuSeconds = 0.0;
    bool nanosecondClock = false;
};
IdleCpuFigures measureIdleCpu(const BenchSetup& setup, double seconds);

struct HeapFigures {
    bool counted = false;  // the counter was loaded and saw the start-up
    double waitedSeconds = 0.0;
    unsigned long long allocations = 0;
    unsigned long long frees = 0;
    int stepsSeen = 0;
};
HeapFigures measureWaitAllocations(const BenchSetup& setup, double seconds);

}  // namespace bench
