#include "render/cursor_motion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::CursorMotion;
using console::TerminalProfile;
using console::TextScreen;

// A terminal that has only a cursor address, "<row,column>", and a home
// longer than the address of the first cell.
constexpr const char* addressAndLongHome = "address and a long home";
// xterm-256color on a tty that sends a newline as CR LF.
constexpr const char* xtermWithNewline = "xterm-256color, newline to the row's start";
// xterm-256color (ht ^I, cbt \E[Z, it#8) on a tty that sends tabs as they
// are; the same without the tab (ht) or without the stops (it); linux (ht
// ^I, it#8, no cbt) on a tty that keeps tabs and sends a newline as CR LF.
constexpr const char* xtermWithTabs = "xterm-256color, tabs kept";
constexpr const char* xtermWithBackTabsOnly = "xterm-256color, tabs kept, no ht";
constexpr const char* xtermWithoutStops = "xterm-256color, tabs kept, no it";
constexpr const char* linuxWithTabs = "linux, tabs kept, newline to the row's start";

TerminalProfile addressAndLongHomeProfile() {
    TerminalProfile profile;
    profile.cursorAddress = [](int row, int column) {
        return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
    };
    profile.home = "<home>";
    return profile;
}

// One profile per terminal, made once: the motion refers to it.
const TerminalProfile& profileOf(const std::string& terminal) {
    static std::map<std::string, TerminalProfile> profiles;
    auto found = profiles.find(terminal);
    if (found == profiles.end()) {
        TerminalProfile profile;
        if (terminal == addressAndLongHome) {
            profile = addressAndLongHomeProfile();
        } else if (terminal == xtermWithNewline) {
            profile = console::profileFor(console::Terminfo::load("xterm-256color"),
                                          console::LocaleFacts::utf8Locale());
            profile.newline = "\n";
        } else if (terminal == xtermWithTabs || terminal == xtermWithBackTabsOnly ||
                   terminal == xtermWithoutStops) {
            profile = console::profileFor(console::Terminfo::load("xterm-256color"),
                                          console::LocaleFacts::utf8Locale());
            profile.tabsKept = true;
            if (terminal == xtermWithBackTabsOnly) {
                profile.tab.clear();
            } else if (terminal == xtermWithoutStops) {
                profile.tabWidth = 0;
            }
        } else if (terminal == linuxWithTabs) {
            profile = console::profileFor(console::Terminfo::load("linux"),
                                          console::LocaleFacts::utf8Locale());
            profile.newline = "\n";
            profile.tabsKept = true;
        } else {
            profile = console::profileFor(console::Terminfo::load(terminal),
                                          console::LocaleFacts::utf8Locale());
        }
        found = profiles.emplace(terminal, std::move(profile)).first;
    }
    return found->second;
}

struct MotionCase {
    const char* name;
    const char* terminal;
    CursorMotion::Place from;
    CursorMotion::Place to;
    std::string bytes;
};

constexpr CursorMotion::Place unknown{};
// Where the cursor waits to wrap after the row's last column: the row is
// known, the column is not.
constexpr CursorMotion::Place pastTheEndOf(int row) {
    return {row, -1};
}

