#include "console/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

// The terminfo layer of ncurses only; the curses screen layer is not used.
#include <term.h>
// term.h names every capability as a macro; the program uses the look-up
// functions instead.
#undef columns
#undef lines

#include "console/cp437.hpp"

namespace console {

struct Terminal::SavedModes {
    termios modes{};
    bool valid = false;
};

namespace {

std::string stringCapability(const char* name) {
    char* value = tigetstr(name);
    // tigetstr answers (char*)-1 for a name that is not a string capability.
    if (value == nullptr ||
        value == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return {};
    }
    return value;
}

int numericCapability(const char* name) {
    return tigetnum(name);
}

bool flagCapability(const char* name) {
    return tigetflag(name) > 0;
}

std::string expand(const std::string& capability, long first, long second = 0) {
    if (capability.empty()) {
        return {};
    }
    std::string copy = capability;
    char* result = tparm(copy.data(), first, second, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    return result == nullptr ? std::string{} : std::string{result};
}

// Line-drawing letters of the VT100 set, for terminals that cannot show the
// box glyphs as characters.
char lineDrawingLetterOf(char32_t glyph) {
    switch (glyph) {
    case 0x2550:
    case 0x2500:
        return 'q';  // horizontal
    case 0x2551:
    case 0x2502:
        return 'x';  // vertical
    case 0x2554:
    case 0x2553:
    case 0x2552:
    case 0x250C:
        return 'l';
    case 0x2557:
    case 0x2556:
    case 0x2555:
    case 0x2510:
        return 'k';
    case 0x255A:
    case 0x2559:
    case 0x2558:
    case 0x2514:
        return 'm';
    case 0x255D:
    case 0x255C:
    case 0x255B:
    case 0x2518:
        return 'j';
    case 0x2561:
    case 0x2562:
    case 0x2563:
    case 0x2524:
        return 'u';
    case 0x255E:
    case 0x255F:
    case 0x2560:
    case 0x251C:
        return 't';
    case 0x2566:
    case 0x2564:
    case 0x2565:
    case 0x252C:
        return 'w';
    case 0x2569:
    case 0x2567:
    case 0x2568:
    case 0x2534:
        return 'v';
    case 0x256C:
    case 0x256B:
    case 0x256A:
    case 0x253C:
        return 'n';
    case 0x2588:
    case 0x2593:
        return '0';  // solid block
    case 0x2592:
    case 0x2591:
        return 'a';  // checkerboard
    default:
        return 0;
    }
}

// Plain ASCII for glyphs that have no better form on this terminal.
char asciiStandInOf(char32_t glyph) {
    switch (lineDrawingLetterOf(glyph)) {
    case 'q':
        return '-';
    case 'x':
        return '|';
    case '0':
    case 'a':
        return '#';
    case 0:
        return '?';
    default:
        return '+';
    }
}

std::string encodeInLocale(char32_t character) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1)) {
        return {};
    }
    return std::string(bytes, length);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw TerminalUnavailable(
            "lotto639 needs a terminal to run on (it could not open /dev/tty)");
    }
    int status = 0;
    if (setupterm(nullptr, fd, &status) != 0) {
        ::close(fd);
        const char* name = std::getenv("TERM");
        throw TerminalUnavailable(std::string("lotto639 does not know the terminal type '") +
                                  (name ? name : "") +
                                  "' (set TERM to a terminal in the terminfo database)");
    }
    if (stringCapability("cup").empty()) {
        ::close(fd);
        throw TerminalUnavailable(
            "lotto639 needs a terminal with cursor addressing; TERM names one without it");
    }
    auto terminal = std::unique_ptr<Terminal>(new Terminal(fd));
    const char* codeset = nl_langinfo(CODESET);
    terminal->utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    return terminal;
}

Terminal::Terminal(int fd) : fd_(fd), saved_(std::make_unique<SavedModes>()) {
    if (tcgetattr(fd_, &saved_->modes) == 0) {
        saved_->valid = true;
    }
}

Terminal::~Terminal() {
    restoreModes();
    ::close(fd_);
}

std::string Terminal::capability(const char* name) const {
    return stringCapability(name);
}

