#pragma once
// The bytes this process has read from files so far, as the kernel counts them (rchar of
// /proc/self/io): a test of how far a read goes takes the difference across it. Bytes of a
// sparse file's holes count as read, so a read through one shows though it costs no disk.
#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

inline uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

}  // namespace testsupport
