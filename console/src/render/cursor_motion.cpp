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

// The cheapest way from `at` to the target, by the lengths alone; of ways
// as short as each other the one found first. The way along the row is the
// same whichever way brought the cursor to it.
CursorMotion::Way CursorMotion::wayFrom(const Target& target, const Place& at) const {
    Way best;
    best.cost = target.address;
    if (at.row == target.row && at.column == target.column) {
        best.address = false;
        best.cost = 0;
        return best;
    }
    const auto take = [&best](ToRow toRow, AlongRow along, std::size_t cost) {
        if (cost < best.cost) {
            best.address = false;
            best.toRow = toRow;
            best.along = along;
            best.cost = cost;
        }
    };
    take(ToRow::home, AlongRow::stay, target.home);
    struct Along {
        AlongRow way = AlongRow::stay;
        std::size_t cost = 0;
    };
    // From column `from` (-1: not known): its address, a relative move, or
    // a carriage return (which works even while the cursor waits to wrap)
    // and a move right.
    const auto along = [&](int from) {
        if (from == target.column) {
            return Along{};
        }
        Along cheapest{AlongRow::columnAddress, target.columnAddress};
        if (from > 0) {
            const std::size_t step = relativeLength(from, target.column);
            if (step < cheapest.cost) {
                cheapest = {AlongRow::relative, step};
            }
        }
        if (target.fromRowStart < cheapest.cost) {
            cheapest = {
                target.column == 1 ? AlongRow::carriageReturn : AlongRow::carriageReturnRelative,
                target.fromRowStart};
        }
        return cheapest;
    };
    if (at.row == target.row) {
        const Along way = along(at.column);
        take(ToRow::stay, way.way, way.cost);
        return best;
    }
    if (at.row <= 0 || at.column <= 0) {
        return best;
    }
    // Down or up first, keeping the column, or a newline to the next row's
    // start (never from the last row, which it would scroll).
    const bool down = target.row > at.row;
    const std::size_t rows = down ? lengthOf(profile_.rowsDown, rowsDown_, target.row - at.row)
                                  : lengthOf(profile_.rowsUp, rowsUp_, at.row - target.row);
    if (std::min(target.rowAddress, rows) < best.cost) {
        const Along way = along(at.column);
        take(ToRow::rowAddress, way.way, target.rowAddress + way.cost);
        take(down ? ToRow::rowsDown : ToRow::rowsUp, way.way, rows + way.cost);
    }
    // The tty sends a newline as a carriage return and a line feed.
    constexpr std::size_t newline = 2;
    if (target.row == at.row + 1 && !profile_.newline.empty() && newline < best.cost) {
        const Along way = along(1);
        take(ToRow::newline, way.way, newline + way.cost);
    }
    return best;
}

// The same ways as wayFrom, by their lengths alone: the way along the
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
        return std::min(anywhere, relativeLength(from, target.column));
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

// Tabs go to the stops at columns 1, 1 + tabWidth, ... up to the row's
// last column, and only from a known column, so that none leaves the row:
// where a tab goes from past the last stop depends on the window's width.
// The cheapest of them comes to the stop nearest the column on either
// side, and the rest is a move along from there.
CursorMotion::TabWay CursorMotion::tabWay(int from, int to) const {
    TabWay best{none};
    const int width = profile_.tabWidth;
    if (!profile_.tabsKept || width <= 0 || from < 1 || to < 1 || from == to) {
        return best;
    }
    const auto take = [&best](std::size_t tabsCost, int tabs, std::size_t restCost, int rest) {
        const std::size_t cost = tabsCost + restCost;
        if (restCost < none && cost < best.cost) {
            best = {cost, tabs, rest};
        }
    };
    const auto moveRest = [this](int rest) {
        if (rest == 0) {
            return std::size_t{0};
        }
        return rest > 0 ? lengthOf(profile_.forward, forward_, rest)
                        : lengthOf(profile_.backward, backward_, -rest);
    };
    const auto stop = [width](int index) { return 1 + index * width; };
    if (to > from) {
        if (profile_.tab.empty()) {
            return best;
        }
        const std::size_t each = profile_.tab.size();
        const int at = (from - 1) / width;  // the stop at or before `from`
        const int before = (to - 1) / width;
        if (before > at) {
            take(each * static_cast<std::size_t>(before - at), before - at,
                 moveRest(to - stop(before)), to - stop(before));
        }
        if (stop(before) != to && stop(before + 1) <= TextScreen::columns) {
            const int tabs = before + 1 - at;
            take(each * static_cast<std::size_t>(tabs), tabs, moveRest(to - stop(before + 1)),
                 to - stop(before + 1));
        }
        return best;
    }
    if (profile_.backTab.empty()) {
        return best;
    }
    const std::size_t each = profile_.backTab.size();
    const int last = (from - 2) / width;  // the first stop a back tab goes to
    const int after = (to - 1 + width - 1) / width;
    if (after <= last) {
        const int tabs = last - after + 1;
        take(each * static_cast<std::size_t>(tabs), -tabs, moveRest(to - stop(after)),
             to - stop(after));
    }
    if (stop(after) != to) {
        const int tabs = last - after + 2;
        take(each * static_cast<std::size_t>(tabs), -tabs, moveRest(to - stop(after - 1)),
             to - stop(after - 1));
    }
    return best;
}

