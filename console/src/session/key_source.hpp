#pragma once

#include <optional>

#include "console/keyboard.hpp"

namespace console {

// Where a run's key presses come from: the terminal, or redirected standard
// input.
class KeySource : public Keyboard {
public:
    // Throws away every key press typed so far.
    virtual void discardWaiting() = 0;
    // As pollKey, but tells a key press that yields no text from no key
    // press at all.
    virtual std::optional<KeyText> pollKeyPress() = 0;
};

}  // namespace console
