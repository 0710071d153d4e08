#include "terminfo/terminfo.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "terminfo/allocation_fault_guard.hpp"
#include "terminfo/padding_mark.hpp"

// The terminfo layer of ncurses only; the curses screen layer is not used.
#include <term.h>
// Declares ospeed, the line speed tputs pads for.
#include <termcap.h>
// term.h names every capability as a macro; this code uses the look-up
// functions instead.
#undef columns
#undef lines

namespace console {

namespace {

// tigetstr answers (char*)-1 both for a name that is not a string capability
// and for one the entry cancels.
bool isAbsent(const char* value) {
    return value == nullptr ||
           value == reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// Set by keepTablesUntilExit.
bool tablesKeptUntilExit = false;
// A refused entry that is kept: here, where a leak checker still sees it.
TERMINAL* keptRefusedEntry = nullptr;

// Whether the library found no entry for want of a file descriptor: the
// error (EMFILE or ENFILE) when `error` says so or no descriptor can be had
// now, 0 otherwise. (The library's later calls may have overwritten the
// error of the open that failed.)
int noDescriptorLeft(int error) {
    if (error == EMFILE || error == ENFILE) {
        return error;
    }
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return 0;
    }
    return errno == EMFILE || errno == ENFILE ? errno : 0;
}

TERMINAL* setUp(const char* name, int descriptor, const std::string& shownName) {
    int status = 0;
    TERMINAL* const before = cur_term;
    errno = 0;
    int result = setupterm(name, descriptor, &status);
    if (result != 0 && status == 0 && cur_term == before) {
        // An allocation that failed inside the library reads as a missing
        // entry, and the error it set may be gone: a second try tells a
        // passing failure from the entry's absence.
        errno = 0;
        result = setupterm(name, descriptor, &status);
    }
    if (result != 0) {
        // What went wrong underneath, when something did: the library says
        // only that it found no entry.
        const int error = errno;
        // A refused entry (a hardcopy or generic one) may still have been
        // made the current one: it is nobody's, so it goes.
        const bool refused = status == 1 || (cur_term != nullptr && cur_term != before);
        if (cur_term != nullptr && cur_term != before) {
            if (tablesKeptUntilExit) {
                keptRefusedEntry = cur_term;
            } else {
                del_curterm(cur_term);
            }
        }
        set_curterm(before);
        if (error == ENOMEM) {
            throw std::bad_alloc();
        }
        if (const int descriptorError = noDescriptorLeft(error); descriptorError != 0) {
            throw TerminfoUnavailable(std::string("the terminfo database cannot be read: ") +
                                      std::strerror(descriptorError));
        }
        if (refused) {
            // A hardcopy or generic entry: there, but with no way to
            // address the cursor.
            throw TerminfoUnavailable("it has no cursor addressing");
        }
        if (status == -1) {
            throw TerminfoUnavailable("the terminfo database could not be found");
        }
        if (shownName.empty()) {
            throw TerminfoUnavailable("TERM is not set");
        }
        throw TerminfoUnavailable("the terminal type '" + shownName +
                                  "' is not in the terminfo database");
    }
    return cur_term;
}

// The operation of a parameterised string at a '%':
// "%[:flags][width[.precision]]x" for a format (the flags -+# only after
// the colon; without it + and - are operations). Leaves `i` on it and
// returns it, 0 when the string ends first.
char conversionAt(const std::string& pattern, std::size_t& i) {
    ++i;  // past '%'
    if (i < pattern.size() && pattern[i] == ':') {
        ++i;
        while (i < pattern.size() &&
               std::string_view("-+# ").find(pattern[i]) != std::string_view::npos) {
            ++i;
        }
    }
    while (i < pattern.size() &&
           std::string_view("0123456789.").find(pattern[i]) != std::string_view::npos) {
        ++i;
    }
    return i < pattern.size() ? pattern[i] : '\0';
}

// The line speed in bits per second for a termios speed code; 0 when
// unknown.
long baudOf(unsigned speed) {
    struct Speed {
        speed_t code;
        long baud;
    };
    static constexpr std::array<Speed, 31> speeds{{
        {B0, 0},
        {B50, 50},
        {B75, 75},
        {B110, 110},
        {B134, 134},
        {B150, 150},
        {B200, 200},
        {B300, 300},
        {B600, 600},
        {B1200, 1200},
        {B1800, 1800},
        {B2400, 2400},
        {B4800, 4800},
        {B9600, 9600},
        {B19200, 19200},
        {B38400, 38400},
        {B57600, 57600},
        {B115200, 115200},
        {B230400, 230400},
        {B460800, 460800},
        {B500000, 500000},
        {B576000, 576000},
        {B921600, 921600},
        {B1000000, 1000000},
        {B1152000, 1152000},
        {B1500000, 1500000},
        {B2000000, 2000000},
        {B2500000, 2500000},
        {B3000000, 3000000},
        {B3500000, 3500000},
        {B4000000, 4000000},
    }};
    for (const Speed& known : speeds) {
        if (known.code == speed) {
            return known.baud;
        }
    }
    return 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes tputs sends for `capability` on a terminal without a pad
// character, each pause it would sleep for a PaddingMark in its place. The
// notation and the rules are tputs's: "$<" a number of milliseconds, one
// decimal, '*' (per affected line) and '/' (even where the terminal needs
// no padding, mandatory) then one character, its '>'; anything else is
// plain text.
std::string withPaddingMarks(const std::string& capability, int affectedLines, bool paddingWanted) {
    // Tenths of a millisecond at the most: a crafted number must not
    // overflow.
    constexpr long long longest = 36'000'000'000LL;
    std::string bytes;
    const std::size_t size = capability.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (capability[i] != '$') {
            bytes += capability[i];
            continue;
        }
        if (i + 1 >= size || capability[i + 1] != '<') {
            // The '$' and the character after it are text.
            bytes += '$';
            if (i + 1 < size) {
                bytes += capability[++i];
            }
            continue;
        }
        std::size_t at = i + 2;
        if (at >= size || (!isDigit(capability[at]) && capability[at] != '.') ||
            capability.find('>', at) == std::string::npos) {
            bytes += "$<";
            i = at - 1;
            continue;
        }
        long long tenths = 0;
        for (; at < size && isDigit(capability[at]); ++at) {
            tenths = std::min(longest, tenths * 10 + (capability[at] - '0'));
        }
        tenths *= 10;
        if (at < size && capability[at] == '.') {
            ++at;
            if (at < size && isDigit(capability[at])) {
                tenths += capability[at] - '0';
                ++at;
            }
            while (at < size && isDigit(capability[at])) {
                ++at;
            }
        }
        bool mandatory = false;
        for (; at < size && (capability[at] == '*' || capability[at] == '/'); ++at) {
            if (capability[at] == '*') {
                tenths = std::min(longest, tenths * std::max(affectedLines, 0));
            } else {
                mandatory = true;
            }
        }
        if (paddingWanted || mandatory) {
            bytes += PaddingMark::make(std::chrono::milliseconds{tenths / 10});
        }
        // Past the character that closes it.
        i = at;
    }
    return bytes;
}

// tputs hands its bytes to a plain function, one at a time.
std::string* tputsOutput = nullptr;

extern "C" int appendToOutput(int byte) {
    tputsOutput->push_back(static_cast<char>(byte));
    return byte;
}

}  // namespace

// ncurses keeps one current entry; every question selects this one first.
struct Terminfo::Entry {
    TERMINAL* terminal = nullptr;
    // What tputs pads by: no pad character (npc), XON/XOFF flow control
    // (xon), and the lowest speed that is padded (pb; -1 when the entry
    // has none, so every speed is).
    bool noPadCharacter = false;
    bool flowControl = false;
    int paddedFrom = -1;
    ~Entry() {
        if (terminal != nullptr && !tablesKeptUntilExit) {
            del_curterm(terminal);
        }
    }
};

Terminfo::Terminfo(std::string name, std::shared_ptr<Entry> entry)
    : name_(std::move(name)), entry_(std::move(entry)) {}

Terminfo::Terminfo(const Terminfo&) = default;
Terminfo& Terminfo::operator=(const Terminfo&) = default;
Terminfo::Terminfo(Terminfo&&) noexcept = default;
Terminfo& Terminfo::operator=(Terminfo&&) noexcept = default;
Terminfo::~Terminfo() = default;

void Terminfo::keepTablesUntilExit() {
    tablesKeptUntilExit = true;
}

Terminfo Terminfo::load(const std::string& name) {
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    auto entry = std::make_shared<Entry>();
    try {
        runGuardedAgainstAllocationFaults([&] {
            entry->terminal = setUp(name.c_str(), devNull, name);
            // The first look-up of each kind makes the library's tables for
            // it: made here, under the guard.
            static_cast<void>(tigetstr("cup"));
            static_cast<void>(tigetnum("cols"));
            static_cast<void>(tigetflag("am"));
            entry->noPadCharacter = tigetflag("npc") > 0;
            entry->flowControl = tigetflag("xon") > 0;
            entry->paddedFrom = tigetnum("pb");
        });
    } catch (...) {
        if (devNull >= 0) {
            ::close(devNull);
        }
        throw;
    }
    if (devNull >= 0) {
        ::close(devNull);
    }
    return Terminfo(name, std::move(entry));
}

void Terminfo::select() const {
    if (cur_term != entry_->terminal) {
        set_curterm(entry_->terminal);
    }
}

std::string Terminfo::string(const char* capability) const {
    select();
    const char* value = tigetstr(capability);
    return isAbsent(value) ? std::string{} : std::string{value};
}

std::optional<int> Terminfo::number(const char* capability) const {
    select();
    const int value = tigetnum(capability);
    // -1: absent, -2: not a number capability or cancelled.
    return value >= 0 ? std::optional<int>{value} : std::nullopt;
}

bool Terminfo::flag(const char* capability) const {
    select();
    return tigetflag(capability) > 0;
}

std::string Terminfo::expand(const char* capability, int first, int second) const {
    return expandPattern(string(capability), first, second);
}

bool Terminfo::takesNumbersOnly(const std::string& pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            continue;
        }
        const char conversion = conversionAt(pattern, i);
        // Pushing a parameter or a constant is harmless; a string
        // conversion (%s) or a string's length (%l) reads a number as the
        // address of a string.
        if (conversion == 's' || conversion == 'l' || conversion == '\0') {
            return false;
        }
        if (conversion == 'p' || conversion == 'P' || conversion == 'g') {
            ++i;  // the parameter's digit or the variable's letter
        }
        if (conversion == '\'' || conversion == '{') {
            // A character or number constant: skip to its end.
            const char close = conversion == '{' ? '}' : '\'';
            const std::size_t end = pattern.find(close, i + 1 + (conversion == '\'' ? 1 : 0));
            if (end == std::string::npos) {
                return false;
            }
            i = end;
        }
    }
    return true;
}