TerminalProfile Terminal::profile() const {
    TerminalProfile profile;
    profile.colors = numericCapability("colors");
    profile.cursorAddress.reserve(TextScreen::cellCount);
    const std::string cup = stringCapability("cup");
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            profile.cursorAddress.push_back(expand(cup, row, column));
        }
    }
    profile.resetAttributes = stringCapability("sgr0");
    profile.clearScreen = stringCapability("clear");
    const std::string setaf = stringCapability("setaf");
    const std::string setab = stringCapability("setab");
    const int usable = profile.colors >= 16 ? 16 : (profile.colors >= 8 ? 8 : 0);
    for (int color = 0; color < usable; ++color) {
        profile.foreground[static_cast<std::size_t>(color)] = expand(setaf, color);
    }
    for (int color = 0; color < 8 && usable > 0; ++color) {
        profile.background[static_cast<std::size_t>(color)] = expand(setab, color);
    }
    profile.bold = stringCapability("bold");
    profile.blink = stringCapability("blink");
    profile.hideCursor = stringCapability("civis");
    profile.showCursor = stringCapability("cnorm");
    profile.enterAlternateCharset = stringCapability("smacs");
    profile.exitAlternateCharset = stringCapability("rmacs");
    profile.bottomRightScrolls = flagCapability("am") && !flagCapability("xenl");

    // acsc pairs a VT100 line-drawing letter with the byte this terminal
    // uses for it in its alternate set.
    const std::string acsc = stringCapability("acsc");
    const bool lineDrawing = !acsc.empty() && !profile.enterAlternateCharset.empty();
    const auto alternateByteOf = [&acsc](char letter) -> char {
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            if (acsc[i] == letter) {
                return acsc[i + 1];
            }
        }
        return 0;
    };
    for (int byte = 0; byte < 256; ++byte) {
        TerminalProfile::Glyph& glyph = profile.glyphs[static_cast<std::size_t>(byte)];
        const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        if (character < 0x80) {
            glyph.bytes = std::string(1, static_cast<char>(character));
            continue;
        }
        glyph.bytes = encodeInLocale(character);
        if (!glyph.bytes.empty()) {
            continue;
        }
        const char letter = lineDrawingLetterOf(character);
        const char alternate = lineDrawing && letter != 0 ? alternateByteOf(letter) : char{0};
        if (alternate != 0) {
            glyph.bytes = std::string(1, alternate);
            glyph.alternate = true;
        } else {
            glyph.bytes = std::string(1, asciiStandInOf(character));
        }
    }
    return profile;
}

Terminal::Size Terminal::size() const {
    winsize window{};
    if (ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        return {window.ws_row, window.ws_col};
    }
    const int rows = numericCapability("lines");
    const int columns = numericCapability("cols");
    return {rows > 0 ? rows : TextScreen::rows, columns > 0 ? columns : TextScreen::columns};
}

void Terminal::enterProgramMode() {
    if (saved_->valid) {
        termios raw = saved_->modes;
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP |
                                              BRKINT | PARMRK | INPCK);
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSADRAIN, &raw);
    }
    write(stringCapability("smkx"));
    // Terminals that switch sets with SO/SI need the line-drawing set
    // designated first.
    write(stringCapability("enacs"));
    programMode_ = true;
}

void Terminal::restoreModes() {
    if (!programMode_) {
        return;
    }
    programMode_ = false;
    write(stringCapability("rmkx"));
    if (saved_->valid) {
        tcsetattr(fd_, TCSADRAIN, &saved_->modes);
    }
}

void Terminal::write(std::string_view bytes) {
    while (!bytes.empty() && !gone_) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, 1000);
        } else {
            gone_ = true;
        }
    }
}

std::size_t Terminal::readAvailable(char* buffer, std::size_t size) {
    if (gone_) {
        return 0;
    }
    pollfd ready{fd_, POLLIN, 0};
    const int count = ::poll(&ready, 1, 0);
    if (count <= 0) {
        return 0;
    }
    if ((ready.revents & POLLIN) == 0) {
        if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            gone_ = true;
        }
        return 0;
    }
    const ssize_t got = ::read(fd_, buffer, size);
    if (got > 0) {
        return static_cast<std::size_t>(got);
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        gone_ = true;  // readable but nothing came: the line hung up
    }
    return 0;
}

bool Terminal::waitReadable(std::chrono::milliseconds timeout) {
    if (gone_) {
        return false;
    }
    pollfd ready[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int count = ::poll(ready, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    if (count > 0 && (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (ready[0].revents & POLLIN) == 0) {
        gone_ = true;
    }
    return count > 0;
}

void Terminal::checkAlive() {
    if (gone_) {
        return;
    }
    pollfd ready{fd_, 0, 0};
    if (::poll(&ready, 1, 0) > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        gone_ = true;
    }
}

}  // namespace console
