/*
 * Checks the code page 437 tables in both directions, against the C library's converter for the
 * upper half and against listed characters for single glyphs. The comparison with the library is
 * skipped where it offers no such converter.
 */
#include "model/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's own code page 437 converter, as a second opinion on the
// characters above ASCII.
char32_t viaIconv(std::uint8_t byte) {
    // Naming the byte order keeps iconv from putting a byte order mark in front of the character.
    iconv_t converter = iconv_open("UTF-32LE", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    // iconv advances the pointers it is given, so it gets copies and the arrays stay reachable.
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    // Closed before the result is looked at, so the failing path releases the converter too.
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        return 0;
    }
    // The lowest byte comes first: 0xC9 arrives as 54 25 00 00 and gives 0x2554, '╔'.
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

TEST(Cp437Test, UpperHalfAgreesWithTheCLibrary) {
    if (viaIconv(0xC9) == 0) {
        GTEST_SKIP() << "this C library has no CP437 converter";
    }
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and never end the
    // loop.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(console::cp437ToUnicode(static_cast<std::uint8_t>(byte)),
                  viaIconv(static_cast<std::uint8_t>(byte)))
            << std::hex << byte;
    }
}

TEST(Cp437Test, GlyphsTheProgramShows) {
    const std::pair<std::uint8_t, char32_t> glyphs[] = {
        {0xB5, U'╡'}, {0xB7, U'╖'}, {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'}, {0xBD, U'╜'},
        {0xC5, U'┼'}, {0xC6, U'╞'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xD3, U'╙'},
        {0xD6, U'╓'}, {0xDB, U'█'}, {'A', U'A'},  {' ', U' '}};
    for (const auto& [byte, character] : glyphs) {
        EXPECT_EQ(console::cp437ToUnicode(byte), character) << int{byte};
        EXPECT_EQ(console::unicodeToCp437(character), byte) << int{byte};
    }
}

TEST(Cp437Test, TypedCharactersMapBackOrNot) {
    EXPECT_EQ(console::unicodeToCp437(U'é'), 0x82);
    EXPECT_EQ(console::unicodeToCp437(U'ü'), 0x81);
    EXPECT_EQ(console::unicodeToCp437(U'€'), std::nullopt);
    EXPECT_EQ(console::unicodeToCp437(U'\u263A'), std::nullopt) << "control codes are not typed";
}

}  // namespace
