#include "terminfo_lookup.hpp"

#include <unistd.h>

#include <stdexcept>

// term.h defines a macro for every capability name; it is kept to this file.
#include <term.h>

namespace e2e {

std::string terminfoString(const std::string& terminalType, const char* capability) {
    int status = 0;
    if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != 0) {
        throw std::runtime_error("no terminfo entry for " + terminalType);
    }
    const char* value = tigetstr(capability);
    std::string result;
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
        result = value;
    }
    del_curterm(cur_term);
    return result;
}

}  // namespace e2e
