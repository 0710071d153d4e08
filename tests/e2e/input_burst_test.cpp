// A burst of pasted answers: the program takes them one per cycle from the
// terminal's queue, without holding more memory for them than a single
// answer needs.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "check_assertions.hpp"
#include "lotto_run.hpp"
#include "picker/lottery_program.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

constexpr int pastedAnswers = 4000;

// A run of thousands of cycles writes tens of megabytes to the terminal.
constexpr std::chrono::milliseconds burstTimeout = std::chrono::minutes(3);

// How much more the burst may hold at its peak than a run that ends at the
// first prompt: room for allocator noise, none for growth per cycle.
constexpr long slackKilobytes = 2048;

// The high-water mark of a running process's resident memory, in kilobytes;
// nothing once it has ended.
std::optional<long> peakResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            long kilobytes = 0;
            if (status >> kilobytes) {
                return kilobytes;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Counts the cycles in what the program wrote: the frame changes colour
// every cycle, so its top-left corner, which nothing else shows, is sent
// once a cycle. Reads each byte once, however often asked.
class CycleCounter {
public:
    int count(const std::string& output) {
        const std::string corner = "\u2554";
        for (auto at = output.find(corner, scanned_); at != std::string::npos;
             at = output.find(corner, at + corner.size())) {
            ++count_;
            scanned_ = at + corner.size();
        }
        // A corner cut short at the end may still be completed.
        scanned_ = std::max(scanned_, output.size() - std::min(output.size(), corner.size() - 1));
        return count_;
    }

private:
    std::size_t scanned_ = 0;
    int count_ = 0;
};

long peakOfARunEndedAtOnce() {
    PtySession session(lottoOptions());
    EXPECT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    const auto peak = peakResidentKilobytes(session.pid());
    EXPECT_TRUE(peak.has_value()) << "no VmHWM in /proc/" << session.pid() << "/status";
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    return peak.value_or(0);
}

TEST(InputBurst, EveryPastedYesIsOneCycleAndMemoryStaysFlat) {
    const long baseline = peakOfARunEndedAtOnce();

    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    // Pasted while the first cycle is still painting.
    session.send(std::string(pastedAnswers, 'y') + "n");

    // The program's memory is looked at whenever it has written more, up to
    // its last cycle: it ends soon after, and its high-water mark can only
    // rise.
    long peak = 0;
    CycleCounter cycles;
    ASSERT_TRUE(succeeded(session.waitFor(
        "cycle " + std::to_string(pastedAnswers + 1),
        [&](const TerminalScreen&) {
            peak = std::max(peak, peakResidentKilobytes(session.pid()).value_or(0));
            return cycles.count(session.output()) > pastedAnswers;
        },
        burstTimeout)));
    const auto status = session.waitForExit(burstTimeout);
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_EQ(cycles.count(session.output()), pastedAnswers + 1);
    ASSERT_GT(peak, 0) << "the program's memory was never seen";
    RecordProperty("peak_resident_kB_answered_at_once", std::to_string(baseline));
    RecordProperty("peak_resident_kB_after_the_burst", std::to_string(peak));
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "AddressSanitizer holds freed memory back for a while, so the peak measures "
                    "the sanitizer, not the program";
#endif
    EXPECT_LE(peak, baseline + slackKilobytes)
        << "peak resident memory " << peak << " kB after the burst, " << baseline
        << " kB for a run answered at once";
}

}  // namespace
}  // namespace e2e
