#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace console {

// How a write of a whole text went.
struct WriteOutcome {
    std::size_t written = 0;
    int error = 0;  // the errno of the write that failed; 0 when all went out
};

// Writes the whole of `text` to `descriptor`, again after a signal. Where
// the descriptor would block, `awaitRoom` (when given) waits until it takes
// more; when it says no, the write ends with EAGAIN. A write that takes
// nothing ends with EIO.
WriteOutcome writeAll(int descriptor, std::string_view text,
                      const std::function<bool()>& awaitRoom = {});

}  // namespace console
