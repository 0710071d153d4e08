#include "render/cursor_motion.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "model/cell_index.hpp"

namespace console {

void CursorMotion::moveTo(std::string& out, int row, int column, Place& at) const {
    if (at.row == row && at.column == column) {
        return;
    }
    // nullptr: the cursor address.
    const std::string* best = nullptr;
    std::size_t bestSize = cursorAddressLength(row, column);
    std::string composed;
    const auto consider = [&best, &bestSize](const std::string* candidate) {
        if (candidate != nullptr && !candidate->empty() && candidate->size() < bestSize) {
            best = candidate;
            bestSize = candidate->size();
        }
    };
    if (row == 1 && column == 1) {
        consider(&profile_.home);
    }
    if (at.row == row) {
        consider(profile_.columnAddress.at(column));
    }
    if (at.row == row && at.column > 0) {
        consider(column > at.column ? profile_.forward.at(column - at.column)
                                    : profile_.backward.at(at.column - column));
    }
    if (at.row == row && !profile_.carriageReturn.empty()) {
        // A carriage return works even while the cursor waits to wrap.
        composed = profile_.carriageReturn;
        const std::string* rest = column > 1 ? profile_.forward.at(column - 1) : nullptr;
        if (column == 1 || rest != nullptr) {
            composed += column > 1 ? *rest : std::string{};
            consider(&composed);
        }
    }
    if (at.row != row && at.row > 0 && at.column == column) {
        consider(profile_.rowAddress.at(row));
    }
    out += best != nullptr ? *best : cursorAddress(row, column);
    at.row = row;
    at.column = column;
}

const std::string& CursorMotion::cursorAddress(int row, int column) const {
    address_ = profile_.cursorAddress ? profile_.cursorAddress(row, column) : "";
    addressLengths_[cellIndex(row, column)] = static_cast<std::uint16_t>(
        std::min<std::size_t>(address_.size(), std::numeric_limits<std::uint16_t>::max() - 1) + 1);
    return address_;
}

std::size_t CursorMotion::cursorAddressLength(int row, int column) const {
    const std::uint16_t known = addressLengths_[cellIndex(row, column)];
    return known != 0 ? known - 1U : cursorAddress(row, column).size();
}

}  // namespace console
