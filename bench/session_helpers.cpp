#include "session_helpers.hpp"

#include <stdexcept>

#include "lotto_run.hpp"
#include "picker/lottery_program.hpp"
#include "screen_checks.hpp"

namespace bench {

void require(const e2e::CheckResult& result, const std::string& what) {
    if (!result.ok()) {
        // The first line says what; a dump of the screen follows it.
        const std::string& message = result.message();
        throw std::runtime_error(what + ": " + message.substr(0, message.find('\n')));
    }
}

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

e2e::SpawnOptions optionsFor(const std::string& program) {
    e2e::SpawnOptions options = e2e::lottoOptions();
    options.argv = {program};
    return options;
}

int rotationShown(const e2e::TerminalScreen& screen) {
    const std::string prompt = picker::promptText;
    const std::string shown = e2e::promptShown(screen);
    if (shown.size() != prompt.size()) {
        return -1;
    }
    // The prompt repeats no part of itself, so a rotation has one place.
    const auto at = (prompt + prompt).find(shown);
    return at == std::string::npos ? -1 : static_cast<int>(at % prompt.size());
}

}  // namespace bench
