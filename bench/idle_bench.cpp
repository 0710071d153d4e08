// The program left at its prompt: the CPU it uses and the heap calls it
// makes while it only turns the prompt.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>

#include "alloc_counts.hpp"
#include "child_process.hpp"
#include "measurements.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"

namespace bench {

namespace {

// The counts file, shared with the preloaded counter.
class CountsFile {
public:
    CountsFile() {
        // mkstemp writes the name it picked over the X's, so this has to be a writable array and
        // is copied to path_ only afterwards.
        char name[] = "/tmp/lotto639-alloc-counts-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            throw std::runtime_error("cannot create a file for the heap counts");
        }
        path_ = name;
        void* mapped = MAP_FAILED;
        // A new file is empty, and touching a mapping beyond its end raises SIGBUS. ftruncate
        // gives it the full size, filled with zeros, so both counts start at 0.
        if (::ftruncate(fd, sizeof(AllocCounts)) == 0) {
            mapped =
                ::mmap(nullptr, sizeof(AllocCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        ::close(fd);
        // A mapping outlives its descriptor, which is closed by now. A constructor that throws
        // gets no destructor call, so the file is removed by hand here.
        if (mapped == MAP_FAILED) {
            ::unlink(path_.c_str());
            throw std::runtime_error("cannot map the heap counts file");
        }
        counts_ = static_cast<AllocCounts*>(mapped);
    }
    ~CountsFile() {
        ::munmap(counts_, sizeof(AllocCounts));
        ::unlink(path_.c_str());
    }
    // The object owns the mapping and the file; a copy would unmap and unlink them a second time.
    CountsFile(const CountsFile&) = delete;
    CountsFile& operator=(const CountsFile&) = delete;

    const std::string& path() const { return path_; }
    AllocCounts read() const {
        AllocCounts copy;
        // The counter writes from another process while this one reads, hence the atomic loads.
        // They are two separate loads: a call between them can show in frees alone.
        copy.allocations = std::atomic_ref<std::uint64_t>(counts_->allocations).load();
        copy.frees = std::atomic_ref<std::uint64_t>(counts_->frees).load();
        return copy;
    }

private:
    std::string path_;
    AllocCounts* counts_ = nullptr;
};

}  // namespace

IdleCpuFigures measureIdleCpu(const BenchSetup& setup, double seconds) {
    e2e::PtySession session(optionsFor(setup.program));
    require(session.waitFor(e2e::promptTurning()), "the first prompt");
    // At both ends the CPU is read before the clock, so the two intervals are shifted alike.
    // Start-up lies before them, and the ending after, as the key is sent later.
    const CpuReading before = cpuTimeOf(session.pid());
    const auto started = SteadyClock::now();
    waitAtPrompt(session, seconds);
    const CpuReading after = cpuTimeOf(session.pid());
    const auto ended = SteadyClock::now();
    session.send("n");
    session.waitForExit();

    IdleCpuFigures figures;
    figures.waitedSeconds = millisecondsBetween(started, ended) / 1000.0;
    figures.cpuSeconds = after.seconds - before.seconds;
    figures.nanosecondClock = after.nanosecondClock;
    return figures;
}

HeapFigures measureWaitAllocations(const BenchSetup& setup, double seconds) {
    CountsFile counts;
    e2e::SpawnOptions options = optionsFor(setup.program);
    // The variables go into the options before the session is made, since a preload takes effect
    // only when a program starts.
    options.set("LD_PRELOAD", setup.allocCounter).set(allocCountsVariable, counts.path());
    e2e::PtySession session(options);
    require(session.waitFor(e2e::promptTurning()), "the first prompt");
    const AllocCounts before = counts.read();
    const auto started = SteadyClock::now();
    const int steps = waitAtPrompt(session, seconds);
    const AllocCounts after = counts.read();
    const auto ended = SteadyClock::now();
    session.send("n");
    session.waitForExit();

    HeapFigures figures;
    // Start-up always allocates: no count then means no counter.
    figures.counted = before.allocations > 0;
    figures.waitedSeconds = millisecondsBetween(started, ended) / 1000.0;
    // Both counts run from the program's start, so the difference leaves out what start-up
    // allocated.
    figures.allocations = after.allocations - before.allocations;
    figures.frees = after.frees - before.frees;
    figures.stepsSeen = steps;
    return figures;
}

}  // namespace bench
