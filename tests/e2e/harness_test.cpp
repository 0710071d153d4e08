// The end-to-end harness itself, proved on small shell children.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "check_assertions.hpp"
#include "pty_session.hpp"
#include "shell_child.hpp"

namespace e2e {
namespace {

// Checks the harness against shell scripts whose output, input and end are known in advance. Most
// tests build a PtySession, wait until the emulated screen shows an expected text, and only then
// examine cells, cursor or pen or send the next input; that wait is what keeps the checks from
// racing with the child. Scripts use read to hold a state still until the test sends Return. Rows
// and columns count from 1. The files used for redirection carry the process id in their names, so
// test processes running side by side do not share them.
std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("e2e_harness_" + std::to_string(getpid()) + "_" + name);
}

// The cases expect -1 where no colour was chosen and -2 for a palette entry beyond the first
// sixteen, such as 200.
struct SgrCase {
    const char* sgr;
    int foreground;
    int background;
};

class SgrColours : public ::testing::TestWithParam<SgrCase> {};

// The palette number is the PC's: the terminal's red (1) is the PC's 4,
// its blue (4) the PC's 1, and bold or 90..97 make the bright half.
TEST_P(SgrColours, ReportsPaletteNumbers) {
    const auto& c = GetParam();
    // The doubled backslash leaves \033 for the shell's printf to turn into ESC.
    PtySession session(shell(std::string("printf '\\033[") + c.sgr + "mX\\033[0m'"));
    ASSERT_TRUE(succeeded(session.waitFor("X", rowStartsWith(1, "X"))));
    const auto cell = session.screen().cell(1, 1);
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
}

// In "1;34;40" blue 4 becomes 1 and bold adds 8, giving 9 on 0. In "38;5;9;48;5;4" entry 9 is
// bright red, 4 + 8 = 12, on blue, 1. In "7;31;44" reverse video swaps 4 on 1 into 1 on 4.
INSTANTIATE_TEST_SUITE_P(
    Harness, SgrColours,
    ::testing::Values(SgrCase{"30;47", 0, 7}, SgrCase{"31;44", 4, 1}, SgrCase{"32;42", 2, 2},
                      SgrCase{"33;46", 6, 3}, SgrCase{"34;41", 1, 4}, SgrCase{"35;45", 5, 5},
                      SgrCase{"36;43", 3, 6}, SgrCase{"37;40", 7, 0}, SgrCase{"90", 8, -1},
                      SgrCase{"91", 12, -1}, SgrCase{"94", 9, -1}, SgrCase{"96", 11, -1},
                      SgrCase{"1;33", 14, -1}, SgrCase{"1;34;40", 9, 0},
                      SgrCase{"38;5;9;48;5;4", 12, 1}, SgrCase{"38;5;200", -2, -1},
                      SgrCase{"7;31;44", 1, 4}, SgrCase{"0", -1, -1}),
    [](const ::testing::TestParamInfo<SgrCase>& param) {
        // Test names may hold only letters, digits and underscores, so "1;34;40" becomes
        // "Sgr1_34_40".
        std::string name = std::string("Sgr") + param.param.sgr;
        for (char& c : name) {
            c = c == ';' ? '_' : c;
        }
        return name;
    });

TEST(Harness, ShowsUtf8GlyphsAndKeepsTheRawBytes) {
    PtySession session(shell("printf '\\342\\225\\224\\342\\226\\210A'"));
    ASSERT_TRUE(succeeded(session.waitFor("glyphs", rowStartsWith(1, "╔█A"))));
    EXPECT_EQ(session.screen().cell(1, 1).glyph, U'╔');
    EXPECT_EQ(session.screen().cell(1, 2).glyph, U'█');
    EXPECT_EQ(session.screen().cell(1, 4).glyph, U' ');
    ASSERT_TRUE(session.waitForExit());
    // The literal is split before A because A is a hex digit and would otherwise be read as part
    // of \x88.
    EXPECT_NE(session.output().find("\xE2\x95\x94\xE2\x96\x88"
                                    "A"),
              std::string::npos);
}

TEST(Harness, TracksCursorPositionAndVisibility) {
    PtySession session(shell("printf '\\033[?25l\\033[5;10Hx'; read dummy; printf '\\033[?25h'"));
    ASSERT_TRUE(succeeded(session.waitFor(
        "x at 5,10", [](const TerminalScreen& s) { return s.cell(5, 10).glyph == U'x'; })));
    EXPECT_FALSE(session.screen().cursorVisible());
    EXPECT_EQ(session.screen().cursorRow(), 5);
    // Writing x in column 10 moved the cursor one column on.
    EXPECT_EQ(session.screen().cursorColumn(), 11);
    session.send("\r");
    ASSERT_TRUE(succeeded(session.waitFor(
        "cursor shown", [](const TerminalScreen& s) { return s.cursorVisible(); })));
}

TEST(Harness, ReportsWhetherThePenWasReset) {
    PtySession session(shell("printf '\\033[1;31;44mA'; read dummy; printf '\\033[0mB'"));
    ASSERT_TRUE(succeeded(session.waitFor("A", rowStartsWith(1, "A"))));
    EXPECT_FALSE(session.screen().penIsReset());
    session.send("\r");
    // The echo of Return moves the cursor to the start of row 2, so B appears there and not beside
    // A. The reset is sent ahead of B, so it has taken effect once B is visible.
    ASSERT_TRUE(succeeded(
        session.waitFor("B", [](const TerminalScreen& s) { return s.text(2, 1, 1) == "B"; })));
    EXPECT_TRUE(session.screen().penIsReset());
}

TEST(Harness, SendsKeysToTheProgram) {
    // The reply is on row 2 because the terminal echoes the typed line on row 1.
    PtySession session(shell("read line; printf 'got:%s' \"$line\""));
    session.send("hello\r");
    ASSERT_TRUE(succeeded(session.waitFor(
        "reply", [](const TerminalScreen& s) { return s.rowText(2).rfind("got:hello", 0) == 0; })));
}

// The emulator's answers to queries go back to the program as input.
TEST(Harness, AnswersTerminalQueries) {
    // Canonical mode is off so that dd gets the answer without a newline, and echo is off so that
    // it does not show by itself. The answer to the query is ESC [3;7R, six bytes, hence count=6.
    // The script strips the ESC and puts the rest in brackets, which gives "[[3;7R]".
    PtySession session(
        shell("stty -echo -icanon min 1; printf '\\033[3;7H\\033[6n'; "
              "r=$(dd bs=1 count=6 2>/dev/null); printf '\\033[10;1H[%s]' \"${r#?}\""));
    ASSERT_TRUE(succeeded(session.waitFor("cursor report", rowStartsWith(10, "[[3;7R]"))));
}

// What the emulator is given before the start stays with it: here its tab
// stops, all cleared but one at column 21.
TEST(Harness, SetsTheEmulatorUpBeforeTheStart) {
    auto options = shell("printf 'a\tb'");
    // In order: clear all tab stops, go to column 21, set a stop there, and return to column 1.
    // Without the final return, the program's a would start at column 21.
    options.emulatorSetUp = "\x1b[3g\x1b[21G\x1bH\r";
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(
        "b at 1,21", [](const TerminalScreen& s) { return s.cell(1, 21).glyph == U'b'; })));
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "not the program's output";
}

