#include "terminfo/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "terminfo/allocation_fault_guard.hpp"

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
