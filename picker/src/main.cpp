#include "console/clock.hpp"
#include "console/random_source.hpp"
#include "console/terminal_run.hpp"
#include "picker/lottery_program.hpp"

int main() {
    return console::runOnTerminal([](console::TextScreen& screen, console::Keyboard& keyboard) {
        const console::SystemClock clock;
        console::RandomSource random;
        picker::LotteryProgram program(screen, keyboard, clock, random);
        program.run();
    });
}
