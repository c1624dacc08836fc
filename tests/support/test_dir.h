/*
 * Creates a uniquely named directory and deletes it with its contents on destruction; copying is
 * disabled, as two owners would delete the same directory.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh directory under the temporary directory, removed with the object.
class TestDir {
  public:
    TestDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tisk-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        path_ += '/';
    }
    ~TestDir() {
        std::error_code ec;
        // Gives back owner rights a test may have taken away, which would block the removal; the
        // error code keeps the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    // Ends with '/'.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
