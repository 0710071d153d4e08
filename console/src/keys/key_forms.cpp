#include "keys/key_forms.hpp"

namespace console {

namespace {

constexpr char numberStandIn = '#';
constexpr char finalStandIn = '*';
constexpr char modifierStandIn = '_';

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// What the stand-ins of a template stand for in one sequence.
struct FormFields {
    // A view into the matched sequence, whose bytes must outlive it; fillTemplate copies them.
    std::string_view number;
    char finalByte = 0;
    keys::Modifiers mods = 0;
};

std::optional<FormFields> matchTemplate(std::string_view shape, std::string_view sequence) {
    if (sequence.empty() || sequence[0] != keys::escape) {
        return std::nullopt;
    }
    FormFields fields;
    std::size_t at = 1;
    for (const char c : shape) {
        if (c == numberStandIn) {
            const std::size_t start = at;
            // Takes every digit in reach, so a '_' or a literal digit right after '#' could never
            // match.
            while (at < sequence.size() && isDigit(sequence[at])) {
                ++at;
            }
            if (at == start) {
                return std::nullopt;
            }
            fields.number = sequence.substr(start, at - start);
            continue;
        }
        if (at == sequence.size()) {
            return std::nullopt;
        }
        const char byte = sequence[at++];
        if (c == finalStandIn) {
            if (!keys::isFinalByte(static_cast<unsigned char>(byte))) {
                return std::nullopt;
            }
            fields.finalByte = byte;
        } else if (c == modifierStandIn) {
            // '1' gives 0 and is refused, as is '9', which gives 8; '0' wraps to a huge unsigned
            // value.
            const auto parameter = static_cast<keys::Modifiers>(byte - '1');
            if (!isDigit(byte) || parameter < 1 || parameter > keys::allModifiers) {
                return std::nullopt;
            }
            fields.mods = parameter;
        } else if (byte != c) {
            return std::nullopt;
        }
    }
    if (at != sequence.size()) {
        return std::nullopt;
    }
    return fields;
}

// A '*' that `modified` lacks would put a NUL byte here, and a '_' would be copied literally.
std::string fillTemplate(std::string_view shape, const FormFields& fields) {
    std::string sequence(1, keys::escape);
    for (const char c : shape) {
        if (c == numberStandIn) {
            sequence += fields.number;
        } else if (c == finalStandIn) {
            sequence += fields.finalByte;
        } else {
            sequence += c;
        }
    }
    return sequence;
}

}  // namespace

std::optional<FormReading> readThroughForm(const KeyForm& form, std::string_view sequence) {
    const std::optional<FormFields> fields = matchTemplate(form.modified, sequence);
    if (!fields) {
        return std::nullopt;
    }
    return FormReading{fillTemplate(form.plain, *fields), fields->mods};
}

}  // namespace console
