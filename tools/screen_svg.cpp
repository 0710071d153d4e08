// Takes a picture of lotto639's first screen: the program runs in a
// pseudo-terminal with its clock frozen, so the numbers, colours and date are
// the same on every run, and the screen is written out as SVG.
//
//     screen_svg <path-to-lotto639> <out.svg>
#include <chrono>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"
#include "screen_picture.hpp"

namespace {

using namespace std::chrono_literals;

// The prompt comes round to its start once every 64 turns of 100 ms.
constexpr auto promptTimeout = 30s;
constexpr const char* promptStart = "Want another set";

e2e::ScreenCondition promptStartsWith(const std::string& start) {
    return [start](const e2e::TerminalScreen& screen) -> e2e::CheckResult {
        const std::string shown = e2e::promptShown(screen);
        if (shown.starts_with(start)) {
            return e2e::CheckResult::success();
        }
        return e2e::CheckResult::failure() << "row 23 shows \"" << shown << "\"";
    };
}

int takePicture(const std::string& program, const std::string& outPath) {
    if (!e2e::clockCanBeFrozen()) {
        std::cerr << "screen_svg: libfaketime was not found when this was built\n";
        return 1;
    }
    auto options = e2e::lottoOptions();
    options.argv = {program};
    e2e::PtySession session(e2e::freezeClock(options));

    // The whole first cycle as the program paints it for the frozen second,
    // and the prompt at the turn where it reads from its start.
    e2e::LottoModel model(e2e::frozenReading);
    const auto shown = session.waitFor(
        e2e::allOf({e2e::cycleShown(model.nextCycle()), promptStartsWith(promptStart)}),
        promptTimeout);
    if (!shown.ok()) {
        std::cerr << "screen_svg: " << shown.message() << "\n";
        return 1;
    }
    const std::string picture = tools::screenPicture(session.screen());

    session.send("n");
    const auto status = session.waitForExit();
    if (status != e2e::ExitStatus::exitedWith(0)) {
        std::cerr << "screen_svg: lotto639 did not end with status 0 after \"n\"\n";
        return 1;
    }

    std::ofstream out(outPath, std::ios::binary);
    out << picture;
    out.close();
    if (!out) {
        std::cerr << "screen_svg: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: screen_svg <path-to-lotto639> <out.svg>\n";
        return 2;
    }
    try {
        return takePicture(argv[1], argv[2]);
    } catch (const std::exception& failure) {
        std::cerr << "screen_svg: " << failure.what() << "\n";
        return 1;
    }
}