bool Terminfo::expandsSafely(const char* capability) const {
    return takesNumbersOnly(string(capability));
}

std::string Terminfo::expandPattern(const std::string& pattern, int first, int second) {
    if (pattern.empty() || !takesNumbersOnly(pattern)) {
        return {};
    }
    // The library reads as many parameters as the pattern names (up to
    // nine): those beyond the two given are zeros, never whatever the call
    // left behind.
    const char* result = tiparm(pattern.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
    if (result == nullptr) {
        // The pattern is well formed: the library ran out of memory. Said
        // so, rather than sending nothing where a cursor motion belongs.
        throw std::bad_alloc();
    }
    return std::string{result};
}

std::string Terminfo::output(const std::string& capability, int affectedLines) const {
    std::string bytes;
    if (capability.empty()) {
        return bytes;
    }
    if (entry_->noPadCharacter) {
        // tputs would sleep here, while the string is made: its pauses are
        // made where the string is sent instead.
        const bool paddingWanted = !entry_->flowControl && entry_->paddedFrom != 0 &&
                                   baudOf(outputSpeed_) >= entry_->paddedFrom;
        return withPaddingMarks(capability, affectedLines, paddingWanted);
    }
    select();
    ospeed = static_cast<short>(outputSpeed_);
    tputsOutput = &bytes;
    tputs(capability.c_str(), affectedLines, appendToOutput);
    tputsOutput = nullptr;
    return bytes;
}

std::string Terminfo::outputWith(const std::string& pattern, int first, int second,
                                 int affectedLines) const {
    if (pattern.find("%c") == std::string::npos) {
        return output(expandPattern(pattern, first, second), affectedLines);
    }
    // The padding marks ($<...>) are plain text in the pattern: expand the
    // rest, then pad after it.
    std::string bare;
    std::string padding;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t close = pattern.find('>', i);
        if (pattern.compare(i, 2, "$<") == 0 && close != std::string::npos) {
            padding.append(pattern, i, close + 1 - i);
            i = close;
        } else {
            bare += pattern[i];
        }
    }
    return expandPattern(bare, first, second) + output(padding, affectedLines);
}

}  // namespace console
