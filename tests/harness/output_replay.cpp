/*
 * Cuts recorded output before each ESC and feeds it piecewise to a fresh emulator.
 */
#include "output_replay.hpp"

namespace e2e {

void replayOutput(std::string_view output, int rows, int columns,
                  const std::function<void(const TerminalScreen&)>& visit) {
    TerminalScreen screen(rows, columns);
    std::size_t fed = 0;
    while (fed < output.size()) {
        // Searching from fed + 1 skips the ESC that opens this piece, so the loop advances.
        std::size_t next = output.find('\x1b', fed + 1);
        if (next == std::string_view::npos) {
            next = output.size();
        }
        screen.feed(output.substr(fed, next - fed));
        fed = next;
        visit(screen);
    }
}

}  // namespace e2e
