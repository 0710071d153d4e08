#include "lotto_run.hpp"

#include <cstdlib>
#include <string_view>

namespace e2e {

namespace {

// The program built with the tests, unless LOTTO639_BINARY names another
// copy (the one a package installed, say).
std::string programPath() {
    const char* chosen = std::getenv("LOTTO639_BINARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : builtProgram();
}

}  // namespace

std::string builtProgram() {
    return LOTTO639_PATH;
}

SpawnOptions lottoOptions() {
    SpawnOptions options;
    options.argv = {programPath()};
    options.set("TERM", "xterm-256color")
        .set("LANG", "C.UTF-8")
        .set("LC_ALL", "C.UTF-8")
        .set("TZ", "UTC")
        // terminfo users take these over the terminal's real size.
        .unset("LINES")
        .unset("COLUMNS")
        .unset("TERMINFO")
        .unset("TERMINFO_DIRS")
        .unset("LD_PRELOAD")
        .unset("FAKETIME");
    return options;
}

bool clockCanBeFrozen() {
    return !std::string_view(LOTTO639_FAKETIME_LIBRARY).empty();
}

SpawnOptions& freezeClock(SpawnOptions& options) {
#ifdef LOTTO_SANITIZED
    // AddressSanitizer stops at start-up when a preloaded library comes before
    // its runtime. The order does no harm here: the clock library replaces
    // time functions only.
    options.set("ASAN_OPTIONS", "verify_asan_link_order=0");
#endif
    return options.set("LD_PRELOAD", LOTTO639_FAKETIME_LIBRARY)
        .set("FAKETIME", frozenMoment)
        .set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
}

}  // namespace e2e
