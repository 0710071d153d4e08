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
    // The entry TERM names, for the terminal open on `descriptor`.
    static Terminfo forTerminal(int descriptor);

    Terminfo(Terminfo&&) noexcept;
    Terminfo& operator=(Terminfo&&) noexcept;
    ~Terminfo();

    const std::string& name() const { return name_; }

    std::string string(const char* capability) const;
    std::optional<int> number(const char* capability) const;
    bool flag(const char* capability) const;

    // A parameterised string with its parameters put in, empty when
    // the entry lacks it.
    std::string expand(const char* capability, int first, int second = 0) const;
    // The same for a string already read with string(), so that a loop over
    // many parameters reads the capability once.
    static std::string expandPattern(const std::string& pattern, int first, int second = 0);

private:
    struct Entry;
    Terminfo(std::string name, std::unique_ptr<Entry> entry);
    void select() const;

    std::string name_;
    std::unique_ptr<Entry> entry_;
};

}  // namespace console
