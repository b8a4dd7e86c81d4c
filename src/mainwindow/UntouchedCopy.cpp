#include "mainwindow/UntouchedCopy.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "imaging/cDIBSave.h"
#include "platform/PictureCodec.h"

namespace untouchedcopy {

namespace {

// What tells one file from another, and a file from itself after a write in place.
struct Identity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Identity& o) const {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<Identity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Identity{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::shared_ptr<Picture> gKept;
Identity gKeptFile;

}  // namespace

bool Store(const std::string& path, std::shared_ptr<Picture> picture) {
    // The former picture goes first, so that two pictures are never held for one copy.
    gKept.reset();
    if (!picture || picture->isNull() || !cDIBSave::WriteWorkBmp24(path, View(*picture))) return false;
    Keep(path, std::move(picture));
    return true;
}

bool Store(const std::string& path, const PixelView& pixels) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0) return false;
    gKept.reset();
    auto picture = std::make_shared<Picture>();
    picture->width = pixels.width;
    picture->height = pixels.height;
    picture->bitsPerPixel = 24;
    // The copy for memory is made while the file is written; both only read the pixels.
    std::thread copier([&] {
        try {
            picture->bits.assign(pixels.bits, pixels.bits + size_t(pixels.width) * size_t(pixels.height) * 4);
        } catch (const std::bad_alloc&) {
            picture->bits.clear();  // kept on disk only
        }
    });
    const bool written = cDIBSave::WriteWorkBmp24(path, pixels);
    copier.join();
    if (!written) return false;
    Keep(path, std::move(picture));
    return true;
}

Picture Take(const std::string& path) {
    const std::shared_ptr<const Picture> loaded = Load(path);
    if (!loaded) return Picture{};
    std::shared_ptr<Picture> kept = std::move(gKept);
    gKept.reset();
    // Nobody else holds it (the load's own hold aside): its memory moves, else it is copied.
    if (kept && kept.use_count() == 2) {
        Picture taken = std::move(*kept);
        return taken;
    }
    return *loaded;
}

void Keep(const std::string& path, std::shared_ptr<Picture> picture) {
    gKept.reset();
    const std::optional<Identity> file = IdentityOf(path);
    if (!file || !picture || picture->isNull()) return;
    gKept = std::move(picture);
    gKeptFile = *file;
}

std::shared_ptr<const Picture> Load(const std::string& path) {
    const std::optional<Identity> file = IdentityOf(path);
    if (!file) {
        gKept.reset();
        return nullptr;
    }
    if (gKept && *file == gKeptFile) return gKept;
    gKept.reset();
    auto picture = std::make_shared<Picture>();
    if (codec::LoadPicture(path, *picture) != GpStatus::Ok || picture->isNull()) return nullptr;
    gKept = std::move(picture);
    gKeptFile = *file;
    return gKept;
}

void Forget() {
    gKept.reset();
}

}  // namespace untouchedcopy
