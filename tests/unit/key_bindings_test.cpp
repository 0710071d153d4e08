#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "keys/key_bindings.hpp"
#include "keys/key_decoder.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::KeyBinding;
using console::KeyDecoder;
using console::KeyText;

KeyText ext(int code) {
    return KeyText{'\0', static_cast<char>(code)};
}
const KeyText discarded;

using Entry = std::map<std::string, std::string>;

std::vector<KeyBinding> bindingsOf(const Entry& entry) {
    return console::keyBindingsFromTerminfo([&entry](const char* name) {
        const auto found = entry.find(name);
        return found == entry.end() ? std::string() : found->second;
    });
}

// Every entry has the application keypad's bindings beside its own, and the
// forms terminals send for Home, End and F1 to F5 beside their entry.
std::size_t keypadBindingCount() {
    return bindingsOf({}).size();
}

// The key bound to `sequence`, or "unbound".
std::string keyFor(const std::vector<KeyBinding>& bindings, const std::string& sequence) {
    const auto found = std::find_if(bindings.begin(), bindings.end(),
                                    [&](const KeyBinding& b) { return b.sequence == sequence; });
    return found == bindings.end() ? "unbound" : found->key;
}

// An entry with function keys kf1..kf<count>, each sending "<kfN>".
Entry functionKeys(int count) {
    Entry entry;
    for (int n = 1; n <= count; ++n) {
        entry["kf" + std::to_string(n)] = "<kf" + std::to_string(n) + ">";
    }
    return entry;
}

struct NumberingCase {
    int keysInEntry;
    int n;
    KeyText expected;
};

// More than 20 function keys: twelve per modifier (xterm). At most 20: the
// VT220 numbering, Shift with F1 to F10 sending F11 to F20 (Linux, rxvt).
TEST(KeyBindings, FunctionKeyNumberingFollowsHowManyKeysTheEntryHas) {
    const std::vector<NumberingCase> cases{
        {63, 1, ext(59)},   {63, 10, ext(68)},   {63, 11, ext(133)},  {63, 12, ext(134)},
        {63, 13, ext(84)},  {63, 22, ext(93)},   {63, 24, ext(136)},  {63, 25, ext(94)},
        {63, 36, ext(138)}, {63, 37, discarded}, {63, 48, discarded}, {63, 49, ext(104)},
        {63, 60, ext(140)}, {63, 61, discarded}, {63, 63, discarded}, {24, 13, ext(84)},
        {20, 1, ext(59)},   {20, 11, ext(133)},  {20, 12, ext(134)},  {20, 13, ext(86)},
        {20, 20, ext(93)},  {12, 12, ext(134)},
    };
    for (const NumberingCase& c : cases) {
        const auto bindings = bindingsOf(functionKeys(c.keysInEntry));
        EXPECT_EQ(keyFor(bindings, "<kf" + std::to_string(c.n) + ">"), c.expected)
            << "kf" << c.n << " of " << c.keysInEntry;
    }
}

TEST(KeyBindings, NamedKeysGetTheirCodes) {
    const Entry entry{
        {"khome", "<khome>"}, {"kcuu1", "<kcuu1>"}, {"kpp", "<kpp>"},     {"kcub1", "<kcub1>"},
        {"kcuf1", "<kcuf1>"}, {"kend", "<kend>"},   {"kcud1", "<kcud1>"}, {"knp", "<knp>"},
        {"kich1", "<kich1>"}, {"kdch1", "<kdch1>"}, {"ka1", "<ka1>"},     {"ka3", "<ka3>"},
        {"kc1", "<kc1>"},     {"kc3", "<kc3>"},     {"kb2", "<kb2>"},     {"kent", "<kent>"},
        {"kcbt", "<kcbt>"},   {"kbs", "<kbs>"},     {"kLFT5", "<kLFT5>"}, {"kRIT5", "<kRIT5>"},
        {"kEND5", "<kEND5>"}, {"kNXT5", "<kNXT5>"}, {"kHOM5", "<kHOM5>"}, {"kPRV5", "<kPRV5>"},
        {"kUP5", "<kUP5>"},   {"kDN3", "<kDN3>"},   {"kLFT", "<kLFT>"},   {"kIC5", "<kIC5>"},
        {"kDC3", "<kDC3>"},   {"kri", "<kri>"},
    };
    const std::map<std::string, KeyText> expected{
        {"khome", ext(71)},  {"kcuu1", ext(72)},  {"kpp", ext(73)},    {"kcub1", ext(75)},
        {"kcuf1", ext(77)},  {"kend", ext(79)},   {"kcud1", ext(80)},  {"knp", ext(81)},
        {"kich1", ext(82)},  {"kdch1", ext(83)},  {"ka1", ext(71)},    {"ka3", ext(73)},
        {"kc1", ext(79)},    {"kc3", ext(81)},    {"kb2", discarded},  {"kent", "\r"},
        {"kcbt", ext(15)},   {"kbs", "\b"},       {"kLFT5", ext(115)}, {"kRIT5", ext(116)},
        {"kEND5", ext(117)}, {"kNXT5", ext(118)}, {"kHOM5", ext(119)}, {"kPRV5", ext(132)},
        {"kUP5", discarded}, {"kDN3", discarded}, {"kLFT", discarded}, {"kIC5", discarded},
        {"kDC3", discarded}, {"kri", discarded},
    };
    const auto bindings = bindingsOf(entry);
    EXPECT_EQ(bindings.size(), entry.size() + keypadBindingCount());
    for (const auto& [name, key] : expected) {
        EXPECT_EQ(keyFor(bindings, "<" + name + ">"), key) << name;
    }
}

