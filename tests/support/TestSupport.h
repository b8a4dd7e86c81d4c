#pragma once
// Helpers for tests: a fresh temporary folder per test and small files written on demand.
#include <filesystem>
#include <string>

namespace testsupport {

// A folder that exists for the life of the object and is removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The folder as a program path text, ending in '/'.
    std::string folder() const;
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);

}  // namespace testsupport
