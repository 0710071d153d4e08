#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "console/fatal_error.hpp"

namespace console {

// Makes a text (what `make` returns) where there may be no room for it: a
// failed allocation is "Out of string space" at `where`, the place that
// makes the text, rather than memory running out anywhere.
template <typename Make>
std::invoke_result_t<Make> makeText(FaultAddress where, Make&& make) {
    try {
        return std::forward<Make>(make)();
    } catch (const std::bad_alloc&) {
        throw FatalError(outOfStringSpace, where);
    }
}

}  // namespace console
