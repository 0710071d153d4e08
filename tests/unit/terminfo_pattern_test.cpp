// Which parameterised strings the terminfo reader expands with numbers: a
// crafted entry may ask for a string where the program passes a number.
#include <gtest/gtest.h>

#include <string>

#include "terminfo/terminfo.hpp"

namespace {

using console::Terminfo;

struct Pattern {
    const char* name;
    const char* text;
    bool safe;
};

void PrintTo(const Pattern& pattern, std::ostream* out) {
    *out << pattern.name;
}

class ParameterisedString : public ::testing::TestWithParam<Pattern> {};

TEST_P(ParameterisedString, IsExpandedOnlyWithNumberConversions) {
    EXPECT_EQ(Terminfo::takesNumbersOnly(GetParam().text), GetParam().safe);
    if (!GetParam().safe) {
        EXPECT_EQ(Terminfo::expandPattern(GetParam().text, 3, 4), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminfo, ParameterisedString,
    ::testing::Values(
        Pattern{"XtermCup", "\x1b[%i%p1%d;%p2%dH", true},
        Pattern{"ByteCup", "\x1b=%p1%' '%+%c%p2%' '%+%c", true},
        Pattern{"Arithmetic", "%p1%{8}%-%p2%*%d%%", true},
        Pattern{"Conditional", "%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%;m", true},
        Pattern{"FormattedNumber", "%p1%:-3d%p2%03x", true},
        Pattern{"Variables", "%p1%Pa%ga%d", true}, Pattern{"Padding", "\x1b[H$<5>", true},
        Pattern{"StringConversion", "\x1b[%p1%s;%p2%dH", false},
        Pattern{"FormattedString", "%p1%:-10s", false}, Pattern{"WidthString", "%p1%5s", false},
        Pattern{"StringLength", "%p1%l%d", false}, Pattern{"AfterAnOperator", "%p1%p2%-%s", false},
        Pattern{"Unterminated", "\x1b[%", false}, Pattern{"OpenConstant", "%{12", false}),
    [](const ::testing::TestParamInfo<Pattern>& param) { return std::string(param.param.name); });

// A crafted string may name parameters it is not given (only two ever are):
// they read as zeros, not as whatever the call left behind.
TEST(Terminfo, ParametersNotGivenAreZeros) {
    EXPECT_EQ(Terminfo::expandPattern("\x1b[%p9%d;%p2%dH", 3, 4), "\x1b[0;4H");
    EXPECT_EQ(Terminfo::expandPattern("%p3%d,%p4%d,%p5%d,%p6%d,%p7%d,%p8%d,%p1%d", 3, 4),
              "0,0,0,0,0,0,3");
}

}  // namespace
