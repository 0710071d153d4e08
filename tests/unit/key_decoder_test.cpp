/*
 * Feeds raw terminal bytes to KeyDecoder and compares the key texts it gives with tables of
 * expected ones. Most checks go through decodeSplit, which cuts the input in two, drains the
 * decoder after each part and once more as idle, so a sequence that arrives in pieces must decode
 * like one that arrives whole. The bindings come from terminfoBindings, and the suites that run
 * over several terminals fail an assertion when an entry gives none. The closing tests cover
 * waiting, the buffer limit, missing bindings and random bytes.
 */
#include "keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "escaped_bytes.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::KeyDecoder;
using console::KeyText;
using testing_support::escapedBytes;
using testing_support::terminfoBindings;

// An extended key is two characters, NUL and then the code. The braces build the text from a list,
// so the NUL counts as content instead of ending it. Codes above 127, such as 133, may turn
// negative in a signed char but keep their byte value.
KeyText ext(int code) {
    return KeyText{'\0', static_cast<char>(code)};
}
// The parentheses matter: with braces the 1 would become a character of its own and the text would
// have two.
KeyText ch(char c) {
    return KeyText(1, c);
}
// An empty text is a key press that was taken but means nothing. It differs from std::nullopt,
// which says that no key press is ready.
const KeyText discarded;

// Escape followed by `rest`; keeps hex escapes from swallowing the next letter.
std::string E(const std::string& rest) {
    return "\x1b" + rest;
}

// Every key press the decoder gives for what it holds now.
void drain(KeyDecoder& decoder, bool idle, std::vector<KeyText>& into) {
    // The loop tests the optional, not the text in it, so a discarded press is collected as an
    // empty entry and does not end the loop.
    while (auto key = decoder.next(idle)) {
        into.push_back(*key);
    }
}

// The key presses for `bytes` fed in two parts split at `split`, with the
// decoder asked after each part, then once more after the input went idle.
std::vector<KeyText> decodeSplit(const std::vector<console::KeyBinding>& bindings,
                                 const std::string& bytes, std::size_t split, bool utf8 = true) {
    // A new decoder for each call keeps bytes held from one split out of the next. Without UTF-8
    // the bytes beyond ASCII are taken one by one.
    KeyDecoder decoder(bindings, utf8);
    std::vector<KeyText> keys;
    // The split may be 0, which feeds an empty first part, up to bytes.size(), which leaves the
    // second part empty. Anything larger makes substr throw.
    decoder.feed(bytes.substr(0, split));
    // Draining here makes the decoder judge an unfinished prefix. If it gave a key too early, the
    // result would hold an extra or a wrong entry.
    drain(decoder, false, keys);
    decoder.feed(bytes.substr(split));
    drain(decoder, false, keys);
    // Only an idle drain settles input that could still grow, such as a lone Escape, so it has to
    // come after both parts are in.
    drain(decoder, true, keys);
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and do not
    // compile in a function that has a result.
    EXPECT_EQ(decoder.buffered(), 0U);
    return keys;
}

// googletest accepts only letters, digits and underscores in the name of a parameterised test, so
// "Shift F1" becomes "Shift_F1". Two rows of one table that differ only in punctuation would get
// the same name, which googletest refuses.
std::string testName(std::string text) {
    for (char& c : text) {
        // std::isalnum is undefined for negative values, which a plain char can hold, hence the
        // cast.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return text;
}

// ---------------------------------------------------------------------------
// What each terminal really sends for a key, and the key text it must give.

struct TerminalCase {
    // The terminal picks the bindings and is also part of the test's name, so the same key may
    // appear once under each terminal.
    const char* term;
    const char* key;
    std::string bytes;
    KeyText expected;
};

// googletest finds this through the argument's namespace, so it has to stay beside the type. The
// bytes are escaped because control bytes would otherwise go raw into the log.
void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.term << " " << c.key << " [" << escapedBytes(c.bytes) << "]";
}

