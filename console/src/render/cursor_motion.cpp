#include "render/cursor_motion.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "model/cell_index.hpp"

namespace console {

std::size_t CursorMotion::costOf(const std::string& bytes) const {
    // The tty sends a newline as a carriage return and a line feed.
    return &bytes == &profile_.newline ? 2 : bytes.size();
}

// The cheapest way from `at` to the cell; no parts: the cursor address.
CursorMotion::Way CursorMotion::cheapestWay(int row, int column, const Place& at) const {
    Way best;
    best.cost = cursorAddressLength(row, column);
    const auto consider = [&](const std::string* a, const std::string* b, const std::string* c) {
        const std::array<const std::string*, 3> parts{a, b, c};
        std::size_t cost = 0;
        for (const std::string* part : parts) {
            cost += part != nullptr ? costOf(*part) : 0;
        }
        if (cost < best.cost) {
            best.parts = parts;
            best.cost = cost;
            best.address = false;
        }
    };
    // Along the row, from column `from` (-1: not known), after `first`
    // brought the cursor to this row.
    const auto along = [&](const std::string* first, int from) {
        if (from == column) {
            consider(first, nullptr, nullptr);
            return;
        }
        if (const std::string* address = profile_.columnAddress.at(column)) {
            consider(first, address, nullptr);
        }
        if (from > 0) {
            const std::string* step = column > from ? profile_.forward.at(column - from)
                                                    : profile_.backward.at(from - column);
            if (step != nullptr) {
                consider(first, step, nullptr);
            }
        }
        if (!profile_.carriageReturn.empty()) {
            // A carriage return works even while the cursor waits to wrap.
            if (column == 1) {
                consider(first, &profile_.carriageReturn, nullptr);
            } else if (const std::string* rest = profile_.forward.at(column - 1)) {
                consider(first, &profile_.carriageReturn, rest);
            }
        }
    };
    if (row == 1 && column == 1 && !profile_.home.empty()) {
        consider(&profile_.home, nullptr, nullptr);
    }
    if (at.row == row) {
        along(nullptr, at.column);
    } else if (at.row > 0 && at.column > 0) {
        // Down or up first, keeping the column, or a newline to the next
        // row's start (never from the last row, which it would scroll).
        if (const std::string* address = profile_.rowAddress.at(row)) {
            along(address, at.column);
        }
        if (const std::string* rows = row > at.row ? profile_.rowsDown.at(row - at.row)
                                                   : profile_.rowsUp.at(at.row - row)) {
            along(rows, at.column);
        }
        if (row == at.row + 1 && !profile_.newline.empty()) {
            along(&profile_.newline, 1);
        }
    }
    return best;
}

void CursorMotion::moveTo(std::string& out, int row, int column, Place& at) const {
    if (at.row == row && at.column == column) {
        return;
    }
    const Way best = cheapestWay(row, column, at);
    if (!best.address) {
        for (const std::string* part : best.parts) {
            if (part != nullptr) {
                out += *part;
            }
        }
    } else {
        out += cursorAddress(row, column);
    }
    at.row = row;
    at.column = column;
}

std::size_t CursorMotion::moveLength(int row, int column, const Place& at) const {
    return at.row == row && at.column == column ? 0 : cheapestWay(row, column, at).cost;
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
