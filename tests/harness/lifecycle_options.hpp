#pragma once

#include "lotto_run.hpp"
#include "terminal_hand_back.hpp"

namespace e2e {

// lotto639 as lottoOptions() runs it, on a terminal left in a user's own
// cooked modes.
inline SpawnOptions onUserTerminal() {
    auto options = lottoOptions();
    options.adjustModes = userTerminalModes;
    return options;
}

// The terminfo strings of the terminal type lottoOptions() names.
inline const TerminalStrings& terminalStrings() {
    static const TerminalStrings strings = terminalStringsFor("xterm-256color");
    return strings;
}

// The modes and status flags the terminal had before the program started,
// read after its end.
inline ::testing::AssertionResult terminalGivenBack(const PtySession& session) {
    if (!session.stateAtExit()) {
        return ::testing::AssertionFailure() << "the terminal's state after the end is unknown";
    }
    return sameTerminalState(session.initialState(), *session.stateAtExit());
}

}  // namespace e2e
