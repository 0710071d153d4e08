/*
 * Helpers for running a program in a terminal session and judging what it shows. optionsFor
 * prepares the start, paintedLike builds a condition on the screen, and waitAtPrompt keeps a
 * session going for a set time while it counts prompt changes. Failed checks become exceptions
 * through require, whereas rotationShown and peakResidentKiB report a missing answer as -1.
 */
#include "session_helpers.hpp"

#include <array>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lotto_run.hpp"
#include "model/cp437.hpp"
#include "picker/lottery_program.hpp"
#include "screen_checks.hpp"

namespace bench {

void require(const e2e::CheckResult& result, const std::string& what) {
    if (!result.ok()) {
        // The first line says what; a dump of the screen follows it.
        const std::string& message = result.message();
        // Without a newline, find gives npos and substr keeps the whole message.
        throw std::runtime_error(what + ": " + message.substr(0, message.find('\n')));
    }
}

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

e2e::SpawnOptions optionsFor(const std::string& program, const std::string& terminalType) {
    e2e::SpawnOptions options = e2e::lottoOptions();
    options.argv = {program};
    options.set("TERM", terminalType).unset("ESCDELAY");
    return options;
}

int rotationShown(const e2e::TerminalScreen& screen) {
    const std::string prompt = picker::promptText;
    const std::string shown = e2e::promptShown(screen);
    // A shorter piece of the prompt would also be found in the doubled text below and pass for a
    // rotation, so the lengths must agree first.
    if (shown.size() != prompt.size()) {
        return -1;
    }
    // The prompt repeats no part of itself, so a rotation has one place.
    const auto at = (prompt + prompt).find(shown);
    // Doubling the prompt makes each rotation one unbroken piece: for "abcd", "cdab" stands at 2
    // in "abcdabcd". The result is how many characters have moved from the front to the back.
    return at == std::string::npos ? -1 : static_cast<int>(at % prompt.size());
}

namespace {

// A space shows its background only: its foreground is not seen.
bool sameCell(const e2e::TerminalCell& shown, const console::Cell& wanted) {
    return shown.glyph == console::cp437ToUnicode(wanted.glyph) &&
           (wanted.glyph == ' ' || shown.foreground == wanted.foreground) &&
           shown.background == wanted.background;
}

}  // namespace

e2e::ScreenCondition paintedLike(const console::TextScreen& model) {
    struct Landmark {
        int row;
        int column;
        console::Cell cell;
    };
    std::vector<Landmark> landmarks;
    // These three cells are looked at first, so the comparison of the whole screen is not run
    // while one of them still differs.
    for (const auto& [row, column] :
         std::array<std::pair<int, int>, 3>{{{7, 21}, {17, 54}, {17, 56}}}) {
        landmarks.push_back({row, column, model.cell(row, column)});
    }
    auto whole = e2e::matchesModel(model, [](int row, int) { return row == e2e::promptRow; });
    // The landmarks and the whole-screen condition are captured by value because the returned
    // condition outlives this call.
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

// Lets the program wait at its prompt for the given time, reading what it
// paints meanwhile; returns the number of steps the prompt took.
int waitAtPrompt(e2e::PtySession& session, double seconds) {
    const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
    std::string shown = e2e::promptShown(session.screen());
    int steps = 0;
    // The limit lies past the waiting time by the default timeout, so the clock test in the
    // condition can end the wait before the limit does. Rounding up keeps a fraction of a
    // millisecond from shortening it.
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(
        std::chrono::duration<double>(seconds) + e2e::defaultTimeout);
    require(session.waitFor(
                "the end of the waiting time",
                [&](const e2e::TerminalScreen& screen) {
                    const std::string now = e2e::promptShown(screen);
                    // Each check is compared with the one before, so two turns of the prompt
                    // between checks count as one step.
                    if (now != shown) {
                        ++steps;
                        shown = now;
                    }
                    return SteadyClock::now() >= until;
                },
                timeout),
            "waiting at the prompt");
    return steps;
}

long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 6 characters long; stol then skips the blanks before the number and stops
        // at the unit. A process that is gone has no status file to open, so the loop reads
        // nothing and the result is -1.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace bench
