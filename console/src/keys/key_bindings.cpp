#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/application_keypad.hpp"
#include "keys/common_key_forms.hpp"
#include "keys/key_bindings.hpp"
#include "keys/key_codes.hpp"
#include "keys/key_table.hpp"
#include "terminfo/terminfo.hpp"

namespace console {

namespace {

using Lookup = std::function<std::string(const char* name)>;
using keys::Modifiers;

// The cursor and editing keys: their plain capability, and the stem of the
// names of their modified forms (kLFT, kLFT3 ... kLFT8, kUP5 ...).
struct EditingKey {
    const char* plainName;
    const char* modifiedStem;
    std::uint8_t code;
};

constexpr std::array<EditingKey, 10> editingKeys{{
    {"khome", "HOM", keys::home},
    {"kcuu1", "UP", keys::up},
    {"kpp", "PRV", keys::pageUp},
    {"kcub1", "LFT", keys::left},
    {"kcuf1", "RIT", keys::right},
    {"kend", "END", keys::end},
    {"kcud1", "DN", keys::down},
    {"knp", "NXT", keys::pageDown},
    {"kich1", "IC", keys::insert},
    {"kdch1", "DC", keys::del},
}};

// The suffix of a modified key's name and its modifiers. The bare name is the
// shifted key; a digit is the terminals' modifier parameter, one more than
// the modifier bits.
struct ModifierSuffix {
    const char* suffix;
    Modifiers mods;
};

constexpr std::array<ModifierSuffix, 7> modifierSuffixes{{
    {"", keys::shift},
    {"3", keys::alt},
    {"4", keys::alt | keys::shift},
    {"5", keys::ctrl},
    {"6", keys::ctrl | keys::shift},
    {"7", keys::ctrl | keys::alt},
    {"8", keys::ctrl | keys::alt | keys::shift},
}};

constexpr int highestFunctionKey = 63;
constexpr int vt220FunctionKeys = 20;
constexpr int keysPerModifierGroup = 12;

// A function key capability as read: its sequence, which key and modifiers.
struct FunctionKey {
    std::string sequence;
    int number;
    Modifiers mods;
};

// Which function key and modifiers the capability kfN stands for.
//
// Entries number their function keys in one of two ways, told apart by how
// many there are:
// - More than 20 (xterm, tmux and the terminals that copy them): twelve keys
//   per modifier, kf1-12 plain, kf13-24 Shift, kf25-36 Ctrl, kf37-48
//   Ctrl+Shift, kf49-60 Alt, kf61-63 Alt+Shift.
// - At most 20 (the Linux console, rxvt): the VT220 numbering, where Shift
//   with F1 to F10 sends F11 to F20. kf11 and kf12 are both F11/F12 and
//   Shift+F1/F2, which send the same bytes; they are taken as F11 and F12.
//   kf13 to kf20 are Shift+F3 to Shift+F10.
FunctionKey functionKeyOf(int n, bool twelvePerModifier) {
    if (twelvePerModifier) {
        static constexpr std::array<Modifiers, 6> groupMods{0,          keys::shift,
                                                            keys::ctrl, keys::ctrl | keys::shift,
                                                            keys::alt,  keys::alt | keys::shift};
        const auto group = static_cast<std::size_t>((n - 1) / keysPerModifierGroup);
        return {{}, (n - 1) % keysPerModifierGroup + 1, groupMods.at(group)};
    }
    if (n <= keysPerModifierGroup) {
        return {{}, n, 0};
    }
    return {{}, n - 10, keys::shift};
}

// The entry's capabilities, bound into a key table in the order they are
// given: the list is built from the most to the least certain meaning, and
// the table made from it at the end.
class BindingList {
public:
    explicit BindingList(const Lookup& lookup) : lookup_(lookup) {}

    std::string sequenceOf(const std::string& name) const { return lookup_(name.c_str()); }

    // Binds the sequence of capability `name`, if the entry has one.
    void bindCapability(const std::string& name, KeyText key) {
        bind(sequenceOf(name), std::move(key));
    }

    void bind(std::string sequence, KeyText key) {
        bindings_.push_back({std::move(sequence), std::move(key)});
    }

