#pragma once

#include <cstddef>

#include "console/text_screen.hpp"

namespace console {

// Where a cell (1-based row and column) stands in a grid's cells, row by
// row: the model and what mirrors it lay their cells out alike.
constexpr std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row - 1) * TextScreen::columns +
           static_cast<std::size_t>(column - 1);
}

}  // namespace console
