#pragma once

#include <algorithm>
#include <array>

#include "console/text_screen.hpp"

namespace console {

// The cells one screen operation wrote or blanked: per row, the columns
// first..last (1-based).
class ScreenDamage {
public:
    struct Span {
        int first;
        int last;
        bool empty() const { return first > last; }
    };

    Span row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }

    void mark(int row, int column) {
        Span& span = rows_[static_cast<std::size_t>(row - 1)];
        span.first = std::min(span.first, column);
        span.last = std::max(span.last, column);
    }
    void markRows(int first, int last) {
        for (int row = first; row <= last; ++row) {
            rows_[static_cast<std::size_t>(row - 1)] = Span{1, TextScreen::columns};
        }
    }
    void clear() { rows_.fill(none); }
    // Adds what `other` covers.
    void merge(const ScreenDamage& other) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            rows_[i].first = std::min(rows_[i].first, other.rows_[i].first);
            rows_[i].last = std::max(rows_[i].last, other.rows_[i].last);
        }
    }

private:
    static constexpr Span none{TextScreen::columns + 1, 0};
    std::array<Span, TextScreen::rows> rows_ = [] {
        std::array<Span, TextScreen::rows> rows{};
        rows.fill(none);
        return rows;
    }();
};

// Told after every screen operation with what it changed, so that a view of
// the screen (the terminal) is current whenever an operation returns.
class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void screenChanged(const TextScreen& screen, const ScreenDamage& damage) = 0;
};

}  // namespace console
