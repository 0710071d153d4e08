// Padding on a terminal without a pad character (npc): the strings are made
// with a mark where tputs would sleep, and the line that sends them pauses
// there, after the bytes before it.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "escaped_bytes.hpp"
#include "session/padded_line.hpp"
#include "terminfo/padding_mark.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::PaddedLine;
using console::PaddingMark;
using console::Terminfo;
using std::chrono::milliseconds;
using testing_support::escapedBytes;
using namespace std::chrono_literals;

// Marks are built through PaddingMark::make, so no test spells out a mark's bytes; positions after
// a mark are worked out from the length that find reports.
std::string mark(int pause) {
    return PaddingMark::make(milliseconds{pause});
}

TEST(PaddingMark, IsFoundAndLeftOut) {
    const std::string bytes = "\x1b[H" + mark(5) + "ab" + mark(120) + mark(3);
    const auto first = PaddingMark::find(bytes);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->at, 3U);
    EXPECT_EQ(first->pause, 5ms);
    // The search goes on just past the first mark, while positions still count from the start of
    // the whole string. The second mark is therefore at 3 for the escape sequence, plus the first
    // mark's length, plus 2 for "ab".
    const auto second = PaddingMark::find(bytes, first->at + first->length);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->at, 3 + first->length + 2);
    EXPECT_EQ(second->pause, 120ms);
    EXPECT_EQ(PaddingMark::without(bytes), "\x1b[Hab");
    // A pause of zero makes no mark at all, so a string built with it has nothing to find or leave
    // out.
    EXPECT_EQ(mark(0), "");
    EXPECT_FALSE(PaddingMark::find("\x1b[H no mark").has_value());
}

// A line that keeps what it is sent; its pauses are noted with how much
// had been sent by then.
struct RecordingLine final : console::OutputLine {
    std::string sent;
    bool takes = true;
    void write(std::string_view bytes) override { sent += bytes; }
    std::uint64_t bytesSent() const override { return sent.size(); }
    bool takesOutput() const override { return takes; }
};

// The position counts only bytes that reached the line, so marks earlier in the string do not add
// to it.
struct Pause {
    std::size_t afterBytes;
    milliseconds length;
    friend bool operator==(const Pause&, const Pause&) = default;
};

// GoogleTest finds PrintTo by the argument's type, so it has to stay in the namespace of Pause;
// without it a failed comparison would print raw bytes.
void PrintTo(const Pause& pause, std::ostream* out) {
    *out << pause.length.count() << " ms after " << pause.afterBytes;
}

// One case: the bytes handed to PaddedLine with marks in them, what must reach the line once they
// are taken out, and the pauses expected in order.
struct PaddedWrite {
    const char* name;
    std::string bytes;
    std::string sent;
    std::vector<Pause> pauses;
};

void PrintTo(const PaddedWrite& write, std::ostream* out) {
    *out << write.name;
}

class PaddedLineWrite : public ::testing::TestWithParam<PaddedWrite> {};

TEST_P(PaddedLineWrite, PausesAfterTheBytesBeforeEachMark) {
    RecordingLine line;
    std::vector<Pause> pauses;
    // The callback takes the place of sleeping. It reads the line's size at the moment it is
    // called, so a pause made before the preceding bytes were written, or after later ones, would
    // be noted with the wrong count.
    PaddedLine padded(line, [&](milliseconds length) {
        pauses.push_back({line.sent.size(), length});
    });
    padded.write(GetParam().bytes);
    EXPECT_EQ(escapedBytes(line.sent), escapedBytes(GetParam().sent));
    EXPECT_EQ(pauses, GetParam().pauses);
    EXPECT_EQ(padded.bytesSent(), line.sent.size());
}

// In Between, the pause comes after the 4 bytes of the clear sequence. In Several, a mark at the
// very start pauses after 0 bytes, and two marks side by side stay two pauses, both after 1 byte,
// and are not added up.
INSTANTIATE_TEST_SUITE_P(
    Padding, PaddedLineWrite,
    ::testing::Values(PaddedWrite{"NoMark", "\x1b[2J\x1b[H", "\x1b[2J\x1b[H", {}},
                      PaddedWrite{"Between", "\x1b[2J" + mark(50) + "ab", "\x1b[2Jab", {{4, 50ms}}},
                      PaddedWrite{"AtTheEnd", "\x1b[m" + mark(2), "\x1b[m", {{3, 2ms}}},
                      PaddedWrite{"Several",
                                  mark(1) + "a" + mark(2) + mark(3) + "b",
                                  "ab",
                                  {{0, 1ms}, {1, 2ms}, {1, 3ms}}}),
    [](const ::testing::TestParamInfo<PaddedWrite>& param) {
        return std::string(param.param.name);
    });

// A line that gave up its output (a stalled terminal) is not paused for.
TEST(PaddedLine, DoesNotPauseForALineThatTakesNoOutput) {
    RecordingLine line;
    line.takes = false;
    int pauses = 0;
    PaddedLine padded(line, [&](milliseconds) { ++pauses; });
    // The mark must still be taken out and the bytes around it still passed on; only the pause is
    // dropped.
    padded.write("\x1b[2J" + mark(50) + "ab");
    EXPECT_EQ(line.sent, "\x1b[2Jab");
    EXPECT_EQ(pauses, 0);
}