std::size_t CursorMotion::toLeftMarginLength(int left) const {
    if (profile_.carriageReturn.empty() || left < 1) {
        return 0;
    }
    if (left == 1) {
        return profile_.carriageReturn.size();
    }
    // From column 1 and from `left` alike, the first tab goes to the first
    // stop past column 1 only where `left` lies before it.
    const int stop = 1 + profile_.tabWidth;
    if (!profile_.tabsKept || profile_.tab.empty() || profile_.tabWidth <= 0 || left >= stop ||
        stop > TextScreen::columns) {
        return 0;
    }
    const std::size_t back = lengthOf(profile_.backward, backward_, stop - left);
    return back < none ? profile_.carriageReturn.size() + profile_.tab.size() + back : 0;
}

// Sent only where its length was found, so every part of it exists.
void CursorMotion::appendToLeftMargin(std::string& out, int left) const {
    out += profile_.carriageReturn;
    if (left > 1) {
        out += profile_.tab;
        out += *profile_.backward.at(1 + profile_.tabWidth - left);
    }
}

std::uint8_t CursorMotion::knownRelativeLength(int from, int to) const {
    const std::size_t length = std::min(plainLength(from, to), tabWay(from, to).cost);
    return length < notTabled - 1U ? static_cast<std::uint8_t>(length + 1) : notTabled;
}

// Sent only where it was priced as the cheapest, so every part of it
// exists.
void CursorMotion::appendRelative(std::string& out, int from, int to) const {
    const auto along = [this](int cells) {
        return cells > 0 ? profile_.forward.at(cells) : profile_.backward.at(-cells);
    };
    const std::string* plain = along(to - from);
    const TabWay tabs = tabWay(from, to);
    if (plain != nullptr && plain->size() <= tabs.cost) {
        out += *plain;
        return;
    }
    for (int i = 0; i < tabs.tabs; ++i) {
        out += profile_.tab;
    }
    for (int i = 0; i < -tabs.tabs; ++i) {
        out += profile_.backTab;
    }
    if (const std::string* rest = tabs.rest != 0 ? along(tabs.rest) : nullptr; rest != nullptr) {
        out += *rest;
    }
}

void CursorMotion::moveTo(std::string& out, int row, int column, Place& at) const {
    if (at.row == row && at.column == column) {
        return;
    }
    const Way best = wayFrom(target(row, column), at);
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
    case AlongRow::relative:
        appendRelative(out, from, column);
        break;
    case AlongRow::carriageReturn:
        out += profile_.carriageReturn;
        break;
    case AlongRow::carriageReturnRelative:
        out += profile_.carriageReturn;
        appendRelative(out, 1, column);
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
        const std::size_t rest = column == 1 ? 0 : relativeLength(1, column);
        target.fromRowStart = rest != none ? profile_.carriageReturn.size() + rest : none;
    }
    target.rowAddress = lengthOf(profile_.rowAddress, rowAddresses_, row);
    return target;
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
