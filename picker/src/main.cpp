#include <clocale>

#include "console/clock.hpp"
#include "console/program_host.hpp"
#include "console/random_source.hpp"
#include "picker/lottery_program.hpp"

int main() {
    // The locale says how the terminal encodes characters beyond ASCII.
    std::setlocale(LC_ALL, "");
    return console::runOnConsole([](console::TextScreen& screen, console::Keyboard& keyboard) {
        const console::SystemClock clock;
        console::RandomSource random;
        picker::LotteryProgram program(screen, keyboard, clock, random);
        program.run();
    });
}
