#pragma once
// Every file the program writes over replaces its target only once the new content is
// complete: the content goes to a temporary file in the target's folder, which is renamed
// over the target after a successful write. A failed write leaves the former file as it was.
#include <cstdio>
#include <functional>
#include <string>

namespace atomicfile {

// Calls `write` with an open temporary file beside `path`; when it returns true and the data
// reached the disk, renames the temporary file to `path`. A replaced file's permission bits
// are kept. On failure the temporary file is removed, `path` is untouched and `error` (when
// given) says why.
bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
               std::string* error = nullptr);

// Convenience for content already in memory.
bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error = nullptr);

}  // namespace atomicfile