    std::vector<KeyBinding> take() { return KeyTable(std::move(bindings_)).take(); }

private:
    const Lookup& lookup_;
    std::vector<KeyBinding> bindings_;
};

std::vector<FunctionKey> readFunctionKeys(const BindingList& list) {
    std::vector<FunctionKey> found;
    int highest = 0;
    std::array<std::string, highestFunctionKey + 1> sequences;
    for (int n = 1; n <= highestFunctionKey; ++n) {
        sequences.at(static_cast<std::size_t>(n)) = list.sequenceOf("kf" + std::to_string(n));
        if (!sequences.at(static_cast<std::size_t>(n)).empty()) {
            highest = n;
        }
    }
    const bool twelvePerModifier = highest > vt220FunctionKeys;
    for (int n = 1; n <= highest; ++n) {
        FunctionKey key = functionKeyOf(n, twelvePerModifier);
        key.sequence = std::move(sequences.at(static_cast<std::size_t>(n)));
        if (!key.sequence.empty()) {
            found.push_back(std::move(key));
        }
    }
    return found;
}

// The parameters and final byte of a control sequence with nothing but
// parameters, or nothing if `sequence` is not one.
struct ControlSequence {
    std::string_view parameters;
    char finalByte;
};

std::optional<ControlSequence> asControlSequence(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[0] != keys::escape ||
        sequence[1] != keys::controlSequence) {
        return std::nullopt;
    }
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    const bool onlyParameters = std::all_of(parameters.begin(), parameters.end(), [](char c) {
        return keys::isParameterByte(static_cast<unsigned char>(c));
    });
    if (!onlyParameters) {
        return std::nullopt;
    }
    return ControlSequence{parameters, sequence.back()};
}

// rxvt marks a modifier by changing the final byte of a key's sequence
// (ESC [ 3 ~ is Delete, ESC [ 3 ^ Ctrl+Delete, ESC [ 3 $ Shift+Delete) and
// does the same with its function keys, which its entry does not list. The
// convention is read off the editing keys the entry does list: a modified
// form that differs from the plain one in its final byte alone.
struct FinalByteModifier {
    char plainFinal;
    char modifiedFinal;
    Modifiers mods;
};

std::vector<FinalByteModifier> readFinalByteModifiers(const BindingList& list) {
    std::vector<FinalByteModifier> found;
    for (const EditingKey& key : editingKeys) {
        const std::string plainText = list.sequenceOf(key.plainName);
        const auto plain = asControlSequence(plainText);
        if (!plain || plain->parameters.empty()) {  // only numbered keys such as ESC [ 3 ~
            continue;
        }
        for (const ModifierSuffix& modifier : modifierSuffixes) {
            const std::string modifiedText =
                list.sequenceOf(std::string("k") + key.modifiedStem + modifier.suffix);
            const auto modified = asControlSequence(modifiedText);
            const bool finalOnly = modified && modified->parameters == plain->parameters &&
                                   modified->finalByte != plain->finalByte;
            if (!finalOnly) {
                continue;
            }
            const bool seen = std::any_of(
                found.begin(), found.end(),
                [&](const FinalByteModifier& f) { return f.modifiedFinal == modified->finalByte; });
            if (!seen) {
                found.push_back({plain->finalByte, modified->finalByte, modifier.mods});
            }
        }
    }
    return found;
}

}  // namespace

std::vector<KeyBinding> keyBindingsFromTerminfo(const Lookup& lookup) {
    BindingList list(lookup);

    for (const EditingKey& key : editingKeys) {
        list.bindCapability(key.plainName, keys::extended(key.code));
    }

    const std::vector<FunctionKey> functionKeys = readFunctionKeys(list);
    for (const FunctionKey& key : functionKeys) {
        list.bind(key.sequence, keys::withModifiers(keys::functionKey(key.number), key.mods));
    }

    // The keypad in application mode. Its keys with a character give that
    // character, as the program's keys do; Home, Page Up and the rest come
    // from the editing block. So where ka1, ka3, kb2, kc1 and kc3 send the
    // keypad's codes for 7, 9, 5, 1 and 3 (xterm, rxvt), the character wins;
    // where they send something else (the Linux console's ESC [ G for the
    // centre key), the key is read as with Num Lock off.
    for (KeyBinding& key : applicationKeypadBindings()) {
        list.bind(std::move(key.sequence), std::move(key.key));
    }
    list.bindCapability("ka1", keys::extended(keys::home));
    list.bindCapability("ka3", keys::extended(keys::pageUp));
    list.bindCapability("kc1", keys::extended(keys::end));
    list.bindCapability("kc3", keys::extended(keys::pageDown));
    list.bindCapability("kb2", keys::discarded());
    list.bindCapability("kbeg", keys::discarded());
    list.bindCapability("kent", keys::character(keys::enter));

    list.bindCapability("kcbt", keys::extended(keys::shiftTab));
    list.bindCapability("kcbt2", keys::extended(keys::shiftTab));  // Linux console's other back tab
    list.bindCapability("kbs", keys::character(keys::backspace));

    // Modified cursor and editing keys: only a few have a code, the rest are
    // recognised so that they are taken whole and discarded.
    for (const EditingKey& key : editingKeys) {
        for (const ModifierSuffix& modifier : modifierSuffixes) {
            list.bindCapability(std::string("k") + key.modifiedStem + modifier.suffix,
                                keys::withModifiers(keys::extended(key.code), modifier.mods));
        }
    }
    list.bindCapability("kri", keys::discarded());   // Shift+Up
    list.bindCapability("kind", keys::discarded());  // Shift+Down

    for (const FinalByteModifier& modifier : readFinalByteModifiers(list)) {
        for (const FunctionKey& key : functionKeys) {
            const auto plain = asControlSequence(key.sequence);
            if (plain && plain->finalByte == modifier.plainFinal) {
                std::string sequence = key.sequence;
                sequence.back() = modifier.modifiedFinal;
                list.bind(std::move(sequence), keys::withModifiers(keys::functionKey(key.number),
                                                                   key.mods | modifier.mods));
            }
        }
    }

    // What terminals send beside their entry, after all the entry's own.
    for (KeyBinding& key : commonKeyForms()) {
        list.bind(std::move(key.sequence), std::move(key.key));
    }

    return list.take();
}

std::vector<KeyBinding> keyBindingsFor(const Terminfo& entry) {
    return keyBindingsFromTerminfo([&entry](const char* name) { return entry.string(name); });
}

}  // namespace console