// The expected bytes are the entries' own strings (infocmp), worked out by
// hand: cup \E[%i%p1%d;%p2%dH, hpa \E[%i%p1%dG, vpa \E[%i%p1%dd, cuf1 \E[C,
// cuf \E[%p1%dC, cub1 ^H, cub \E[%p1%dD, home \E[H, cr \r on xterm-256color,
// linux and screen-256color; vt100 has no hpa or vpa (its padding goes,
// with no line speed); vt52 has a four-byte cup \EY with the row and column
// as characters from space, cuf1 \EC, cub1 \ED, home \EH and no counted
// moves. Of moves as short as each other, the earlier one in the order
// address, home, column address, relative move, carriage return, row
// address is sent. A move up or down (cuu1 \E[A, cuu \E[%p1%dA, ri \EM,
// which moves up a row from any row but the top, cud \E[%p1%dB; cud1 is a
// newline, which the tty may turn into CR LF) may come before one along the
// row, and a newline where the tty makes it CR LF goes to the next row's
// start for two bytes. tek4105's ri is \E[T, which scrolls wherever the
// cursor is: its move up is cuu1 \E[1A.
const MotionCase motionCases[] = {
    {"UnknownPlaceTakesTheAddress", "xterm-256color", unknown, {10, 20}, "\x1b[10;20H"},
    {"UnknownPlaceToTheLastCell", "linux", unknown, {25, 80}, "\x1b[25;80H"},
    {"UnknownPlaceToTheFirstCellGoesHome", "xterm-256color", unknown, {1, 1}, "\x1b[H"},
    {"OtherRowToTheFirstCellGoesHome", "screen-256color", {12, 40}, {1, 1}, "\x1b[H"},
    {"SamePlaceSendsNothing", "xterm-256color", {5, 10}, {5, 10}, ""},
    {"OneRight", "xterm-256color", {5, 10}, {5, 11}, "\x1b[C"},
    {"OneLeft", "xterm-256color", {5, 10}, {5, 9}, "\b"},
    {"ShortHopRight", "xterm-256color", {5, 10}, {5, 14}, "\x1b[4C"},
    {"ColumnAddressBeforeAsLongAMoveLeft", "xterm-256color", {5, 10}, {5, 5}, "\x1b[5G"},
    {"BackspacesWhereShorter", "xterm-256color", {5, 10}, {5, 7}, "\b\b\b"},
    {"ColumnAddressFarLeft", "linux", {5, 70}, {5, 3}, "\x1b[3G"},
    {"CarriageReturnToTheFirstColumn", "xterm-256color", {5, 70}, {5, 1}, "\r"},
    {"ColumnAddressBeforeAsLongACarriageReturn", "xterm-256color", {5, 70}, {5, 2}, "\x1b[2G"},
    {"RowAddressInTheSameColumn", "xterm-256color", {3, 10}, {7, 10}, "\x1b[7d"},
    {"AddressToAnotherRowAndColumn", "xterm-256color", {3, 10}, {7, 12}, "\x1b[7;12H"},
    {"PastTheEndCarriageReturn", "xterm-256color", pastTheEndOf(5), {5, 1}, "\r"},
    {"PastTheEndColumnAddress", "xterm-256color", pastTheEndOf(5), {5, 40}, "\x1b[40G"},
    {"PastTheEndToTheNextRow", "xterm-256color", pastTheEndOf(5), {6, 1}, "\x1b[6;1H"},
    {"NoColumnAddressFarRight", "vt100", {5, 3}, {5, 70}, "\x1b[67C"},
    {"NoColumnAddressCarriageReturnAndOneRight", "vt100", {5, 70}, {5, 2}, "\r\x1b[C"},
    {"NoColumnAddressPastTheEnd", "vt100", pastTheEndOf(5), {5, 30}, "\r\x1b[29C"},
    {"NoRowAddressMovesDown", "vt100", {3, 10}, {7, 10}, "\x1b[4B"},
    {"UpThenBack", "xterm-256color", {12, 63}, {11, 61}, "\x1bM\b\b"},
    {"OneUpByReverseIndex", "linux", {12, 40}, {11, 40}, "\x1bM"},
    {"ToTheTopRowByReverseIndex", "xterm-256color", {2, 7}, {1, 7}, "\x1bM"},
    {"TwoUpByTheCountedMove", "xterm-256color", {12, 40}, {10, 40}, "\x1b[2A"},
    {"PastTheEndNoMoveUp", "xterm-256color", pastTheEndOf(5), {4, 80}, "\x1b[4;80H"},
    {"NoReverseIndexWhereItScrolls", "tek4105", {12, 40}, {11, 40}, "\x1b[1A"},
    {"DownThenBack", "xterm-256color", {11, 63}, {12, 61}, "\x1b[1B\b\b"},
    {"NoNewlineWhereTheTtyKeepsIt", "xterm-256color", {3, 4}, {4, 1}, "\x1b[4d\r"},
    {"NewlineToTheNextRowStart", xtermWithNewline, {3, 4}, {4, 1}, "\n"},
    {"NewlineThenColumnAddress", xtermWithNewline, {11, 70}, {12, 21}, "\n\x1b[21G"},
    {"NewlineOnlyToTheNextRow", xtermWithNewline, {3, 4}, {5, 1}, "\x1b[5d\r"},
    {"NoNewlineWaitingToWrap", xtermWithNewline, pastTheEndOf(3), {14, 1}, "\x1b[14;1H"},
    // Row 5: ' ' + 4, column 70: ' ' + 69.
    {"ShortAddressFarRight", "vt52", {5, 10}, {5, 70}, "\x1bY$e"},
    // \033: a hex escape would take the C in.
    {"ShortAddressOneRight", "vt52", {5, 10}, {5, 11}, "\033C"},
    {"ShortAddressCarriageReturnAndOneRight", "vt52", {5, 10}, {5, 2}, "\r\033C"},
    {"ShortAddressHome", "vt52", unknown, {1, 1}, "\x1bH"},
    {"CarriageReturnBeforeHome", "vt52", {1, 5}, {1, 1}, "\r"},
    {"AddressBeforeALongerHome", addressAndLongHome, {3, 3}, {1, 1}, "<1,1>"},
    {"PastTheEndWithoutCarriageReturn", addressAndLongHome, pastTheEndOf(5), {5, 1}, "<5,1>"},
    // Tab stops at 1, 9, 17, ..., 73; a tab goes to the next one, a back
    // tab to the one before.
    {"TabFromBetweenStops", xtermWithTabs, {5, 10}, {5, 17}, "\t"},
    {"SeveralTabs", xtermWithTabs, {5, 10}, {5, 33}, "\t\t\t"},
    {"TabsPastTheColumnThenBackspace", xtermWithTabs, {5, 10}, {5, 24}, "\t\t\b"},
    {"BackTabFromAStop", xtermWithTabs, {5, 33}, {5, 25}, "\x1b[Z"},
    {"BackTabFromBetweenStops", xtermWithTabs, {5, 30}, {5, 25}, "\x1b[Z"},
    {"CarriageReturnTabAndBackspace", xtermWithTabs, {5, 70}, {5, 8}, "\r\t\b"},
    {"PastTheEndCarriageReturnAndTabs", xtermWithTabs, pastTheEndOf(5), {5, 17}, "\r\t\t"},
    {"UpThenTab", xtermWithTabs, {12, 10}, {11, 17}, "\x1bM\t"},
    // The stop at 81 is not the row's: no tab from 73 on, which would go
    // to column 80 or, on a wider window, past it.
    {"NoTabPastTheLastStop", xtermWithTabs, {5, 74}, {5, 80}, "\x1b[6C"},
    {"NoTabsWhereTheTtyExpandsThem", "xterm-256color", {5, 10}, {5, 17}, "\x1b[7C"},
    {"NoTabsWithoutStops", xtermWithoutStops, {5, 10}, {5, 17}, "\x1b[7C"},
    {"NoBackTabsWithoutStops", xtermWithoutStops, {5, 33}, {5, 25}, "\x1b[8D"},
    {"NoTabWithoutHt", xtermWithBackTabsOnly, {5, 10}, {5, 17}, "\x1b[7C"},
    {"BackTabWithoutHt", xtermWithBackTabsOnly, {5, 33}, {5, 25}, "\x1b[Z"},
    {"NoBackTabWithoutCbt", linuxWithTabs, {5, 33}, {5, 25}, "\x1b[8D"},
    {"RowStartAndTabOnLinux", linuxWithTabs, {5, 70}, {5, 8}, "\r\t\b"},
    {"NewlineThenTabs", linuxWithTabs, {11, 70}, {12, 17}, "\n\t\t"},
};

