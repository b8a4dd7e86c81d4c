#include "platform/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace atomicfile {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

}  // namespace

bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error) {
    std::string tmpl = folderOf(path) + "/.lumarind-write-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        setError(error, "cannot create a file in " + folderOf(path));
        return false;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        setError(error, "cannot open " + tmpl);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    bool ok = write(f);
    if (ok && std::fflush(f) != 0) {
        setError(error, "cannot write " + path);
        ok = false;
    }
    if (ok && std::ferror(f)) {
        if (error) *error = "cannot write " + path;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
        setError(error, "cannot write " + path);
        ok = false;
    }
    if (std::fclose(f) != 0 && ok) {
        setError(error, "cannot write " + path);
        ok = false;
    }
    if (!ok) {
        if (error && error->empty()) *error = "cannot write " + path;
        ::unlink(tmpl.c_str());
        return false;
    }
    // mkstemp makes the file 0600; give it the replaced file's mode, or the usual one.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(tmpl.c_str(), mode);
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        setError(error, "cannot replace " + path);
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    return WriteFile(
        path,
        [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
        error);
}

}  // namespace atomicfile