// Three crafted entries without a pad character, compiled into a database
// of the test's own: plain, with XON/XOFF, and padded only from 9600 baud.
class CraftedEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder() = std::filesystem::temp_directory_path() /
                   ("lotto639_padding_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder());
        const std::filesystem::path source = folder() / "entries.src";
        // The stream is a temporary, closed at the end of this statement, so the source is
        // completely written before tic reads it. The doubled backslash leaves \E for tic to read
        // as escape.
        std::ofstream(source) << "lotto639-npc|no pad character,\n\tnpc, cup=\\E[%i%p1%d;%p2%dH,\n"
                                 "lotto639-npc-xon|no pad character with XON/XOFF,\n"
                                 "\tnpc, xon, cup=\\E[%i%p1%d;%p2%dH,\n"
                                 "lotto639-npc-pb|no pad character padded from 9600 baud,\n"
                                 "\tnpc, pb#9600, cup=\\E[%i%p1%d;%p2%dH,\n";
        const std::string compile =
            "tic -x -o '" + folder().string() + "' '" + source.string() + "' 2>/dev/null";
        // A tic that is missing or rejects the source gives a status other than 0. The result is
        // only kept here, and SetUp turns it into a failure of each test.
        compiled() = std::system(compile.c_str()) == 0;
        // This has to be set before a test body loads an entry, since the crafted names exist only
        // in this database.
        setenv("TERMINFO", folder().c_str(), 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder()); }
    // A fatal failure in SetUp keeps the test body from running, so no test tries to load an entry
    // that was not compiled.
    void SetUp() override { ASSERT_TRUE(compiled()) << "tic could not compile the entries"; }

    // A static inside a function lets the suite's static set-up and tear-down share one path with
    // no definition outside the class.
    static std::filesystem::path& folder() {
        static std::filesystem::path path;
        return path;
    }
    static bool& compiled() {
        static bool done = false;
        return done;
    }
};

// One case: the speed is a termios constant, or 0 where it is unknown, and bytes is the expected
// output with marks in place of the padding.
struct Padded {
    const char* name;
    const char* entry;
    unsigned speed;
    const char* capability;
    int affectedLines;
    std::string bytes;
};

void PrintTo(const Padded& padded, std::ostream* out) {
    *out << padded.name;
}

// CraftedEntries is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PaddingMarked : public CraftedEntries, public ::testing::WithParamInterface<Padded> {};

// The bytes are tputs's, each of its sleeps a mark, as tputs reads the
// padding: one decimal, '*' per affected line, '/' mandatory.
TEST_P(PaddingMarked, WhereTputsWouldSleep) {
    const Padded& padded = GetParam();
    Terminfo entry = Terminfo::load(padded.entry);
    // The speed is set before the output is asked for, because an entry with pb pads only from
    // that speed on.
    entry.setOutputSpeed(padded.speed);
    EXPECT_EQ(escapedBytes(entry.output(padded.capability, padded.affectedLines)),
              escapedBytes(padded.bytes));
}

// PerLine multiplies before dropping tenths: 2.5 times 4 lines is 10 ms, not 8. In TenthsDropped,
// .5 comes to 0 ms and leaves no mark, and 2.55 is read as 2.5 and gives 2. In
// ClosedByAnyCharacter the x ends the padding, so the > after it is sent as text. With xon only
// the padding marked / remains, and pb counts its own speed as padded.
INSTANTIATE_TEST_SUITE_P(
    Padding, PaddingMarked,
    ::testing::Values(
        Padded{"Plain", "lotto639-npc", B38400, "\x1b[H$<5>\x1b[2J", 1,
               "\x1b[H" + mark(5) + "\x1b[2J"},
        Padded{"SpeedUnknown", "lotto639-npc", 0, "\x1b[H$<5>", 1, "\x1b[H" + mark(5)},
        Padded{"PerLine", "lotto639-npc", B38400, "\x1b[L$<2.5*>", 4, "\x1b[L" + mark(10)},
        Padded{"TenthsDropped", "lotto639-npc", B38400, "a$<.5>b$<2.55>c", 1, "ab" + mark(2) + "c"},
        Padded{"NotPadding", "lotto639-npc", B38400, "$$<5>$<>$<x>$<5", 1, "$$<5>$<>$<x>$<5"},
        Padded{"ClosedByAnyCharacter", "lotto639-npc", B38400, "a$<5x>b", 1, "a" + mark(5) + ">b"},
        Padded{"FlowControl", "lotto639-npc-xon", B38400, "a$<5>b", 1, "ab"},
        Padded{"FlowControlMandatory", "lotto639-npc-xon", B38400, "a$<5/>b", 1,
               "a" + mark(5) + "b"},
        Padded{"BelowThePaddedSpeed", "lotto639-npc-pb", B2400, "a$<5>b", 1, "ab"},
        Padded{"AtThePaddedSpeed", "lotto639-npc-pb", B9600, "a$<5>b", 1, "a" + mark(5) + "b"}),
    [](const ::testing::TestParamInfo<Padded>& param) { return std::string(param.param.name); });

// A string that puts its parameters in as bytes (%c) is padded after them,
// as any other.
TEST_F(CraftedEntries, ByteParametersArePaddedAfter) {
    Terminfo entry = Terminfo::load("lotto639-npc");
    entry.setOutputSpeed(B38400);
    // The parameters come out as the bytes $<, right before the string's own $<3>. They must go
    // out as text, and only the 3 ms become a mark.
    EXPECT_EQ(escapedBytes(entry.outputWith("\x1b=%p1%c%p2%c$<3>", '$', '<')),
              escapedBytes("\x1b=$<" + mark(3)));
}

}  // namespace
