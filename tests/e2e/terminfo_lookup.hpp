#pragma once

#include <string>

namespace e2e {

// A string capability of a terminal type as the terminfo database on this
// machine describes it; empty when the entry lacks it. Throws when the type
// is unknown.
std::string terminfoString(const std::string& terminalType, const char* capability);

}  // namespace e2e
