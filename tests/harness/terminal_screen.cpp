/*
 * Wraps libvterm so that tests can ask what a terminal would show after a program's output. Bytes
 * go in through feed, libvterm updates its own grid and pen, and cell reads one position back with
 * its colours translated to PC palette numbers; text and dump are built on cell. Traffic the other
 * way, query answers and pressed keys, leaves through the output callback to the reply sink. The
 * public interface counts rows and columns from 1 and libvterm from 0, so the conversion happens
 * where the two meet.
 */
#include "terminal_screen.hpp"

#include <vterm.h>

#include <stdexcept>
#include <utility>

#include "model/utf8.hpp"

namespace e2e {

// Index 4, the terminal's blue, has only bit 2 set and becomes 1; index 11, bright yellow, is 1011
// in binary, keeps bits 1 and 3, moves bit 0 to bit 2 and becomes 14.
int paletteColorOfTerminalIndex(int terminalIndex) {
    // Both orders put red in bit 0 or bit 2 and blue in the other; green
    // (bit 1) and brightness (bit 3) agree, so swapping bits 0 and 2 maps
    // either way.
    const int red = terminalIndex & 1;
    const int blue = (terminalIndex >> 2) & 1;
    return (terminalIndex & 0b1010) | (red << 2) | blue;
}

namespace {

int terminalIndexOf(const VTermColor& color, bool isForeground) {
    const bool isDefault =
        isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color);
    // The default is asked first because libvterm marks it with a flag beside the colour's type,
    // so a default colour would otherwise be taken for an indexed or an RGB one.
    if (isDefault) {
        return TerminalCell::defaultColor;
    }
    if (!VTERM_COLOR_IS_INDEXED(&color)) {
        return TerminalCell::otherColor;
    }
    return color.indexed.idx;
}

// A bold foreground of index 1 is raised to 9 and comes out as palette colour 12. Backgrounds are
// never raised, and indexes from 16 up have no palette number.
int paletteColorOf(int terminalIndex, bool isForeground, bool bold) {
    if (terminalIndex < 0) {
        return terminalIndex;  // the default colour, or one given as RGB
    }
    if (terminalIndex > 15) {
        return TerminalCell::otherColor;
    }
    int index = terminalIndex;
    // On an 8-colour terminal the bright foregrounds are the bold ones.
    if (isForeground && bold && index < 8) {
        index += 8;
    }
    return paletteColorOfTerminalIndex(index);
}

char colorDigit(int color) {
    if (color == TerminalCell::defaultColor) {
        return '.';
    }
    if (color < 0 || color > 15) {
        return '?';
    }
    return "0123456789abcdef"[color];
}

}  // namespace

struct TerminalScreen::Callbacks {
    // Keeps the cursor's visibility and accepts the other properties without storing them.
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursorVisible_ = value->boolean != 0;
        }
        return 1;
    }

    static void output(const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        // Without a sink, replies and key bytes are dropped, so setReplySink has to come before
        // anything whose answer matters.
        if (self->replySink_) {
            self->replySink_(std::string_view(bytes, length));
        }
    }

    static const VTermScreenCallbacks& table() {
        // libvterm keeps the pointer to this table rather than a copy, so the table has to outlive
        // every screen; hence the static.
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = &Callbacks::setTermProp;
            return c;
        }();
        return callbacks;
    }
};

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
    if (vterm_ == nullptr) {
        throw std::runtime_error("vterm_new failed");
    }
    vterm_set_utf8(vterm_, 1);
    state_ = vterm_obtain_state(vterm_);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &Callbacks::table(), this);
    // Like xterm: programs that switch to the alternate screen get it, and
    // switching back shows the old contents again.
    vterm_screen_enable_altscreen(screen_, 1);
    // libvterm wants a screen reset before its first use. The callbacks are already in place, so
    // property changes made by the reset reach setTermProp.
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vterm_, &Callbacks::output, this);
}

TerminalScreen::~TerminalScreen() {
    // The state and the screen belong to the VTerm and are freed with it.
    vterm_free(vterm_);
}

