#include "screen_picture.hpp"

#include <array>
#include <ostream>
#include <sstream>

#include "model/utf8.hpp"

namespace tools {

namespace {

constexpr int cellWidth = 9;
constexpr int cellHeight = 18;
// DejaVu Sans Mono is 1.164 em from descender to ascender, and its box
// drawing glyphs span all of that: at 16 px they overlap the next row by a
// fraction of a pixel, so the frame's lines join without a seam.
constexpr double fontSize = 16;
// From the top of a cell to the baseline: the ascender, 0.928 em, less half
// the overlap.
constexpr double baselineOffset = 14.5;
constexpr const char* fontFamily = "DejaVu Sans Mono, Menlo, Consolas, monospace";

constexpr std::array<const char*, 16> vgaPalette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// A terminal that was never asked for a colour shows light grey on black.
constexpr int plainForeground = 7;
constexpr int plainBackground = 0;

constexpr char32_t fullBlock = U'\u2588';

int shownColor(int color, int plain) {
    return color >= 0 && color <= 15 ? color : plain;
}

int foregroundOf(const e2e::TerminalCell& cell) {
    return shownColor(cell.foreground, plainForeground);
}

// A full block fills its cell with the foreground colour: drawn as a
// rectangle, it joins its neighbours whatever font the viewer has.
int fillOf(const e2e::TerminalCell& cell) {
    return cell.glyph == fullBlock ? foregroundOf(cell)
                                   : shownColor(cell.background, plainBackground);
}

bool drawsGlyph(const e2e::TerminalCell& cell) {
    return cell.glyph != U' ' && cell.glyph != fullBlock;
}

std::string xmlEscaped(char32_t glyph) {
    switch (glyph) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    case U'"':
        return "&quot;";
    case U'\'':
        return "&apos;";
    default:
        return console::encodeUtf8(glyph);
    }
}

void writeBackgroundRuns(std::ostream& out, const e2e::TerminalScreen& screen, int row) {
    int column = 1;
    while (column <= screen.columns()) {
        const int fill = fillOf(screen.cell(row, column));
        int end = column;
        while (end < screen.columns() && fillOf(screen.cell(row, end + 1)) == fill) {
            ++end;
        }
        out << "  <rect x=\"" << (column - 1) * cellWidth << "\" y=\"" << (row - 1) * cellHeight
            << "\" width=\"" << (end - column + 1) * cellWidth << "\" height=\"" << cellHeight
            << "\" fill=\"" << vgaPalette[static_cast<std::size_t>(fill)] << "\"/>\n";
        column = end + 1;
    }
}

// A run starts at a drawn glyph and takes in every following glyph of its
// colour and the spaces between them. Every glyph is placed at its own cell:
// no font's advance is exactly a cell, and some renderers (librsvg) ignore
// all but the first x of a text element.
void writeGlyphRuns(std::ostream& out, const e2e::TerminalScreen& screen, int row) {
    int column = 1;
    while (column <= screen.columns()) {
        const auto first = screen.cell(row, column);
        if (!drawsGlyph(first)) {
            ++column;
            continue;
        }
        const int colour = foregroundOf(first);
        int last = column;
        for (int next = column + 1; next <= screen.columns(); ++next) {
            const auto cell = screen.cell(row, next);
            if (drawsGlyph(cell) && foregroundOf(cell) == colour) {
                last = next;
            } else if (cell.glyph != U' ') {
                break;
            }
        }
        out << "  <text y=\"" << (row - 1) * cellHeight + baselineOffset << "\" fill=\""
            << vgaPalette[static_cast<std::size_t>(colour)] << "\">";
        for (int at = column; at <= last; ++at) {
            const auto cell = screen.cell(row, at);
            if (drawsGlyph(cell)) {
                out << "<tspan x=\"" << (at - 1) * cellWidth << "\">" << xmlEscaped(cell.glyph)
                    << "</tspan>";
            }
        }
        out << "</text>\n";
        column = last + 1;
    }
}

}  // namespace

std::string screenPicture(const e2e::TerminalScreen& screen) {
    const int width = screen.columns() * cellWidth;
    const int height = screen.rows() * cellHeight;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\">\n"
        << "  <title>lotto639 on an 80x25 terminal</title>\n";
    for (int row = 1; row <= screen.rows(); ++row) {
        writeBackgroundRuns(out, screen, row);
    }
    out << " <g font-family=\"" << fontFamily << "\" font-size=\"" << fontSize
        << "\" xml:space=\"preserve\">\n";
    for (int row = 1; row <= screen.rows(); ++row) {
        writeGlyphRuns(out, screen, row);
    }
    out << " </g>\n</svg>\n";
    return out.str();
}

}  // namespace tools
