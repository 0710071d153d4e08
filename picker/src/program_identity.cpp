/*
 * Defines the program's names and the notice for a window that is too small, which gives sizes as
 * columns by rows, such as "80x25; this one is 60x20."
 */
#include "picker/program_identity.hpp"

#include <string>

namespace picker {

namespace {

std::string sizeNotice(int neededColumns, int neededRows, int columns, int rows) {
    return "lotto639 needs a window of at least " + std::to_string(neededColumns) + "x" +
           std::to_string(neededRows) + "; this one is " + std::to_string(columns) + "x" +
           std::to_string(rows) + ".";
}

}  // namespace

const console::ProgramIdentity programIdentity{
    .name = "lotto639",
    .moduleName = "LOTTO639",
    .sizeNotice = sizeNotice,
};

}  // namespace picker
