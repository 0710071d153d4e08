/* lotto639_c_peer SCREEN-FILE: paints the screen the file holds through
 * curses and waits for a key, then ends. The file holds 2000 cells, row by
 * row, each 8 bytes: the glyph's Unicode code point (32 bits, the machine's
 * order), the PC palette foreground and background, two unused bytes. It is
 * a plain C program on purpose: the benchmark sets its start-up and memory
 * beside lotto639's. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { rows = 25, columns = 80, cells = rows * columns };

struct cell {
    uint32_t glyph;
    uint8_t foreground;
    uint8_t background;
    uint8_t unused[2];
};

/* The terminal numbers red, green, yellow, blue where the PC palette
 * numbers blue, green, cyan, red. */
static short terminal_color_of(int palette_color) {
    static const short order[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return order[palette_color & 7];
}

static struct cell screen[cells];
static short pairs[16][8];

int main(int argc, char** argv) {
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (file == NULL || fread(screen, sizeof screen[0], cells, file) != cells) {
        fprintf(stderr, "usage: lotto639_c_peer SCREEN-FILE (2000 cells of 8 bytes)\n");
        return 2;
    }
    fclose(file);
    setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    start_color();
    const int own_bright = COLORS >= 16;
    short next_pair = 1;
    for (int i = 0; i < cells; ++i) {
        const struct cell* c = &screen[i];
        const int foreground = c->foreground & 15;
        const int background = c->background & 7;
        if (pairs[foreground][background] == 0 && next_pair < COLOR_PAIRS) {
            short ink = terminal_color_of(foreground);
            if (foreground >= 8 && own_bright) {
                ink = (short)(ink + 8);
            }
            init_pair(next_pair, ink, terminal_color_of(background));
            pairs[foreground][background] = next_pair++;
        }
        const wchar_t text[2] = {(wchar_t)c->glyph, L'\0'};
        cchar_t shown;
        setcchar(&shown, text, foreground >= 8 && !own_bright ? A_BOLD : A_NORMAL,
                 pairs[foreground][background], NULL);
        mvadd_wch(i / columns, i % columns, &shown);
    }
    refresh();
    timeout(-1);
    wint_t key = 0;
    get_wch(&key);
    attrset(A_NORMAL);
    erase();
    refresh();
    endwin();
    return 0;
}
