#include "render/cursor_motion.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "model/cell_index.hpp"

namespace console {

std::size_t CursorMotion::lengthOutsideTables(const CountedCapability& capability, int n) {
    const std::string* bytes = capability.at(n);
    return bytes != nullptr ? bytes->size() : none;
}

std::uint16_t CursorMotion::knownLength(const CountedCapability& capability, int n) {
    const std::string* bytes = capability.at(n);
    return bytes == nullptr
               ? 1
               : static_cast<std::uint16_t>(std::min<std::size_t>(bytes->size() + 2, 0xFFFF));
}

// The cheapest way from `at` to the cell, by the lengths alone; of ways as
// short as each other the one found first.
CursorMotion::Way CursorMotion::cheapestWay(int row, int column, const Place& at) const {
    Way best;
    best.cost = cursorAddressLength(row, column);
    const auto consider = [&best](ToRow toRow, std::size_t toRowCost, AlongRow along,
                                  std::size_t alongCost) {
        const std::size_t cost = toRowCost + alongCost;
        if (cost < best.cost) {
            best.address = false;
            best.toRow = toRow;
            best.along = along;
            best.cost = cost;
        }
    };
    // What reaches the column from anywhere on its row, the same for each
    // way to the row: its address, or a carriage return and a move right.
    const std::size_t address = lengthOf(profile_.columnAddress, columnAddresses_, column);
    std::size_t fromRowStart = none;
    AlongRow fromRowStartWay = AlongRow::carriageReturn;
    if (!profile_.carriageReturn.empty()) {
        // A carriage return works even while the cursor waits to wrap.
        if (column == 1) {
            fromRowStart = profile_.carriageReturn.size();
        } else {
            const std::size_t rest = lengthOf(profile_.forward, forward_, column - 1);
            fromRowStartWay = AlongRow::carriageReturnForward;
            fromRowStart = rest != none ? profile_.carriageReturn.size() + rest : none;
        }
    }
    // Along the row, from column `from` (-1: not known), after `toRow`
    // brought the cursor to this row for `toRowCost`.
    const auto along = [&](ToRow toRow, std::size_t toRowCost, int from) {
        if (toRowCost >= best.cost) {
            return;  // nothing along the row costs less than nothing
        }
        if (from == column) {
            consider(toRow, toRowCost, AlongRow::stay, 0);
            return;
        }
        if (address != none) {
            consider(toRow, toRowCost, AlongRow::columnAddress, address);
        }
        if (from > 0) {
            const std::size_t step = column > from
                                         ? lengthOf(profile_.forward, forward_, column - from)
                                         : lengthOf(profile_.backward, backward_, from - column);
            if (step != none) {
                consider(toRow, toRowCost, column > from ? AlongRow::forward : AlongRow::backward,
                         step);
            }
        }
        if (fromRowStart != none) {
            consider(toRow, toRowCost, fromRowStartWay, fromRowStart);
        }
    };
    if (row == 1 && column == 1 && !profile_.home.empty()) {
        consider(ToRow::home, profile_.home.size(), AlongRow::stay, 0);
    }
    if (at.row == row) {
        along(ToRow::stay, 0, at.column);
    } else if (at.row > 0 && at.column > 0) {
        // Down or up first, keeping the column, or a newline to the next
        // row's start (never from the last row, which it would scroll).
        const std::size_t rowAddress = lengthOf(profile_.rowAddress, rowAddresses_, row);
        if (rowAddress != none) {
            along(ToRow::rowAddress, rowAddress, at.column);
        }
        const std::size_t rows = row > at.row ? lengthOf(profile_.rowsDown, rowsDown_, row - at.row)
                                              : lengthOf(profile_.rowsUp, rowsUp_, at.row - row);
        if (rows != none) {
            along(row > at.row ? ToRow::rowsDown : ToRow::rowsUp, rows, at.column);
        }
        if (row == at.row + 1 && !profile_.newline.empty()) {
            // The tty sends a newline as a carriage return and a line feed.
            along(ToRow::newline, 2, 1);
        }
    }
    return best;
}

void CursorMotion::moveTo(std::string& out, int row, int column, Place& at) const {
    if (at.row == row && at.column == column) {
        return;
    }
    const Way best = cheapestWay(row, column, at);
    if (best.address) {
        out += cursorAddress(row, column);
        at.row = row;
        at.column = column;
        return;
    }
    int from = at.column;
    switch (best.toRow) {
    case ToRow::stay:
        break;
    case ToRow::home:
        out += profile_.home;
        break;
    case ToRow::rowAddress:
        out += *profile_.rowAddress.at(row);
        break;
    case ToRow::rowsUp:
        out += *profile_.rowsUp.at(at.row - row);
        break;
    case ToRow::rowsDown:
        out += *profile_.rowsDown.at(row - at.row);
        break;
    case ToRow::newline:
        out += profile_.newline;
        from = 1;
        break;
    }
    switch (best.along) {
    case AlongRow::stay:
        break;
    case AlongRow::columnAddress:
        out += *profile_.columnAddress.at(column);
        break;
    case AlongRow::forward:
        out += *profile_.forward.at(column - from);
        break;
    case AlongRow::backward:
        out += *profile_.backward.at(from - column);
        break;
    case AlongRow::carriageReturn:
        out += profile_.carriageReturn;
        break;
    case AlongRow::carriageReturnForward:
        out += profile_.carriageReturn;
        out += *profile_.forward.at(column - 1);
        break;
    }
    at.row = row;
    at.column = column;
}

CursorMotion::Target CursorMotion::target(int row, int column) const {
    Target target;
    target.row = row;
    target.column = column;
    target.address = cursorAddressLength(row, column);
    target.home = row == 1 && column == 1 && !profile_.home.empty() ? profile_.home.size() : none;
    target.columnAddress = lengthOf(profile_.columnAddress, columnAddresses_, column);
    target.fromRowStart = none;
    if (!profile_.carriageReturn.empty()) {
        const std::size_t rest = column == 1 ? 0 : lengthOf(profile_.forward, forward_, column - 1);
        target.fromRowStart = rest != none ? profile_.carriageReturn.size() + rest : none;
    }
    target.rowAddress = lengthOf(profile_.rowAddress, rowAddresses_, row);
    return target;
}

// The same ways as cheapestWay, by their lengths alone: the way along the
// row is the same whichever way brought the cursor to it.
std::size_t CursorMotion::lengthFrom(const Target& target, const Place& at) const {
    if (at.row == target.row && at.column == target.column) {
        return 0;
    }
    const auto along = [&](int from) -> std::size_t {
        if (from == target.column) {
            return 0;
        }
        const std::size_t anywhere = std::min(target.columnAddress, target.fromRowStart);
        if (from <= 0) {
            return anywhere;
        }
        return std::min(anywhere,
                        target.column > from
                            ? lengthOf(profile_.forward, forward_, target.column - from)
                            : lengthOf(profile_.backward, backward_, from - target.column));
    };
    std::size_t best = std::min(target.address, target.home);
    if (at.row == target.row) {
        return std::min(best, along(at.column));
    }
    if (at.row <= 0 || at.column <= 0) {
        return best;
    }
    const std::size_t rows = target.row > at.row
                                 ? lengthOf(profile_.rowsDown, rowsDown_, target.row - at.row)
                                 : lengthOf(profile_.rowsUp, rowsUp_, at.row - target.row);
    const std::size_t toRow = std::min(target.rowAddress, rows);
    if (toRow < best) {
        best = std::min(best, toRow + along(at.column));
    }
    if (target.row == at.row + 1 && !profile_.newline.empty()) {
        // The tty sends a newline as a carriage return and a line feed.
        best = std::min(best, 2 + along(1));
    }
    return best;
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
