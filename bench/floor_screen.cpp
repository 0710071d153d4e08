/*
 * Turns a console screen into the cells the floor is priced on. One conversion serves every
 * ordinary screen, one the last screen of a run, and one gives a start where no cell is known, so
 * that looksSame matches none of them.
 */
#include "floor_screen.hpp"

#include <algorithm>

namespace bench {

FloorScreen floorScreenOf(const console::TextScreen& screen) {
    FloorScreen cells;
    const auto& model = screen.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = FloorCell{model[i].glyph, static_cast<std::int8_t>(model[i].foreground),
                             static_cast<std::int8_t>(model[i].background), true};
    }
    return cells;
}

FloorScreen endScreenOf(const console::TextScreen& screen) {
    const auto& model = screen.cells();
    // A blinking space does not count as blank; a space's foreground is ignored, since it shows
    // none.
    const bool blank = std::all_of(model.begin(), model.end(), [](const console::Cell& cell) {
        return cell.glyph == ' ' && cell.background == 0 && !cell.blink;
    });
    if (!blank) {
        return floorScreenOf(screen);
    }
    FloorScreen cells;
    cells.fill(FloorCell{' ', FloorCell::defaultForeground, FloorCell::defaultBackground, true});
    return cells;
}

FloorScreen unknownScreen() {
    FloorScreen cells;
    cells.fill(FloorCell{' ', 7, 0, false});
    return cells;
}

}  // namespace bench
