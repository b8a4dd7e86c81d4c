#pragma once
// Helpers for tests: a fresh temporary folder per test and small files written on demand.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Picture.h"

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

// Limits the size of any regular file this process writes, as a full disk would, until the
// object goes. Unlike folder permissions it binds root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A folder in which no file can be made or replaced until the object goes: its write
// permission is taken away and, since that does not bind root, it is made immutable where the
// file system allows it.
class LockedFolder {
public:
    explicit LockedFolder(const std::filesystem::path& folder);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    // False when the lock does not bind this process (root on a file system without the
    // immutable attribute).
    bool effective() const;

private:
    bool setImmutable(bool on) const;
    std::filesystem::path folder_;
    bool immutable_ = false;
};

// A small file system of its own (a tmpfs of `kilobytes`) mounted on a fresh folder, so that a
// write can really find the disk full; unmounted when the object goes. mounted() is false where
// this process may not mount one.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::unique_ptr<std::string> old_;
};

// Runs `body` as a user whom permissions bind: the test's own user, or, when the tests run as root
// (who writes anywhere), a child process that has become the user "nobody" with no other group.
// Returns what `body` returned; false when the child could not run it. The test process itself
// never changes its user: its other threads share it.
bool AsUnprivilegedUser(const std::function<bool()>& body);

// Runs `work(0)` .. `work(processes - 1)` in as many child processes, released together once
// all of them exist; returns how many did not end with `work` returning true.
int RunProcessesAtOnce(int processes, const std::function<bool(int index)>& work);

void writeFile(const std::filesystem::path& p, const std::string& bytes);
// The CRC-32 of PNG chunks and zlib (polynomial 0xEDB88320).
uint32_t crc32(const std::string& bytes);
std::string readFile(const std::filesystem::path& p);

// Rewrites the JPEG at `p` as a progressive one holding the same coefficients, in libjpeg's
// usual progression; false when it cannot be read or written.
bool makeProgressive(const std::filesystem::path& p);

// A w x h picture of one colour, 32 bits a pixel (bottom-up BGRX).
inline Picture SolidPicture(int w, int h, uint8_t red, uint8_t green, uint8_t blue) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 32;
    p.bits.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < p.bits.size(); i += 4) {
        p.bits[i] = blue;
        p.bits[i + 1] = green;
        p.bits[i + 2] = red;
    }
    return p;
}

// The mean of each factor x factor block of `whole` (bottom-up BGRX rows), blocks counted from
// the picture's top-left corner (the last ones of a row or column smaller), rounded half up: what
// a reduced load makes of a picture that is no JPEG.
inline Picture BlockMeans(const Picture& whole, int factor) {
    Picture out;
    out.width = (whole.width + factor - 1) / factor;
    out.height = (whole.height + factor - 1) / factor;
    out.bits.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (int by = 0; by < out.height; ++by)
        for (int bx = 0; bx < out.width; ++bx) {
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int y = by * factor; y < std::min(whole.height, (by + 1) * factor); ++y)
                for (int x = bx * factor; x < std::min(whole.width, (bx + 1) * factor); ++x) {
                    const uint8_t* s =
                        &whole.bits[(size_t(whole.height - 1 - y) * size_t(whole.width) + x) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += s[c];
                    ++n;
                }
            uint8_t* d = &out.bits[(size_t(out.height - 1 - by) * size_t(out.width) + bx) * 4];
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((sum[c] + n / 2) / n);
        }
    return out;
}

}  // namespace testsupport
