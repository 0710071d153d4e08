#pragma once

#include <cmath>

namespace widgets {

// Positions and colours arrive as reals holding whole numbers; take the
// nearest, halves to even.
inline int whole(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace widgets
