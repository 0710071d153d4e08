// lotto639_ncurses_peer: the same cycles and prompt as lotto639, painted
// through curses, for the benchmark to set the program's output beside.
// The cycles come from the program's own code on a TextScreen; this is a
// view of it.
#include <clocale>

#include "console/clock.hpp"
#include "console/random_source.hpp"
#include "console/text_screen.hpp"
#include "curses_view.hpp"
#include "picker/lottery_program.hpp"

int main() {
    std::setlocale(LC_ALL, "");
    console::TextScreen screen;
    peer::CursesView view(screen);
    const console::SystemClock clock;
    console::RandomSource random;
    picker::LotteryProgram program(screen, view, clock, random);
    program.run();
    view.finish();
    return 0;
}
