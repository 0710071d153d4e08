// A terminal without a pad character (npc) is given the time its padding
// asks for by a pause after the padded bytes have gone out, never while
// the program makes its strings: the start and the end sleep for nothing
// else. The sleeps are recorded by a preloaded recorder that skips them, so
// no clock is involved: where each fell in the output and how long it asked
// for are compared with the padded strings the output holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "crafted_database.hpp"
#include "escaped_bytes.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

// A string the entry pads: its bytes as sent (a pattern) and the pause it
// asks for in milliseconds, 0 where the terminal is to get none.
struct PaddedString {
    const char* name;
    const char* bytes;
    int pause;
};

struct PaddingCase {
    const char* name;
    // The entry's source after its name, on top of xterm-256color.
    const char* capabilities;
    std::vector<PaddedString> padded;
};

void PrintTo(const PaddingCase& padding, std::ostream* out) {
    *out << padding.name;
}

// xterm-256color's strings, padded; clear pads per line (25 of them).
constexpr const char* paddedEntry =
    "npc, cup=\\E[%i%p1%d;%p2%dH$<7>, sgr0=\\E(B\\E[m$<11>, civis=\\E[?25l$<13>, "
    "cnorm=\\E[?12l\\E[?25h$<17>, clear=\\E[H\\E[2J$<1*>,";

const std::vector<PaddedString> paddedStrings{
    {"cup", "\x1b\\[[0-9]+;[0-9]+H", 7}, {"sgr0", "\x1b\\(B\x1b\\[m", 11},
    {"civis", "\x1b\\[\\?25l", 13},      {"cnorm", "\x1b\\[\\?12l\x1b\\[\\?25h", 17},
    {"clear", "\x1b\\[H\x1b\\[2J", 25},
};

// With XON/XOFF the terminal needs no padding but what is mandatory ('/').
constexpr const char* flowControlEntry =
    "npc, xon, cup=\\E[%i%p1%d;%p2%dH$<7>, clear=\\E[H\\E[2J$<3/>,";

const std::vector<PaddedString> flowControlStrings{
    {"cup", "\x1b\\[[0-9]+;[0-9]+H", 0},
    {"clear", "\x1b\\[H\x1b\\[2J", 3},
};

struct Sleep {
    long long milliseconds;
    std::size_t afterBytes;
};

std::vector<Sleep> sleepsIn(const std::string& log) {
    std::vector<Sleep> sleeps;
    std::istringstream lines(log);
    Sleep sleep{};
    while (lines >> sleep.milliseconds >> sleep.afterBytes) {
        sleeps.push_back(sleep);
    }
    return sleeps;
}

// Each sleep came right after a padded string and asked for its pause, and
// every padded string sent got its sleep: nothing slept while strings
// were made, nothing padded went without.
::testing::AssertionResult sleptExactlyForThePadding(const std::string& output,
                                                     const std::vector<Sleep>& sleeps,
                                                     const std::vector<PaddedString>& padded) {
    std::vector<int> slept(padded.size(), 0);
    for (const Sleep& sleep : sleeps) {
        if (sleep.afterBytes > output.size()) {
            return ::testing::AssertionFailure()
                   << "a sleep after " << sleep.afterBytes << " bytes, of " << output.size();
        }
        // The end of what was sent before the sleep, long enough for any of
        // the strings.
        const std::size_t tail = std::min<std::size_t>(sleep.afterBytes, 40);
        const std::string before = output.substr(sleep.afterBytes - tail, tail);
        bool known = false;
        for (std::size_t i = 0; i < padded.size() && !known; ++i) {
            const std::regex atEnd(std::string("(?:") + padded[i].bytes + ")$");
            if (padded[i].pause > 0 && std::regex_search(before, atEnd)) {
                if (sleep.milliseconds != padded[i].pause) {
                    return ::testing::AssertionFailure()
                           << "a sleep of " << sleep.milliseconds << " ms after " << padded[i].name
                           << ", which asks for " << padded[i].pause;
                }
                ++slept[i];
                known = true;
            }
        }
        if (!known) {
            return ::testing::AssertionFailure()
                   << "a sleep of " << sleep.milliseconds << " ms after "
                   << (before.empty() ? std::string("no output") : escapedBytes(before));
        }
    }
    for (std::size_t i = 0; i < padded.size(); ++i) {
        const std::regex bytes(padded[i].bytes);
        const auto sent = std::distance(std::sregex_iterator(output.begin(), output.end(), bytes),
                                        std::sregex_iterator());
        const long expected = padded[i].pause > 0 ? sent : 0;
        if (slept[i] != expected) {
            return ::testing::AssertionFailure() << padded[i].name << " was sent " << sent
                                                 << " times and slept after " << slept[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The preloads the options set, the sleep recorder after them: the clock
// library's sleeps end in the recorder too.
std::string withRecorderAfter(const SpawnOptions& options) {
    std::string preloads;
    for (const auto& [name, value] : options.environment) {
        if (name == "LD_PRELOAD") {
            preloads = value.value_or("");
        }
    }
    return preloads.empty() ? LOTTO_SLEEP_RECORDER : preloads + ":" + LOTTO_SLEEP_RECORDER;
}

class NoPadCharacter : public ::testing::TestWithParam<PaddingCase> {};

// A cycle, "y", a cycle and "n" on the crafted entry: each screen cell for
// cell as the model paints it, the terminal handed back, and the only
// sleeps the pauses after padded strings that were sent.
TEST_P(NoPadCharacter, PausesOnlyAfterPaddedBytesSent) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const PaddingCase& padding = GetParam();
    const CraftedDatabase database(std::string("padding_") + padding.name,
                                   std::string("lotto639-npc|no pad character,\n\t") +
                                       padding.capabilities + " use=xterm-256color,\n");
    ASSERT_TRUE(database.compiled());
    const TemporaryFile log("sleeps");

    auto options = onUserTerminal();
    options.set("TERMINFO", database.path()).set("TERM", "lotto639-npc");
    freezeClock(options);
    options.set("LD_PRELOAD", withRecorderAfter(options)).set("LOTTO_SLEEP_LOG", log.path());
    PtySession session(options);
    LottoModel model(frozenReading);
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBackAfterClear(session.output(), terminalStrings()));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_TRUE(session.screen().cursorVisible());

    const std::vector<Sleep> sleeps = sleepsIn(log.contents());
    EXPECT_FALSE(sleeps.empty()) << "nothing was paused for";
    EXPECT_TRUE(sleptExactlyForThePadding(session.output(), sleeps, padding.padded));
}

INSTANTIATE_TEST_SUITE_P(Padding, NoPadCharacter,
                         ::testing::Values(PaddingCase{"Padded", paddedEntry, paddedStrings},
                                           PaddingCase{"FlowControl", flowControlEntry,
                                                       flowControlStrings}),
                         [](const ::testing::TestParamInfo<PaddingCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e
