#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/key_table.hpp"

namespace {

using console::KeyBinding;
using console::KeyTable;

// The table binding each in turn makes.
KeyTable boundInTurn(const std::vector<KeyBinding>& bindings) {
    KeyTable table;
    for (const KeyBinding& b : bindings) {
        table.bind(b.sequence, b.key);
    }
    return table;
}

void expectSameTable(const KeyTable& made, const KeyTable& expected) {
    ASSERT_EQ(made.bindings().size(), expected.bindings().size());
    for (std::size_t i = 0; i < made.bindings().size(); ++i) {
        EXPECT_EQ(made.bindings()[i].sequence, expected.bindings()[i].sequence) << "binding " << i;
        EXPECT_EQ(made.bindings()[i].key, expected.bindings()[i].key) << "binding " << i;
    }
    // rxvt's "$" ends a control sequence only where a binding ends with it.
    for (unsigned char byte = 0x20; byte < 0x30; ++byte) {
        EXPECT_EQ(made.endsControlSequence(byte), expected.endsControlSequence(byte))
            << "byte " << static_cast<int>(byte);
    }
}

struct TableCase {
    const char* name;
    std::vector<KeyBinding> bindings;
};

class KeyTableMadeAtOnce : public testing::TestWithParam<TableCase> {};

// A table made from a whole list at once is the one binding each in turn
// makes: sorted, the first binding of a sequence kept, no empty sequence and
// no lone Escape.
TEST_P(KeyTableMadeAtOnce, IsTheTableBoundInTurn) {
    const std::vector<KeyBinding>& bindings = GetParam().bindings;
    const KeyTable made(bindings);
    expectSameTable(made, boundInTurn(bindings));
    for (std::size_t i = 1; i < made.bindings().size(); ++i) {
        EXPECT_LT(made.bindings()[i - 1].sequence, made.bindings()[i].sequence);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, KeyTableMadeAtOnce,
    testing::Values(
        TableCase{"Empty", {}},
        TableCase{"FirstOfTwoBindingsWins",
                  {{"\x1b[A", "up"}, {"\x1b[B", "down"}, {"\x1b[A", "other"}, {"\x1b[B", ""}}},
        TableCase{"UnsortedWithPrefixes",
                  {{"\x1bOP", "f1"}, {"\x1b[", "csi"}, {"\x1b[11~", "f1"}, {"\x1b[1", "x"}}},
        TableCase{"EmptyAndLoneEscapeAreLeftOut",
                  {{"", "none"}, {"\x1b", "escape"}, {"\x1b\x1b", "alt escape"}, {"", "again"}}},
        TableCase{"IntermediateFinals",
                  {{"\x1b[3$", "shift delete"}, {"\x1b[2$", "shift insert"}}}),
    [](const testing::TestParamInfo<TableCase>& param) { return std::string(param.param.name); });

}  // namespace