void TerminalScreen::feed(std::string_view bytes) {
    if (!bytes.empty()) {
        vterm_input_write(vterm_, bytes.data(), bytes.size());
    }
}

// The stored size must change together with libvterm's, since cell checks its bounds against rows_
// and columns_.
void TerminalScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
}

void TerminalScreen::setReplySink(std::function<void(std::string_view)> sink) {
    replySink_ = std::move(sink);
}

void TerminalScreen::pressKey(VTermKey key, VTermModifier modifiers) {
    // The bytes for the key come out through the output callback during this call, not as a return
    // value.
    vterm_keyboard_key(vterm_, key, modifiers);
}

TerminalCell TerminalScreen::cell(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
        throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) +
                                " is outside the terminal");
    }
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    TerminalCell cell;
    // An untouched or erased cell holds 0 and is read as a space. Only the first code point is
    // kept, so combining marks are left out.
    cell.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    cell.bold = raw.attrs.bold != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    cell.foregroundIndex = terminalIndexOf(raw.fg, true);
    cell.backgroundIndex = terminalIndexOf(raw.bg, false);
    cell.foreground = paletteColorOf(cell.foregroundIndex, true, cell.bold);
    cell.background = paletteColorOf(cell.backgroundIndex, false, false);
    // libvterm reports reverse as an attribute and leaves the colours as they were set, so they
    // are swapped here to give what is seen. This follows the bold step: bold reversed red on the
    // default gives background 12 and the default as foreground.
    if (raw.attrs.reverse != 0) {
        std::swap(cell.foreground, cell.background);
        std::swap(cell.foregroundIndex, cell.backgroundIndex);
    }
    return cell;
}

// Both ends are included; a last below first gives an empty string, and a column outside the
// terminal throws from cell.
std::string TerminalScreen::text(int row, int first, int last) const {
    std::string glyphs;
    for (int column = first; column <= last; ++column) {
        glyphs += console::encodeUtf8(cell(row, column).glyph);
    }
    return glyphs;
}

int TerminalScreen::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row + 1;
}

int TerminalScreen::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col + 1;
}

// Reads the pen, which is what the next glyph would be drawn with, and not the attributes of cells
// already on the screen.
bool TerminalScreen::penIsReset() const {
    VTermValue value{};
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
    const bool foregroundDefault = VTERM_COLOR_IS_DEFAULT_FG(&value.color);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
    const bool backgroundDefault = VTERM_COLOR_IS_DEFAULT_BG(&value.color);
    bool plain = true;
    for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        vterm_state_get_penattr(state_, attr, &value);
        plain = plain && value.boolean == 0;
    }
    return foregroundDefault && backgroundDefault && plain;
}

std::string TerminalScreen::dump() const {
    std::string out = "terminal " + std::to_string(rows_) + "x" + std::to_string(columns_) +
                      ", cursor " + std::to_string(cursorRow()) + "," +
                      std::to_string(cursorColumn()) + (cursorVisible_ ? " visible" : " hidden") +
                      "\n";
    auto section = [&](const char* title, auto rowContent) {
        out += title;
        out += " (fg/bg: palette digit, '.' terminal default, '?' other)\n";
        for (int row = 1; row <= rows_; ++row) {
            // Rows below 10 get a leading space, so that the bars line up in a terminal of up to
            // 99 rows.
            out += (row < 10 ? " " : "") + std::to_string(row) + "|" + rowContent(row) + "|\n";
        }
    };
    section("text", [&](int row) { return rowText(row); });
    section("foreground", [&](int row) {
        std::string line;
        for (int column = 1; column <= columns_; ++column) {
            line += colorDigit(cell(row, column).foreground);
        }
        return line;
    });
    section("background", [&](int row) {
        std::string line;
        for (int column = 1; column <= columns_; ++column) {
            line += colorDigit(cell(row, column).background);
        }
        return line;
    });
    return out;
}

// Expects valid UTF-8 and takes each sequence's length from its lead byte alone.
std::u32string fromUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte. For C3 A9 the length is 2, C3 & 1F
        // gives 3, and the next byte's low six bits make it (3 << 6) | 29 hex = E9, the letter é.
        char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

}  // namespace e2e