struct KeyCase {
    const char* name;
    const char* modes;  // what the program sends before reading
    VTermKey key;
    VTermModifier modifiers;
    const char* shown;  // the bytes read, less the leading ESC
};

class PressedKeys : public ::testing::TestWithParam<KeyCase> {};

// A pressed key arrives as the emulator encodes it in the modes the program
// has set, as on a real terminal.
TEST_P(PressedKeys, ArriveAsTheTerminalEncodesThem) {
    const auto& c = GetParam();
    // dd reads exactly the expected bytes plus the ESC, three for "OA". A shorter encoding would
    // leave it waiting and the test would time out.
    PtySession session(
        shell(std::string("stty -echo -icanon min 1; printf '") + c.modes +
              "ready'; r=$(dd bs=1 count=" + std::to_string(std::string(c.shown).size() + 1) +
              " 2>/dev/null); printf '\\r\\n[%s]' \"${r#?}\""));
    // The modes are sent before "ready", so the emulator has applied them by the time the key is
    // pressed.
    ASSERT_TRUE(succeeded(session.waitFor("ready", rowStartsWith(1, "ready"))));
    session.pressKey(c.key, c.modifiers);
    ASSERT_TRUE(
        succeeded(session.waitFor("key", rowStartsWith(2, std::string("[") + c.shown + "]"))));
}

INSTANTIATE_TEST_SUITE_P(
    Harness, PressedKeys,
    ::testing::Values(
        KeyCase{"Up", "", VTERM_KEY_UP, VTERM_MOD_NONE, "[A"},
        KeyCase{"UpInCursorKeyMode", "\\033[?1h", VTERM_KEY_UP, VTERM_MOD_NONE, "OA"},
        KeyCase{"CtrlUpInCursorKeyMode", "\\033[?1h", VTERM_KEY_UP, VTERM_MOD_CTRL, "[1;5A"},
        KeyCase{"F1", "", static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)), VTERM_MOD_NONE, "OP"}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

struct EndCase {
    const char* name;
    const char* script;
    ExitStatus expected;
};

