#pragma once

#include <string>
#include <vector>

#include "floor_path.hpp"
#include "terminal_caps.hpp"

namespace bench {

// What the benchmark needs to run the program and its peer.
struct BenchSetup {
    std::string program;       // path of lotto639
    std::string peer;          // path of lotto639_ncurses_peer
    std::string cPeer;         // path of lotto639_c_peer
    std::string cPeerScreen;   // the first screen, as the C peer reads it
    std::string allocCounter;  // the heap-call counter to preload
    bool slowLinesOnly = false;
    bool startUpOnly = false;
};

// Bytes, the "y" latency and memory of one program on one terminal type,
// from a run under a frozen clock, beside the floor of the same spans
// worked out from the same run made in-process.
struct ByteFigures {
    double firstScreenBytes = -1.0;  // -1: not seen alone
    double firstScreenFloor = 0.0;
    std::vector<double> stepBytes;  // one sample per marquee step seen alone
    std::vector<double> stepFloor;
    std::vector<double> cycleBytes;  // one per "y" whose span was seen alone
    std::vector<double> cycleFloor;
    std::vector<double> paintMilliseconds;  // "y" to the cycle painted
    double endingBytes = -1.0;              // "n" to the end
    double endingFloor = 0.0;
    long peakResidentKiB = -1;  // VmHWM just before the "n"
};
// The floors on the terminal type of `path`.
ByteFigures measureBytes(const std::string& program, FloorPath& path, int steps, int answers);

// From the start (fork and exec) to the first cycle fully on the screen, in
// fresh runs under a frozen clock, and the peak resident set (VmHWM, KiB)
// then, one sample of each per run.
struct StartUpFigures {
    std::vector<double> milliseconds;
    std::vector<double> peakKiB;
};
// arguments: given to the program after its name.
StartUpFigures measureStartUps(const std::string& program, const std::string& terminalType,
                               int runs, const std::vector<std::string>& arguments = {});

// Writes the first screen under the frozen clock in the form
// lotto639_c_peer reads.
void writeFirstScreen(const std::string& path);

// System calls while the program only turns its prompt, counted by strace
// attached for a few seconds; calls < 0 when strace cannot be run.
struct SyscallFigures {
    long calls = -1;
    int steps = 0;
};
SyscallFigures measureIdleSyscalls(const std::string& program, const std::string& terminalType,
                                   double seconds);

// The program on a line that takes its output at a fixed rate.
struct SlowLineFigures {
    int bytesPerSecond = 0;
    double firstPromptSeconds = -1;  // start to the first prompt shown; -1: not within the limit
    double stepsPerSecond = 0.0;     // counted from the first prompt shown
    long backlogBytes = 0;           // written but not yet taken, after the window
    double yesMilliseconds = -1;     // "y" to its cycle shown; -1: not within the limit
};
SlowLineFigures measureSlowLine(const std::string& program, const std::string& terminalType,
                                int bytesPerSecond, double seconds);

// Runs that each start the program, wait for the first prompt and end it
// with one key.
struct EndingFigures {
    std::vector<double> startToPromptMilliseconds;
    std::vector<double> keyToGoneMilliseconds;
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
