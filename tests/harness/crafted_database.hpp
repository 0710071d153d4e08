/*
 * Compiles terminfo source with tic into a directory of its own under the system's temporary
 * directory, which the destructor removes with all it holds. A compile that fails does not throw:
 * it shows only in compiled(), so ask that before relying on path().
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temporary_file.hpp"

namespace e2e {

// A terminfo database of one entry, compiled from its source, for as long
// as it lives.
class CraftedDatabase {
public:
    // The process id keeps test processes running side by side apart; within one process, name
    // must differ.
    CraftedDatabase(const std::string& name, const std::string& source)
        : path_(std::filesystem::temp_directory_path() /
                ("lotto639_e2e_" + std::to_string(getpid()) + "_" + name)) {
        std::filesystem::create_directories(path_);
        const TemporaryFile file("terminfo", source);
        const std::string compile =
            "tic -x -o '" + path_.string() + "' '" + file.path() + "' 2>/dev/null";
        compiled_ = std::system(compile.c_str()) == 0;
    }
    ~CraftedDatabase() { std::filesystem::remove_all(path_); }
    CraftedDatabase(const CraftedDatabase&) = delete;
    CraftedDatabase& operator=(const CraftedDatabase&) = delete;

    bool compiled() const { return compiled_; }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    bool compiled_ = false;
};

}  // namespace e2e