// rxvt's entry lists Ctrl+Delete as ESC [ 3 ^ but no modified function keys;
// its function keys follow the same rule.
TEST(KeyBindings, FinalByteModifiersCarryOverToFunctionKeys) {
    const Entry rxvtLike{{"kdch1", "\x1b[3~"}, {"kDC5", "\x1b[3^"},  {"kDC", "\x1b[3$"},
                         {"kf1", "\x1b[11~"},  {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"}};
    const auto bindings = bindingsOf(rxvtLike);
    EXPECT_EQ(keyFor(bindings, "\x1b[11^"), ext(94));
    EXPECT_EQ(keyFor(bindings, "\x1b[24^"), ext(138));
    EXPECT_EQ(keyFor(bindings, "\x1b[23$"), ext(135));

    // xterm's modified keys differ in their parameters: nothing carries over.
    const Entry xtermLike{
        {"kdch1", "\x1b[3~"}, {"kDC5", "\x1b[3;5~"}, {"kf1", "\x1bOP"}, {"kf6", "\x1b[17~"}};
    EXPECT_EQ(bindingsOf(xtermLike).size(), xtermLike.size() + keypadBindingCount());
}

TEST(KeyBindings, FirstMeaningOfASequenceWinsAndLoneEscapeIsIgnored) {
    const Entry entry{{"kcuu1", "<same>"}, {"kUP", "<same>"}, {"kf1", "\x1b"}, {"kf2", ""}};
    const auto bindings = bindingsOf(entry);
    ASSERT_EQ(bindings.size(), 1U + keypadBindingCount());
    EXPECT_EQ(keyFor(bindings, "<same>"), ext(72));
}

// The application keypad is bound on every entry, and where the entry's
// keypad capabilities send its codes, the keys' characters win; where they
// send something else, they keep their meaning.
TEST(KeyBindings, ApplicationKeypadGivesCharactersOverTheEntrysKeypadKeys) {
    const Entry entry{{"ka1", "\x1bOw"}, {"ka3", "\x1bOy"}, {"kb2", "\x1b[G"},
                      {"kc1", "\x1bOq"}, {"kc3", "<kc3>"},  {"kent", "\x1bOM"}};
    const auto bindings = bindingsOf(entry);
    EXPECT_EQ(keyFor(bindings, "\x1bOw"), "7");
    EXPECT_EQ(keyFor(bindings, "\x1bOy"), "9");
    EXPECT_EQ(keyFor(bindings, "\x1bOq"), "1");
    EXPECT_EQ(keyFor(bindings, "\x1b[G"), discarded);
    EXPECT_EQ(keyFor(bindings, "<kc3>"), ext(81));
    EXPECT_EQ(keyFor(bindings, "\x1bOM"), "\r");

    const auto none = bindingsOf({});
    EXPECT_EQ(keyFor(none, "\x1bOM"), "\r");
    EXPECT_EQ(keyFor(none, "\x1bOk"), "+");
    EXPECT_EQ(keyFor(none, "\x1bOp"), "0");
}

// Every binding read from a real entry decodes to its own key: no sequence
// is bound twice, and none is hidden behind another.
TEST(KeyBindings, EveryBindingOfTheRealEntriesDecodesToItsKey) {
    for (const std::string& term : testing_support::testedTerminals()) {
        const auto& bindings = testing_support::terminfoBindings(term);
        ASSERT_GT(bindings.size(), 20U) << term;
        std::set<std::string> sequences;
        KeyDecoder decoder(bindings);
        for (const KeyBinding& b : bindings) {
            EXPECT_TRUE(sequences.insert(b.sequence).second) << term << " binds a sequence twice";
            decoder.feed(b.sequence);
            EXPECT_EQ(decoder.next(false), b.key) << term;
            EXPECT_EQ(decoder.buffered(), 0U) << term;
        }
    }
}

}  // namespace
