/*
 * Gives a test a scratch file in the system's temporary directory: the constructor creates it and
 * the destructor deletes it. It has to be built while a gtest test is running, because the name is
 * put together from the current test.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

// A file of the running test's own, with a name that tells which, removed
// when it goes out of scope.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& role, const std::string& contents = "") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("lotto639_e2e_") + std::to_string(getpid()) + "_" +
                           test->test_suite_name() + "_" + test->name() + "_" + role;
        // Names of parameterized tests contain slashes, which would make the path point into
        // directories that do not exist.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        // The unnamed stream closes at the end of this statement, so the contents are on disk
        // before path() is handed out.
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path() const { return path_.string(); }
    std::string contents() const {
        std::stringstream text;
        text << std::ifstream(path_, std::ios::binary).rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
};

}  // namespace e2e
