#include "terminfo_entries.hpp"

// Kept apart from the fuzzer: term.h, which this pulls in, defines macros
// with short common names.
#include "terminfo_bindings.hpp"

namespace fuzzing {

const std::vector<std::string>& fuzzedTerminals() {
    return testing_support::testedTerminals();
}

const std::vector<console::KeyBinding>& bindingsOf(std::size_t index) {
    return testing_support::terminfoBindings(fuzzedTerminals().at(index));
}

}  // namespace fuzzing
