#pragma once
// The writes at the edge of the bound a whole-file read of a settings or INI file takes: a file a
// byte under the bound or at it, holding `k=1`, and a longer value written over that 1, which
// takes the file to the bound, keeps it there or takes it past.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct StoreBoundCase {
    const char* name;
    std::uint64_t size;  // of the file before the write, which holds k=1
    const char* value;   // written over k's "1"
    bool written;        // whether the write stays within the bound
};

inline std::vector<StoreBoundCase> StoreBoundCases(std::uint64_t bound) {
    return {
        {"a byte under the bound, taken to it", bound - 1, "22", true},
        {"a byte under the bound, taken past it", bound - 1, "333", false},
        {"at the bound, kept at it", bound, "2", true},
        {"at the bound, taken past it", bound, "22", false},
    };
}

// The keys of the file: section `section` with a key `kept=file` and `k=value`.
inline std::string Keys(const std::string& section, const std::string& value) {
    return "[" + section + "]\nkept=file\nk=" + value + "\n";
}

// The keys, then a last line of NULs up to `size` bytes.
inline std::string KeysPaddedTo(const std::string& section, const std::string& value, std::uint64_t size) {
    std::string bytes = Keys(section, value);
    bytes.resize(size, '\0');
    return bytes;
}

// The file `KeysPaddedTo` gives once `value` is written over its k's "1".
inline std::string KeysPaddedAfter(const std::string& section, const StoreBoundCase& c) {
    return c.written ? KeysPaddedTo(section, c.value, c.size + std::string(c.value).size() - 1)
                     : KeysPaddedTo(section, "1", c.size);
}

}  // namespace testsupport
