#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "console/clock.hpp"
#include "console/console_session.hpp"
#include "console/fatal_error.hpp"
#include "console/random_source.hpp"
#include "console/terminal.hpp"
#include "picker/lottery_program.hpp"

int main() {
    // The locale says how the terminal encodes characters beyond ASCII.
    std::setlocale(LC_ALL, "");

    std::unique_ptr<console::ConsoleSession> session;
    try {
        session = console::ConsoleSession::start();
    } catch (const console::TerminalUnavailable& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }

    console::SystemClock clock;
    console::RandomSource random;
    picker::LotteryProgram program(session->screen(), session->keyboard(), clock, random);
    try {
        program.run();
    } catch (const console::InputExhausted&) {
        // Redirected input ran out: the last painted screen stays.
    }
    session->end();
    return EXIT_SUCCESS;
}