// In xterm's sequences the number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl, so 5 is Ctrl and 6 is Ctrl+Shift. For F1 to F10 the plain codes start at 59, Shift at 84,
// Ctrl at 94 and Alt at 104: Shift F5 is 84 + 4 = 88 and Alt F3 is 104 + 2 = 106. F11 and F12 have
// 133 and 134 plain, then pairs from 135 for Shift, 137 for Ctrl and 139 for Alt. Combined
// modifiers have no code and are discarded.
const std::vector<TerminalCase> terminalCases{
    // xterm in application mode (the program sends smkx) and in normal mode.
    {"xterm-256color", "F1", E("OP"), ext(59)},
    {"xterm-256color", "F5", E("[15~"), ext(63)},
    {"xterm-256color", "F10", E("[21~"), ext(68)},
    {"xterm-256color", "F11", E("[23~"), ext(133)},
    {"xterm-256color", "F12", E("[24~"), ext(134)},
    {"xterm-256color", "Shift F1", E("[1;2P"), ext(84)},
    {"xterm-256color", "Shift F5", E("[15;2~"), ext(88)},
    {"xterm-256color", "Shift F12", E("[24;2~"), ext(136)},
    {"xterm-256color", "Ctrl F1", E("[1;5P"), ext(94)},
    {"xterm-256color", "Ctrl F12", E("[24;5~"), ext(138)},
    {"xterm-256color", "Alt F3", E("[1;3R"), ext(106)},
    {"xterm-256color", "Alt F10", E("[21;3~"), ext(113)},
    {"xterm-256color", "Alt F12", E("[24;3~"), ext(140)},
    {"xterm-256color", "Ctrl Shift F1", E("[1;6P"), discarded},
    {"xterm-256color", "Alt Shift F2", E("[1;4Q"), discarded},
    {"xterm-256color", "Up app", E("OA"), ext(72)},
    {"xterm-256color", "Up normal", E("[A"), ext(72)},
    {"xterm-256color", "Down normal", E("[B"), ext(80)},
    {"xterm-256color", "Left app", E("OD"), ext(75)},
    {"xterm-256color", "Right normal", E("[C"), ext(77)},
    {"xterm-256color", "Home app", E("OH"), ext(71)},
    {"xterm-256color", "Home normal", E("[H"), ext(71)},
    {"xterm-256color", "End app", E("OF"), ext(79)},
    {"xterm-256color", "End normal", E("[F"), ext(79)},
    {"xterm-256color", "Page Up", E("[5~"), ext(73)},
    {"xterm-256color", "Page Down", E("[6~"), ext(81)},
    {"xterm-256color", "Insert", E("[2~"), ext(82)},
    {"xterm-256color", "Delete", E("[3~"), ext(83)},
    {"xterm-256color", "Ctrl Left", E("[1;5D"), ext(115)},
    {"xterm-256color", "Ctrl Right", E("[1;5C"), ext(116)},
    {"xterm-256color", "Ctrl End", E("[1;5F"), ext(117)},
    {"xterm-256color", "Ctrl Page Down", E("[6;5~"), ext(118)},
    {"xterm-256color", "Ctrl Home", E("[1;5H"), ext(119)},
    {"xterm-256color", "Ctrl Page Up", E("[5;5~"), ext(132)},
    {"xterm-256color", "Ctrl Up", E("[1;5A"), discarded},
    {"xterm-256color", "Shift Up", E("[1;2A"), discarded},
    {"xterm-256color", "Alt Delete", E("[3;3~"), discarded},
    {"xterm-256color", "Ctrl Delete", E("[3;5~"), discarded},
    {"xterm-256color", "Shift Tab", E("[Z"), ext(15)},
    {"xterm-256color", "Backspace", "\x7f", ch(8)},
    {"xterm-256color", "keypad Enter", E("OM"), ch(13)},
    // The entry's ka1, kc3 and kb2 are the keypad's 7, 3 and 5, which give
    // their characters; with Num Lock off the keypad's 5 sends kbeg.
    {"xterm-256color", "keypad 7", E("Ow"), ch('7')},
    {"xterm-256color", "keypad 3", E("Os"), ch('3')},
    {"xterm-256color", "keypad 5", E("Ou"), ch('5')},
    {"xterm-256color", "keypad begin", E("OE"), discarded},
    {"xterm", "F1", E("OP"), ext(59)},
    {"xterm", "Shift F5", E("[15;2~"), ext(88)},
    {"xterm", "Ctrl F12", E("[24;5~"), ext(138)},
    {"xterm", "Alt F3", E("[1;3R"), ext(106)},
    {"xterm", "Up normal", E("[A"), ext(72)},
    {"xterm", "Home normal", E("[H"), ext(71)},
    // screen's entry lists plain keys only; modified keys arrive as the
    // outer terminal or tmux sends them.
    {"screen-256color", "F1", E("OP"), ext(59)},
    {"screen-256color", "F5", E("[15~"), ext(63)},
    {"screen-256color", "Shift F1", E("[1;2P"), ext(84)},
    {"screen-256color", "Shift F5", E("[15;2~"), ext(88)},
    {"screen-256color", "Ctrl F12", E("[24;5~"), ext(138)},
    {"screen-256color", "Alt F3", E("[1;3R"), ext(106)},
    {"screen-256color", "Up app", E("OA"), ext(72)},
    {"screen-256color", "Up normal", E("[A"), ext(72)},
    {"screen-256color", "Home", E("[1~"), ext(71)},
    {"screen-256color", "End", E("[4~"), ext(79)},
    {"screen-256color", "Ctrl Left", E("[1;5D"), ext(115)},
    {"screen-256color", "Ctrl Up", E("[1;5A"), discarded},
    {"screen-256color", "Shift Tab", E("[Z"), ext(15)},
    {"tmux-256color", "F1", E("OP"), ext(59)},
    {"tmux-256color", "F11", E("[23~"), ext(133)},
    {"tmux-256color", "Shift F1", E("[1;2P"), ext(84)},
    {"tmux-256color", "Shift F5", E("[15;2~"), ext(88)},
    {"tmux-256color", "Ctrl F12", E("[24;5~"), ext(138)},
    {"tmux-256color", "Alt F3", E("[1;3R"), ext(106)},
    {"tmux-256color", "Up app", E("OA"), ext(72)},
    {"tmux-256color", "Up normal", E("[A"), ext(72)},
    {"tmux-256color", "Home", E("[1~"), ext(71)},
    {"tmux-256color", "End", E("[4~"), ext(79)},
    {"tmux-256color", "Ctrl Left", E("[1;5D"), ext(115)},
    {"tmux-256color", "Ctrl Up", E("[1;5A"), discarded},
    {"tmux-256color", "Shift Tab", E("[Z"), ext(15)},
    {"tmux-256color", "Alt y", E("y"), ext(21)},
    // The Linux console: Shift with F1 to F10 sends F11 to F20, so Shift+F1
    // and Shift+F2 cannot be told from F11 and F12; Ctrl with an F key sends
    // the plain key, Alt with one switches consoles.
    {"linux", "F1", E("[[A"), ext(59)},
    {"linux", "F5", E("[[E"), ext(63)},
    {"linux", "F6", E("[17~"), ext(64)},
    {"linux", "F11", E("[23~"), ext(133)},
    {"linux", "F12", E("[24~"), ext(134)},
    {"linux", "Shift F3", E("[25~"), ext(86)},
    {"linux", "Shift F5", E("[28~"), ext(88)},
    {"linux", "Shift F10", E("[34~"), ext(93)},
    {"linux", "Up normal", E("[A"), ext(72)},
    {"linux", "Up app", E("OA"), ext(72)},
    {"linux", "Home", E("[1~"), ext(71)},
    {"linux", "End", E("[4~"), ext(79)},
    {"linux", "Delete", E("[3~"), ext(83)},
    {"linux", "keypad centre", E("[G"), discarded},
    {"linux", "Shift Tab", E("\t"), ext(15)},
    {"linux", "Backspace", "\x7f", ch(8)},
    // rxvt marks Shift, Ctrl and Ctrl+Shift in the final byte ($ ^ @) and
    // Alt by an Escape in front of the key's sequence.
    {"rxvt-unicode-256color", "F1", E("[11~"), ext(59)},
    {"rxvt-unicode-256color", "F5", E("[15~"), ext(63)},
    {"rxvt-unicode-256color", "F11", E("[23~"), ext(133)},
    {"rxvt-unicode-256color", "Shift F3", E("[25~"), ext(86)},
    {"rxvt-unicode-256color", "Shift F5", E("[28~"), ext(88)},
    {"rxvt-unicode-256color", "Shift F11", E("[23$"), ext(135)},
    {"rxvt-unicode-256color", "Shift F12", E("[24$"), ext(136)},
    {"rxvt-unicode-256color", "Ctrl F1", E("[11^"), ext(94)},
    {"rxvt-unicode-256color", "Ctrl F12", E("[24^"), ext(138)},
    {"rxvt-unicode-256color", "Ctrl Shift F11", E("[23@"), discarded},
    {"rxvt-unicode-256color", "Alt F3", E(E("[13~")), ext(106)},
    {"rxvt-unicode-256color", "Alt F12", E(E("[24~")), ext(140)},
    {"rxvt-unicode-256color", "Alt Shift F5", E(E("[28~")), discarded},
    {"rxvt-unicode-256color", "Alt Up", E(E("[A")), discarded},
    {"rxvt-unicode-256color", "Up normal", E("[A"), ext(72)},
    {"rxvt-unicode-256color", "Up app", E("OA"), ext(72)},
    {"rxvt-unicode-256color", "Shift Up", E("[a"), discarded},
    {"rxvt-unicode-256color", "Ctrl Up", E("Oa"), discarded},
    {"rxvt-unicode-256color", "Home", E("[7~"), ext(71)},
    {"rxvt-unicode-256color", "End", E("[8~"), ext(79)},
    {"rxvt-unicode-256color", "Ctrl Home", E("[7^"), ext(119)},
    {"rxvt-unicode-256color", "Ctrl End", E("[8^"), ext(117)},
    {"rxvt-unicode-256color", "Ctrl Left", E("Od"), ext(115)},
    {"rxvt-unicode-256color", "Ctrl Right", E("Oc"), ext(116)},
    {"rxvt-unicode-256color", "Ctrl Page Up", E("[5^"), ext(132)},
    {"rxvt-unicode-256color", "Ctrl Page Down", E("[6^"), ext(118)},
    {"rxvt-unicode-256color", "Shift Delete", E("[3$"), discarded},
    {"rxvt-unicode-256color", "Shift Tab", E("[Z"), ext(15)},
    {"rxvt-unicode-256color", "keypad Enter", E("OM"), ch(13)},
    {"rxvt-unicode-256color", "keypad 9", E("Oy"), ch('9')},
};