class CursorMotionTest : public testing::TestWithParam<MotionCase> {};

TEST_P(CursorMotionTest, SendsTheShortestWayAndStandsThere) {
    const MotionCase& c = GetParam();
    const CursorMotion motion(profileOf(c.terminal));
    std::string out = "before";
    CursorMotion::Place at = c.from;
    motion.moveTo(out, c.to.row, c.to.column, at);
    EXPECT_EQ(out, "before" + c.bytes) << c.terminal;
    EXPECT_EQ(at.row, c.to.row);
    EXPECT_EQ(at.column, c.to.column);
}

INSTANTIATE_TEST_SUITE_P(Moves, CursorMotionTest, testing::ValuesIn(motionCases),
                         [](const testing::TestParamInfo<MotionCase>& motion) {
                             return std::string(motion.param.name);
                         });

// The length of an address is known before the address is made, and stays
// so once it is.
TEST(CursorMotionTest, AddressLengthMatchesTheAddress) {
    const CursorMotion motion(profileOf("xterm-256color"));
    EXPECT_EQ(motion.cursorAddressLength(10, 20), 8u);
    EXPECT_EQ(motion.cursorAddress(3, 4), "\x1b[3;4H");
    EXPECT_EQ(motion.cursorAddress(10, 20), "\x1b[10;20H");
    EXPECT_EQ(motion.cursorAddressLength(10, 20), 8u);
    EXPECT_EQ(motion.cursorAddressLength(3, 4), 6u);
}

}  // namespace

