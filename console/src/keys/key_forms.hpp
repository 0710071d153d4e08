#pragma once

// Key sequences written as templates, for the sequences terminals derive
// from a plain key's: the same key with Shift, Alt or Ctrl, or in the other
// cursor key mode.
//
// A template is what follows the key's ESC, with stand-ins:
//   '#'  the plain key's number, one or more digits (ESC [ 15 ~)
//   '*'  the plain key's final byte (ESC O A)
//   '_'  the modifier parameter, 2 to 8: one more than the modifier bits
// Every other byte stands for itself ('[' and 'O' are the two introducers).

#include <optional>
#include <string>
#include <string_view>

#include "keys/key_codes.hpp"

namespace console {

// A plain key's sequence, and a sequence the terminal sends for the same key
// with a modifier (or none, when `modified` has no '_').
struct KeyForm {
    std::string_view plain;
    std::string_view modified;
};

// A sequence read through a form: the plain key's sequence and the
// modifiers that were added to it.
struct FormReading {
    std::string plain;
    keys::Modifiers mods = 0;
};

// Nothing when `sequence` does not have the shape of the form's modified
// sequence.
std::optional<FormReading> readThroughForm(const KeyForm& form, std::string_view sequence);

}  // namespace console
