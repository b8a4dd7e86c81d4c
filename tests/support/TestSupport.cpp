/*
 * Gives tests scoped changes to the process and its files, plus child processes and file helpers.
 * The scoped classes alter the system in the constructor and put it back in the destructor, so
 * they nest and must end in reverse order. SmallDisk mounts on a TempDir it owns, and
 * makeProgressive goes through readFile and writeFile. The two functions that fork turn a child's
 * exit status into their result, each with its own code for success.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false for a name that already exists, so a folder is never shared
    // with another test process; another random name is tried instead.
    for (int i = 0; i < 100; ++i) {
        auto candidate = base / ("lumarind-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission first so read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Must come before the increment, which is what opens a subfolder to descend into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::folder() const {
    return path_.string() + "/";
}

std::string TempDir::file(const std::string& name) const {
    return (path_ / name).string();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // The default action of SIGXFSZ kills the process; ignored, a write past the limit fails with
    // EFBIG instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit drops. The hard limit stays, so the destructor can raise the soft one
    // again without privilege.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back before the handler, so no write meets the limit while the signal can
    // kill.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

LockedFolder::LockedFolder(const std::filesystem::path& folder) : folder_(folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (::geteuid() == 0) immutable_ = setImmutable(true);
}

LockedFolder::~LockedFolder() {
    // The flag must go first, since an immutable folder refuses a change of permissions even from
    // root.
    if (immutable_) setImmutable(false);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

bool LockedFolder::effective() const {
    return ::geteuid() != 0 || immutable_;
}

bool LockedFolder::setImmutable(bool on) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Changes one bit of the flags just read, keeping the folder's other attributes.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

SmallDisk::SmallDisk(int kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // Runs before dir_ is destroyed, so TempDir then removes a plain folder. MNT_DETACH lets the
    // unmount succeed while a file is still open.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied because setenv may invalidate the pointer getenv gave. A null old_ means the variable
    // was unset, which differs from set but empty.
    if (const char* old = std::getenv(name)) old_ = std::make_unique<std::string>(old);
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

bool AsUnprivilegedUser(const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // Groups go before the user, because after setresuid the process may no longer change
        // them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(2);
        ::_exit(body() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    // Only a body that returned true exits with 1; false (0), a failed change of user (2) and
    // death by signal all give false.
    return WEXITSTATUS(status) == 1;
}

int RunProcessesAtOnce(int processes, const std::function<bool(int index)>& work) {
    // Every child blocks on reading the pipe until the parent closes its end.
    int gate[2];
    if (::pipe(gate) != 0) return processes;
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            // End of file comes only when no write end is open, which is why each child first
            // closes its own copy.
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            _exit(work(i) ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // Forks that failed count too: 8 asked for, 6 started and one of those failing gives 2 + 1 =
    // 3.
    int failed = processes - static_cast<int>(children.size());
    for (const pid_t pid : children) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed;
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool makeProgressive(const std::filesystem::path& p) {
    const std::string in = readFile(p);
    if (in.empty()) return false;
    jpeg_decompress_struct d;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_create_compress(&c);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(in.data()), in.size());
    jpeg_read_header(&d, TRUE);
    // Takes the quantised coefficients without decoding to pixels, so nothing is lost. The arrays
    // belong to d, which must live until compression has finished.
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&d);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    jpeg_copy_critical_parameters(&d, &c);
    // Needs the components and colour space copied just above, and that copy would reset a
    // progression set earlier.
    jpeg_simple_progression(&c);
    jpeg_write_coefficients(&c, coefficients);
    jpeg_finish_compress(&c);
    jpeg_finish_decompress(&d);
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    writeFile(p, std::string(reinterpret_cast<char*>(out), size));
    // jpeg_mem_dest allocated this buffer with malloc and leaves it to the caller.
    std::free(out);
    return size > 0;
}

}  // namespace testsupport