namespace {

// The price of a move, worked out from the lengths alone, is what the move
// sends on the line (a newline as CR LF where the tty makes it so), from
// anywhere to anywhere, on terminals with each kind of motion.
TEST(CursorMotionTest, TheLengthOfAMoveIsWhatItSends) {
    for (const char* terminal :
         {"xterm-256color", xtermWithNewline, "linux", "screen-256color", "vt100", "vt52",
          addressAndLongHome, xtermWithTabs, xtermWithBackTabsOnly, linuxWithTabs}) {
        const TerminalProfile& profile = profileOf(terminal);
        const CursorMotion motion(profile);
        const int rows[] = {1, 2, 5, 12, 13, 24, 25};
        // Around the tab stops (1, 9, ..., 65, 73) too.
        const int columns[] = {-1, 1, 2, 7, 8, 9, 10, 24, 25, 40, 41, 64, 73, 74, 79, 80};
        for (const int fromRow : {-1, 1, 2, 5, 12, 13, 24, 25}) {
            for (const int fromColumn : columns) {
                for (const int row : rows) {
                    for (const int column : columns) {
                        if (column < 1) {
                            continue;
                        }
                        CursorMotion::Place at{fromRow, fromColumn};
                        const std::size_t priced = motion.moveLength(row, column, at);
                        std::string out;
                        motion.moveTo(out, row, column, at);
                        const auto newlines = static_cast<std::size_t>(
                            profile.newline.empty() ? 0 : std::count(out.begin(), out.end(), '\n'));
                        ASSERT_EQ(priced, out.size() + newlines)
                            << terminal << " from " << fromRow << "," << fromColumn << " to " << row
                            << "," << column;
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// The way back to a left margin must land there whether the margin is held
// (a carriage return stops at it) or not (it goes to column 1): fed to an
// emulator after a write at the right margin, with the margins set and
// without, it ends at the left one; and it is offered only where tabs may
// be used.
TEST(CursorMotionTest, TheWayBackToALeftMarginLandsThereWithOrWithoutIt) {
    struct Case {
        const char* terminal;
        int left;
        const char* way;  // nullptr: none
    };
    const Case cases[] = {
        {xtermWithTabs, 8, "\r\t\b"},      {xtermWithTabs, 1, "\r"},
        {xtermWithTabs, 2, "\r\t\x1b[7D"}, {xtermWithTabs, 9, nullptr},
        {xtermWithTabs, 20, nullptr},      {xtermWithoutStops, 8, nullptr},
        {"xterm-256color", 8, nullptr},    {"xterm-256color", 1, "\r"},
    };
    for (const Case& c : cases) {
        const TerminalProfile& profile = profileOf(c.terminal);
        const CursorMotion motion(profile);
        const std::size_t length = motion.toLeftMarginLength(c.left);
        if (c.way == nullptr) {
            EXPECT_EQ(length, 0U) << c.terminal << " to " << c.left;
            continue;
        }
        std::string out;
        motion.appendToLeftMargin(out, c.left);
        EXPECT_EQ(out, c.way) << c.terminal << " to " << c.left;
        EXPECT_EQ(length, out.size()) << c.terminal << " to " << c.left;
        // The emulator's carriage return goes to column 1 within margins too;
        // xterm's goes to the left margin, as the address stands in for here.
        for (const bool held : {true, false}) {
            e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
            const std::string margins = held ? profile.setMargins(c.left, 71) : std::string();
            std::string way = out;
            if (held) {
                way.replace(0, profile.carriageReturn.size(), profile.cursorAddress(23, c.left));
            }
            terminal.feed(margins);
            terminal.feed(profile.cursorAddress(23, 71));
            terminal.feed("x");
            terminal.feed(way);
            EXPECT_EQ(terminal.cursorRow(), 23) << c.terminal << " to " << c.left;
            EXPECT_EQ(terminal.cursorColumn(), c.left)
                << c.terminal << " to " << c.left << (held ? ", margins held" : "");
        }
    }
}

}  // namespace