class ExitStatuses : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExitStatuses, AreReported) {
    PtySession session(shell(GetParam().script));
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, ExitStatuses,
    ::testing::Values(EndCase{"Exit0", "exit 0", ExitStatus::exitedWith(0)},
                      EndCase{"Exit3", "exit 3", ExitStatus::exitedWith(3)},
                      EndCase{"KilledBySigTerm", "kill -TERM $$", ExitStatus::killedBy(SIGTERM)}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST(Harness, WaitForExitKeepsEverythingWrittenLast) {
    // The script ends without pausing, so its last output may still be unread at that moment;
    // waitForExit has to drain it. With far more lines than rows, the screen scrolls and the final
    // text lands on the bottom row, 25.
    PtySession session(
        shell("i=0; while [ $i -lt 200 ]; do printf 'line %d\\r\\n' $i; "
              "i=$((i+1)); done; printf 'the end'"));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.screen().rowText(25).substr(0, 7), "the end");
}

TEST(Harness, StartsAtTheRequestedSizeAndPassesResizes) {
    // The trap is set before the first size is printed, so a resize made after seeing that size
    // cannot be missed. The shell runs a trap only once its foreground command returns, hence the
    // short sleeps.
    auto options = shell("trap 'stty size; exit 0' WINCH; stty size; while :; do sleep 0.05; done");
    options.rows = 20;
    options.columns = 60;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor("first size", rowStartsWith(1, "20 60"))));
    session.resize(30, 100);
    EXPECT_EQ(session.screen().rows(), 30);
    EXPECT_EQ(session.screen().columns(), 100);
    ASSERT_TRUE(succeeded(session.waitFor("new size", rowStartsWith(2, "30 100"))));
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

TEST(Harness, SendsSignals) {
    // With exec, sleep takes over the shell's process, so the signal and the reported status
    // concern the same pid.
    PtySession session(shell("exec sleep 100"));
    session.sendSignal(SIGTERM);
    EXPECT_EQ(session.waitForExit(), ExitStatus::killedBy(SIGTERM));
}

TEST(Harness, ClosingTheMasterHangsUpTheProgram) {
    // A hangup sends SIGHUP to the session leader, and exec makes sleep that process.
    PtySession session(shell("printf ready; exec sleep 100"));
    ASSERT_TRUE(succeeded(session.waitFor("ready", rowStartsWith(1, "ready"))));
    session.closeMaster();
    EXPECT_EQ(session.waitForExit(), ExitStatus::killedBy(SIGHUP));
}

TEST(Harness, RedirectsStandardInputAndOutputToFiles) {
    const auto input = scratchFile("in");
    const auto output = scratchFile("out");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the child starts.
    std::ofstream(input) << "from file";
    // tty returns failure when standard input is not a terminal, so the explicit exit 0 is needed
    // for the status check.
    auto options = shell("cat; printf ' done'; tty >/dev/tty; exit 0");
    options.stdinFile = input.string();
    options.stdoutFile = output.string();
    PtySession session(options);
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    std::stringstream written;
    written << std::ifstream(output).rdbuf();
    EXPECT_EQ(written.str(), "from file done");
    // The terminal is still the controlling one, and standard input is not it.
    EXPECT_EQ(session.screen().rowText(1).substr(0, 9), "not a tty");
    std::filesystem::remove(input);
    std::filesystem::remove(output);
}

TEST(Harness, FeedsStandardInputThroughAPipe) {
    auto options = shell("cat");
    options.stdinPipe = true;
    PtySession session(options);
    session.writeStdin("piped");
    ASSERT_TRUE(succeeded(session.waitFor("piped text", rowStartsWith(1, "piped"))));
    // cat ends only at end of file, which closing the pipe gives it.
    session.closeStdin();
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

TEST(Harness, WaitForFailsWithAScreenDumpOnTimeout) {
    PtySession session(shell("printf '\\033[32mvisible'; exec sleep 100"));
    ASSERT_TRUE(succeeded(session.waitFor("text", rowStartsWith(1, "visible"))));
    // The dump in the message pairs a row of text with a row of colours: seven 2s, green, for the
    // letters of "visible", then a dot for a cell in the default colour.
    const auto result = session.waitFor("never", rowStartsWith(1, "other"), 50ms);
    ASSERT_FALSE(result.ok());
    const std::string& message = result.message();
    EXPECT_NE(message.find("timed out"), std::string::npos) << message;
    EXPECT_NE(message.find("waiting for never"), std::string::npos) << message;
    EXPECT_NE(message.find(" 1|visible "), std::string::npos) << message;
    EXPECT_NE(message.find(" 1|2222222."), std::string::npos) << message;
}

TEST(Harness, WaitForFailsAtOnceWhenTheProgramEnds) {
    PtySession session(shell("printf bye; exit 4"));
    // The limit is far longer than the script runs; naming the exit status shows that the wait
    // ended because of the program and not the clock.
    const auto result = session.waitFor("never", rowStartsWith(1, "other"), 60s);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.message().find("exit status 4"), std::string::npos) << result.message();
}

TEST(Harness, DestructorEndsTheProgram) {
    // Kept outside the block so that it outlives the session. Signal 0 sends nothing and only asks
    // whether the pid exists; a zombie would still count as existing.
    pid_t pid = -1;
    {
        PtySession session(shell("exec sleep 100"));
        pid = session.pid();
    }
    // Killed and reaped: no such process any more, not even a zombie.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace e2e
