/*
 * Checks the wording of a fatal error's report and the steps taken to show it, which depend on
 * whether input and output are the console. A recording console stands in for the real one,
 * keeping the plain text, the screen and the order of the calls. Redirected output gets plain text
 * and leaves the screen alone. On the console the report goes through the screen, then pauses,
 * empties the key queue and waits for a key, unless input is redirected.
 */
#include "session/failure_report.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "picker/program_identity.hpp"

namespace {

using console::FatalError;
using console::FaultAddress;

// The expected lines spell this name out, so they must change along with it.
const char* const moduleName = picker::programIdentity.moduleName;

// A console that records what the report does, in order. Keys are typed at
// chosen moments: before the report, during its pause, and after the queue
// was emptied.
class RecordingConsole : public console::FailureConsole {
public:
    RecordingConsole(bool input, bool output) : input_(input), output_(output) {}

    bool inputIsConsole() const override { return input_; }
    bool outputIsConsole() const override { return output_; }
    console::TextScreen& screen() override { return screen_; }
    void writePlain(std::string_view text) override { plain += text; }
    void pause() override {
        events.push_back("pause");
        queue.push_back("typed during the pause");
    }
    void discardWaitingKeys() override {
        events.push_back("discard");
        queue.clear();
    }
    // Queues a key first, so there is always one to take, and takes the oldest. Were the queue not
    // emptied before, taken would be "typed before".
    void waitForKey() override {
        events.push_back("wait");
        queue.push_back("typed after emptying");
        taken = queue.front();
        queue.pop_front();
    }

    std::vector<std::string> events;
    std::deque<std::string> queue{"typed before"};
    std::string taken;
    std::string plain;
    console::TextScreen screen_;

private:
    bool input_;
    bool output_;
};

const FatalError failure("Illegal function call", FaultAddress{0x1A2F, 0x03C4});

TEST(FailureReportTest, LineNamesMessageModuleAndAddress) {
    EXPECT_EQ(console::failureReportLine(failure, moduleName),
              "Illegal function call in module LOTTO639 at address 1A2F:03C4");
    // Both halves are padded to four hex digits: 0x304 becomes 0304 and 0x2A becomes 002A.
    EXPECT_EQ(console::failureReportLine(FatalError("Out of memory", FaultAddress{0x304, 0x2A}),
                                         moduleName),
              "Out of memory in module LOTTO639 at address 0304:002A");
}

TEST(FailureReportTest, RedirectedOutputGetsPlainTextWithCrLfAndNoWait) {
    RecordingConsole console(/*input=*/true, /*output=*/false);
    console::reportFatalError(failure, moduleName, console);
    EXPECT_EQ(console.plain,
              "\r\nIllegal function call in module LOTTO639 at address 1A2F:03C4\r\n");
    EXPECT_TRUE(console.events.empty());
    EXPECT_EQ(console.screen_.rowText(1), std::string(80, ' '));
}

TEST(FailureReportTest, OnTheConsoleItIsWrittenThroughTheScreenAndWaitsForANewKey) {
    RecordingConsole console(true, true);
    // The cursor starts in mid-row to show that the report begins on a fresh row, 11, and doesn't
    // run on from column 40.
    console.screen_.moveCursor(10, 40);
    console::reportFatalError(failure, moduleName, console);
    EXPECT_EQ(console.plain, "");
    const std::string line = "Illegal function call in module LOTTO639 at address 1A2F:03C4";
    EXPECT_EQ(console.screen_.rowText(11).substr(0, line.size()), line);
    EXPECT_EQ(console.screen_.rowText(12), std::string(80, ' ')) << "one empty row between";
    EXPECT_EQ(console.screen_.rowText(13).substr(0, 32), "Hit any key to return to system ");
    EXPECT_EQ(console.events, (std::vector<std::string>{"pause", "discard", "wait"}));
    EXPECT_EQ(console.taken, "typed after emptying")
        << "keys typed before the queue was emptied do not end the wait";
    EXPECT_EQ(console.screen_.cursorRow(), 14);
    EXPECT_EQ(console.screen_.cursorColumn(), 1);
}

TEST(FailureReportTest, RedirectedInputSkipsTheKeyWait) {
    RecordingConsole console(/*input=*/false, /*output=*/true);
    console::reportFatalError(failure, moduleName, console);
    // The pause and the emptying are skipped too, not just the wait.
    EXPECT_TRUE(console.events.empty());
    EXPECT_EQ(console.screen_.rowText(2).substr(0, 21), "Illegal function call");
    // The prompt would stand two rows below the message, here row 4, so a blank row shows that it
    // was not written.
    EXPECT_EQ(console.screen_.rowText(4), std::string(80, ' '));
}

}  // namespace
