#pragma once

#include <cmath>

namespace widgets {

// Positions and colours arrive as reals holding whole numbers; take the
// nearest, halves to even. rint gives nearbyint's number in the default
// rounding mode and is made in place, so the program needs no maths library.
inline int whole(float value) {
    return static_cast<int>(std::rint(value));
}

}  // namespace widgets
