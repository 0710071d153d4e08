// Start-up and ending: fresh runs of the program, each ended by one
// key at its first prompt.
#include "child_process.hpp"
#include "measurements.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"

namespace bench {

// Each run adds one entry to both lists, so equal indexes belong to the same run.
EndingFigures measureEndings(const BenchSetup& setup, const std::string& key, int runs) {
    EndingFigures figures;
    for (int run = 0; run < runs; ++run) {
        // Read before the session is constructed, so that starting the program counts towards the
        // time to the prompt.
        const auto started = SteadyClock::now();
        e2e::PtySession session(optionsFor(setup.program));
        require(session.waitFor(e2e::promptTurning()), "the first prompt");
        const auto prompted = SteadyClock::now();

        // Opened before the key is sent, while the program is still at its prompt and its pid
        // still names it.
        const ProcessWatch watch(session.pid());
        const auto sent = SteadyClock::now();
        session.send(key);
        require(session.waitFor(programEnded(watch)), "the end of the program");
        // Read before waitForExit, so the session's own closing work stays out of the figure.
        const auto gone = SteadyClock::now();
        session.waitForExit();

        figures.startToPromptMilliseconds.push_back(millisecondsBetween(started, prompted));
        figures.keyToGoneMilliseconds.push_back(millisecondsBetween(sent, gone));
    }
    return figures;
}

}  // namespace bench
