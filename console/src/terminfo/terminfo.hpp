#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace console {

// The entry could not be loaded: the database does not know the name, or
// has no database at all.
class TerminfoUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One terminal description from the terminfo database. This is the only
// code that calls the terminfo library; everything else asks it.
//
// Capabilities the entry lacks and capabilities it cancels read alike:
// an empty string, no number, a false flag.
class Terminfo {
public:
    // The entry `name` names, read without a terminal.
    static Terminfo load(const std::string& name);

    // From now on no entry's tables are taken apart: they last until the
    // process ends. For a run that may meet failed allocations, after which
    // the library's tables may be half made and freeing them can crash.
    static void keepTablesUntilExit();

    // Copies share the one loaded entry.
    Terminfo(const Terminfo&);
    Terminfo& operator=(const Terminfo&);
    Terminfo(Terminfo&&) noexcept;
    Terminfo& operator=(Terminfo&&) noexcept;
    ~Terminfo();

    const std::string& name() const { return name_; }

    std::string string(const char* capability) const;
    std::optional<int> number(const char* capability) const;
    bool flag(const char* capability) const;

    // Whether a parameterised string can be expanded with numbers: no
    // conversion in it takes a string (%s, %l). An entry may be crafted, and
    // such a string would read memory at a number's address.
    static bool takesNumbersOnly(const std::string& pattern);
    bool expandsSafely(const char* capability) const;

    // A parameterised string with its parameters put in, empty when
    // the entry lacks it or it cannot be expanded safely.
    std::string expand(const char* capability, int first, int second = 0) const;
    // The same for a string already read with string(), so that a loop over
    // many parameters reads the capability once.
    static std::string expandPattern(const std::string& pattern, int first, int second = 0);

    // The bytes to send for a capability string (expanded where it takes
    // parameters): its padding ("$<5>") turned into the pad characters the
    // line speed asks for, or dropped where the terminal needs none, as the
    // library's output routine (tputs) does. affectedLines scales padding
    // given per line. Where the terminal has no pad character (npc), each
    // pause is a PaddingMark, for the line that sends the bytes to wait.
    std::string output(const std::string& capability, int affectedLines = 1) const;
    // A parameterised string expanded and made ready to send, as
    // output(expandPattern(...)) but safe for strings that put their
    // parameters in as raw bytes (%c): a parameter byte '$' must not be read
    // as the start of padding.
    std::string outputWith(const std::string& pattern, int first, int second = 0,
                           int affectedLines = 1) const;
    // The speed of the line padding is worked out for (a termios speed
    // code, as cfgetospeed gives); 0, the default, asks for no pad
    // characters.
    void setOutputSpeed(unsigned speed) { outputSpeed_ = speed; }

private:
    struct Entry;
    Terminfo(std::string name, std::shared_ptr<Entry> entry);
    void select() const;

    std::string name_;
    std::shared_ptr<Entry> entry_;
    unsigned outputSpeed_ = 0;
};

}  // namespace console