class TerminalKeys : public testing::TestWithParam<TerminalCase> {};

// The key alone, and followed by "y" with the bytes split at every point: the
// key is taken whole and the next key is not lost.
TEST_P(TerminalKeys, DecodesWholeAndSplitAtEveryByte) {
    const TerminalCase& c = GetParam();
    const auto& bindings = terminfoBindings(c.term);
    // Stops here when the entry gives no bindings, which would otherwise show up as a row of wrong
    // keys.
    ASSERT_FALSE(bindings.empty()) << "no terminfo entry for " << c.term;

    KeyDecoder decoder(bindings);
    decoder.feed(c.bytes);
    // Asked with idle false: a complete sequence has to come out at once, without waiting to see
    // whether more bytes follow.
    EXPECT_EQ(decoder.next(false), c.expected);
    EXPECT_EQ(decoder.buffered(), 0U);

    const std::vector<KeyText> expected{c.expected, "y"};
    // The "y" is always in the second part. For the three bytes of ESC O P the splits run from 0
    // to 3; at 1 the decoder first sees a lone Escape and at 2 what could be Alt+Shift+O, and it
    // must hold back both times.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
        EXPECT_EQ(decodeSplit(bindings, c.bytes + "y", split), expected) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(RealEntries, TerminalKeys, testing::ValuesIn(terminalCases),
                         [](const testing::TestParamInfo<TerminalCase>& p) {
                             // The terminal comes first, so F1 under "xterm" becomes xterm_F1 and
                             // stays apart from xterm_256color_F1.
                             return testName(std::string(p.param.term) + "_" + p.param.key);
                         });

// ---------------------------------------------------------------------------
// Rules that do not depend on the terminal, on xterm's bindings.

struct BytesCase {
    // Becomes the test's name through testName, so it has to stay unique within its table even
    // after punctuation is replaced.
    const char* what;
    // A std::string and not a C string, as one row is a single NUL byte, which would read as
    // empty.
    std::string bytes;
    std::vector<KeyText> expected;  // after the input has gone idle
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.what << " [" << escapedBytes(c.bytes) << "]";
}

// The rows for malformed UTF-8 fix how many presses are lost. A prefix that was valid so far goes
// as one, so e2 82 before "y" is one discarded press. A byte that can start nothing, or whose
// follower is not allowed, goes alone: c0 af gives two and ed a0 80 gives three. In an escape
// sequence a control byte ends it and still counts as its own key, so ESC [ 1 and Enter give a
// discarded press and then Enter. Printable characters beyond ASCII are expected in their code
// page 437 form, such as 82 for e acute.
const std::vector<BytesCase> bytesCases{
    {"letters", "yY", {"y", "Y"}},
    {"control keys", "\r\t\x08\x03\x1a", {ch(13), ch(9), ch(8), ch(3), ch(26)}},
    {"delete is backspace", "\x7f", {ch(8)}},
    {"nul is ctrl 2", std::string(1, '\0'), {ext(3)}},
    {"three keys typed ahead", "abc", {"a", "b", "c"}},
    {"alt q and shift q", E("q") + E("Q"), {ext(16), ext(16)}},
    {"alt p", E("p"), {ext(25)}},
    {"alt a", E("a"), {ext(30)}},
    {"alt l", E("l"), {ext(38)}},
    {"alt z", E("z"), {ext(44)}},
    {"alt m", E("M"), {ext(50)}},
    {"alt 1", E("1"), {ext(120)}},
    {"alt 0", E("0"), {ext(129)}},
    {"alt minus", E("-"), {ext(130)}},
    {"alt equals", E("="), {ext(131)}},
    {"alt shift o once idle", E("O"), {ext(24)}},
    {"lone escape once idle", E(""), {ch(27)}},
    {"alt punctuation", E("!") + "y", {discarded, "y"}},
    {"alt space", E(" ") + "y", {discarded, "y"}},
    {"alt enter", E("\r") + "y", {discarded, "y"}},
    {"alt tab", E("\t") + "y", {discarded, "y"}},
    {"alt backspace", E("\x7f") + "y", {discarded, "y"}},
    {"alt escape", E(E("")) + "y", {discarded, "y"}},
    {"alt escape once idle", E(E("")), {discarded}},
    {"alt bracket once idle", E("["), {discarded}},
    {"alt e acute", E("\xc3\xa9") + "y", {discarded, "y"}},
    {"unknown control sequence", E("[99~") + "y", {discarded, "y"}},
    {"private parameters", E("[?1;2c") + "y", {discarded, "y"}},
    {"intermediate byte", E("[1 q") + "y", {discarded, "y"}},
    {"focus report", E("[I") + "y", {discarded, "y"}},
    {"too many parameters", E("[1;5;5D") + "y", {discarded, "y"}},
    {"modifier out of range", E("[1;9D") + "y", {discarded, "y"}},
    {"unknown single shift", E("Oz") + "y", {discarded, "y"}},
    {"single shift with modifier", E("O2P"), {ext(84)}},
    {"incomplete sequence once idle", E("[1;5"), {discarded}},
    {"control byte breaks a sequence", E("[1\r"), {discarded, ch(13)}},
    {"alt with broken sequence", E(E("[1\r")), {discarded, ch(13)}},
    {"e acute", "\xc3\xa9", {ch('\x82')}},
    {"sharp s", "\xc3\x9f", {ch('\xe1')}},
    {"light shade", "\xe2\x96\x91", {ch('\xb0')}},
    {"euro has no glyph",
     "\xe2\x82\xac"
     "y",
     {discarded, "y"}},
    {"emoji has no glyph",
     "\xf0\x9f\x98\x80"
     "y",
     {discarded, "y"}},
    {"alpha is reserved", "\xce\xb1", {discarded}},
    {"identical to is reserved", "\xe2\x89\xa1", {discarded}},
    {"superscript two is reserved", "\xc2\xb2", {discarded}},
    {"lead byte without continuation", "\xc3y", {discarded, "y"}},
    {"truncated three byte character", "\xe2\x82y", {discarded, "y"}},
    {"lone continuation byte", "\x80y", {discarded, "y"}},
    {"invalid byte", "\xffy", {discarded, "y"}},
    {"overlong encoding", "\xc0\xafy", {discarded, discarded, "y"}},
    {"surrogate", "\xed\xa0\x80y", {discarded, discarded, discarded, "y"}},
    {"truncated character once idle", "\xe2\x82", {discarded}},
};

class DecoderRules : public testing::TestWithParam<BytesCase> {};

// No "y" is added here, unlike in the other suites, because it would change the rows that depend
// on idle input: Escape followed by "y" is Alt+Y. Rows that need to show the next key carry their
// own "y".
TEST_P(DecoderRules, GivesKeysSplitAtEveryByte) {
    const BytesCase& c = GetParam();
    const auto& bindings = terminfoBindings("xterm-256color");
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
        EXPECT_EQ(decodeSplit(bindings, c.bytes, split), c.expected) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Xterm, DecoderRules, testing::ValuesIn(bytesCases),
                         [](const testing::TestParamInfo<BytesCase>& p) {
                             return testName(p.param.what);
                         });

// ---------------------------------------------------------------------------
// Home, End and F1 to F5 in the forms terminals send beside their entry
// (PuTTY, screen and tmux behind an xterm entry, rxvt), on every entry, and
// with modifiers in xterm's way.

const std::vector<BytesCase> commonFormCases{
    {"home 1 tilde", E("[1~"), {ext(71)}}, {"home 7 tilde", E("[7~"), {ext(71)}},
    {"home H", E("[H"), {ext(71)}},        {"home O H", E("OH"), {ext(71)}},
    {"end 4 tilde", E("[4~"), {ext(79)}},  {"end 8 tilde", E("[8~"), {ext(79)}},
    {"end F", E("[F"), {ext(79)}},         {"end O F", E("OF"), {ext(79)}},
    {"F1", E("[11~"), {ext(59)}},          {"F2", E("[12~"), {ext(60)}},
    {"F3", E("[13~"), {ext(61)}},          {"F4", E("[14~"), {ext(62)}},
    {"F5", E("[15~"), {ext(63)}},          {"ctrl home", E("[1;5H"), {ext(119)}},
    {"ctrl end", E("[1;5F"), {ext(117)}},  {"shift F1", E("[11;2~"), {ext(84)}},
    {"ctrl F1", E("[11;5~"), {ext(94)}},   {"alt F1", E("[11;3~"), {ext(104)}},
    {"ctrl F5", E("[15;5~"), {ext(98)}},
};

// Shares BytesCase with the rules above, but takes each row through the entries of all tested
// terminals.
class CommonKeyForms : public testing::TestWithParam<BytesCase> {};

// Each followed by "y", split at every byte.
TEST_P(CommonKeyForms, AreTheirKeysOnEveryEntry) {
    const BytesCase& c = GetParam();
    std::vector<KeyText> expected = c.expected;
    // The following "y" proves that the sequence ended exactly at its last byte: one byte too few
    // would leave a stray character, one too many would swallow the "y".
    expected.emplace_back("y");
    for (const std::string& term : testing_support::testedTerminals()) {
        const auto& bindings = terminfoBindings(term);
        // Ends the test for this row at the first terminal without bindings, so the terminals
        // after it are not tried.
        ASSERT_FALSE(bindings.empty()) << "no terminfo entry for " << term;
        const std::string bytes = c.bytes + "y";
        // Here the splits run past the "y" as well, so the last one feeds everything in the first
        // part and nothing in the second.
        for (std::size_t split = 0; split <= bytes.size(); ++split) {
            EXPECT_EQ(decodeSplit(bindings, bytes, split), expected)
                << term << ", split at " << split;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, CommonKeyForms, testing::ValuesIn(commonFormCases),
                         [](const testing::TestParamInfo<BytesCase>& p) {
                             return testName(p.param.what);
                         });

// ---------------------------------------------------------------------------
// The keypad in application mode sends the same codes on every terminal,
// whatever its entry lists: tmux's and screen's list none of them.

const std::vector<BytesCase> keypadCases{
    {"0", E("Op"), {ch('0')}},
    {"1", E("Oq"), {ch('1')}},
    {"2", E("Or"), {ch('2')}},
    {"3", E("Os"), {ch('3')}},
    {"4", E("Ot"), {ch('4')}},
    {"5", E("Ou"), {ch('5')}},
    {"6", E("Ov"), {ch('6')}},
    {"7", E("Ow"), {ch('7')}},
    {"8", E("Ox"), {ch('8')}},
    {"9", E("Oy"), {ch('9')}},
    {"times", E("Oj"), {ch('*')}},
    {"plus", E("Ok"), {ch('+')}},
    {"comma", E("Ol"), {ch(',')}},
    {"minus", E("Om"), {ch('-')}},
    {"point", E("On"), {ch('.')}},
    {"divide", E("Oo"), {ch('/')}},
    {"enter", E("OM"), {ch(13)}},
    {"equals", E("OX"), {ch('=')}},
    // With a modifier: xterm's parameter after the O, the longer form, and
    // the control sequence libvterm sends. Shift leaves the character.
    {"shift plus", E("O2k"), {ch('+')}},
    {"shift enter long form", E("O1;2M"), {ch(13)}},
    {"shift 0 control sequence", E("[1;2p"), {ch('0')}},
    {"ctrl plus", E("O5k"), {discarded}},
    {"ctrl enter control sequence", E("[1;5M"), {discarded}},
    {"alt 7 long form", E("O1;3w"), {discarded}},
    {"ctrl alt shift equals", E("O8X"), {discarded}},
    {"modifier out of range", E("O9k"), {discarded}},
    {"alt with the keypad's enter", E(E("OM")), {discarded}},
};

class ApplicationKeypad : public testing::TestWithParam<BytesCase> {};

// Each followed by "y", split at every byte.
TEST_P(ApplicationKeypad, GivesTheKeysCharacterOnEveryEntry) {
    // The modifier digit counts as in xterm's other sequences: O2k is Shift and keeps the plus
    // sign, O5k is Ctrl, and O8X is 1 + 1 + 2 + 4, all three together. The last two are discarded,
    // as is the out of range O9k, but still taken whole, so the "y" after them survives.
    const BytesCase& c = GetParam();
    std::vector<KeyText> expected = c.expected;
    expected.emplace_back("y");
    // One entry that lists some keypad keys and two that list none must give the same characters.
    for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color"}) {
        const auto& bindings = terminfoBindings(term);
        ASSERT_FALSE(bindings.empty()) << "no terminfo entry for " << term;
        const std::string bytes = c.bytes + "y";
        for (std::size_t split = 0; split <= bytes.size(); ++split) {
            EXPECT_EQ(decodeSplit(bindings, bytes, split), expected)
                << term << ", split at " << split;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeEntries, ApplicationKeypad, testing::ValuesIn(keypadCases),
                         [](const testing::TestParamInfo<BytesCase>& p) {
                             return testName(p.param.what);
                         });

// Escape is both a key and the start of every sequence, so only silence can tell the two apart.
TEST(KeyDecoder, EscapeWaitsUntilInputIsIdle) {
    KeyDecoder decoder(terminfoBindings("xterm-256color"));
    // Idle with nothing held gives no key press, not a discarded one; otherwise a caller polling
    // an idle keyboard would see endless presses.
    EXPECT_EQ(decoder.next(true), std::nullopt);
    decoder.feed("\x1b");
    EXPECT_EQ(decoder.next(false), std::nullopt);
    // The held Escape still counts as buffered, which lets a caller see that something is pending.
    EXPECT_EQ(decoder.buffered(), 1U);
    EXPECT_EQ(decoder.next(true), ch(27));
    EXPECT_EQ(decoder.next(true), std::nullopt);
}

TEST(KeyDecoder, DiscardedKeyIsOnePressAndTheNextFollows) {
    KeyDecoder decoder(terminfoBindings("xterm-256color"));
    // Alt+Enter, Ctrl+Up and "n" in one feed. Each next() takes a single press, so the six bytes
    // of ESC [ 1 ; 5 A must go as one.
    decoder.feed(E("\r") + E("[1;5A") + "n");
    EXPECT_EQ(decoder.next(false), discarded);
    EXPECT_EQ(decoder.next(false), discarded);
    EXPECT_EQ(decoder.next(false), "n");
    EXPECT_EQ(decoder.next(false), std::nullopt);
}

TEST(KeyDecoder, WithoutUtf8EveryByteBeyondAsciiIsACharacter) {
    const auto& bindings = terminfoBindings("xterm-256color");
    // e with acute and u with grave in ISO 8859-1, then code page 437's
    // forms of them; a character code page 437 has no form for, and one
    // whose form the keyboard reserves, are characters all the same.
    const std::vector<KeyText> expected{ch('\x82'), ch('\x97'), "?", "?", "?", "y"};
    // In UTF-8 e9 would open a three-byte character and be held. Here the split right after it
    // checks that the byte is a key by itself, and six bytes give six keys, with "?" where no
    // usable form exists.
    EXPECT_EQ(decodeSplit(bindings, "\xe9\xf9\x80\xa9\xf0y", 1, false), expected);
}

TEST(KeyDecoder, UnterminatedSequenceIsCappedAndDropped) {
    KeyDecoder decoder(terminfoBindings("xterm-256color"));
    decoder.feed(E("["));
    std::vector<KeyText> keys;
    // Digits are parameters and never end the sequence, so without a limit the buffer would grow
    // to 1002 bytes.
    for (int i = 0; i < 1000; ++i) {
        decoder.feed("1");
        drain(decoder, false, keys);
        // Checked after every digit, since a look at the end alone could miss a buffer that had
        // grown too far and was then dropped.
        ASSERT_LE(decoder.buffered(), 32U);
    }
    // ASSERT, because front() on an empty vector is undefined. Only the first key is checked; what
    // the digits after the drop turn into is left open.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), discarded);
}

// The split at 2 falls between the O and the A. Without bindings the arrow has no meaning but is
// still one press of three bytes, while Alt+Q gets its code 16 without any binding.
TEST(KeyDecoder, WithoutBindingsSequencesAreStillTakenWhole) {
    const std::vector<KeyText> expected{discarded, ext(16), "y"};
    EXPECT_EQ(decodeSplit({}, E("OA") + E("q") + "y", 2), expected);
}

// Random bytes rich in the bytes of escape sequences: whatever arrives, the
// decoder ends with nothing held and gives the same keys however the bytes
// are split.
TEST(KeyDecoder, AnyBytesSplitAnywhereGiveTheSameKeys) {
    // Repeated bytes are drawn more often: Escape is in here three times, and the bracket, the O
    // and the semicolon twice each, so that many rounds contain real or nearly real sequences.
    static constexpr std::string_view alphabet =
        "\x1b\x1b\x1b[[OO0123456789;;~$^@ABCDHPQRSZaqy\r\x7f\xc3\xa9\xe2\x82\xac\xff";
    // The fixed seed repeats the same rounds on every run with the same standard library, so a
    // failure can be reproduced. The generator runs on across terminals, so each one gets
    // different bytes.
    std::mt19937 random(639);
    for (const std::string& term : testing_support::testedTerminals()) {
        const auto& bindings = terminfoBindings(term);
        for (int round = 0; round < 200; ++round) {
            std::string bytes;
            const int length = std::uniform_int_distribution<int>(1, 40)(random);
            for (int i = 0; i < length; ++i) {
                // Both bounds of the distribution are included, hence size() - 1.
                bytes += alphabet[std::uniform_int_distribution<std::size_t>(
                    0, alphabet.size() - 1)(random)];
            }
            // One byte at a time is the finest split there is, and its keys are the reference for
            // the split in two below.
            KeyDecoder byByte(bindings);
            std::vector<KeyText> keys;
            for (const char c : bytes) {
                // The view points at the loop variable and holds only for this round of the loop.
                byByte.feed(std::string_view(&c, 1));
                drain(byByte, false, keys);
            }
            // Idle is reported only after the last byte. Reporting it inside the loop would turn
            // each Escape into a key before its sequence could follow.
            drain(byByte, true, keys);
            EXPECT_EQ(byByte.buffered(), 0U) << term << " [" << escapedBytes(bytes) << "]";
            // Includes 0 and the full length, so undivided input is compared as well.
            const std::size_t split =
                std::uniform_int_distribution<std::size_t>(0, bytes.size())(random);
            EXPECT_EQ(decodeSplit(bindings, bytes, split), keys)
                << term << " [" << escapedBytes(bytes) << "]";
        }
    }
}

}  // namespace
