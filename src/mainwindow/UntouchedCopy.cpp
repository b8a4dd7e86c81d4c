#include "mainwindow/UntouchedCopy.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/cDIBSave.h"
#include "platform/PictureCodec.h"
#include "platform/qt/QueuedCall.h"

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

// A write of the copy running on its own thread, and what waits for it.
struct PendingWrite {
    std::thread thread;
    std::string path;
    std::shared_ptr<Picture> picture;
    bool written = false;
    std::vector<std::function<void()>> after;
    std::function<void()> failed;
};
std::unique_ptr<PendingWrite> gPending;
std::function<bool()> gIdle;

// Finishes the write once the window is between commands.
void settleWhenIdle() {
    if (!gPending) return;
    if (gIdle && !gIdle()) {
        QTimer::singleShot(20, QCoreApplication::instance(), settleWhenIdle);
        return;
    }
    Settle();
}

// Joins the pending write and takes it out; nullptr when none runs.
std::unique_ptr<PendingWrite> finishPending() {
    std::unique_ptr<PendingWrite> pending = std::move(gPending);
    if (pending && pending->thread.joinable()) pending->thread.join();
    return pending;
}

// A write still running when the process ends is waited for.
struct JoinAtExit {
    ~JoinAtExit() { finishPending(); }
} gJoinAtExit;

}  // namespace

void StoreLater(const std::string& path, std::shared_ptr<Picture> picture, std::function<void()> failed) {
    Settle();
    gKept.reset();
    if (!picture || picture->isNull()) return;
    gKept = picture;
    auto pending = std::make_unique<PendingWrite>();
    pending->path = path;
    pending->picture = std::move(picture);
    pending->failed = std::move(failed);
    PendingWrite* job = pending.get();
    gPending = std::move(pending);
    job->thread = std::thread([job] {
        job->written = cDIBSave::WriteWorkBmp24(job->path, View(*job->picture));
        // The window hears of it once its running command is through.
        if (QCoreApplication* app = QCoreApplication::instance())
            queuedcall::Post(app, [] { settleWhenIdle(); });
    });
}

void SetIdleCheck(std::function<bool()> idle) {
    gIdle = std::move(idle);
}

void AfterWrite(std::function<void()> task) {
    if (gPending)
        gPending->after.push_back(std::move(task));
    else
        task();
}

void Settle() {
    std::unique_ptr<PendingWrite> pending = finishPending();
    if (!pending) return;
    if (pending->written) {
        if (gKept == pending->picture) Keep(pending->path, std::move(pending->picture));
        for (auto& task : pending->after) task();
        return;
    }
    if (gKept == pending->picture) gKept.reset();
    if (pending->failed) pending->failed();
}

void Abandon() {
    std::unique_ptr<PendingWrite> pending = finishPending();
    if (!pending) return;
    if (gKept == pending->picture) gKept.reset();
    // Whatever the write left in the file stays; the caller puts the former copy back where needed.
}

bool Store(const std::string& path, const PixelView& pixels) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0) return false;
    Settle();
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
    // The background write reads the memory that is handed over.
    Settle();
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
    if (gPending && gPending->picture != picture) Settle();
    gKept.reset();
    const std::optional<Identity> file = IdentityOf(path);
    if (!file || !picture || picture->isNull()) return;
    gKept = std::move(picture);
    gKeptFile = *file;
}

std::shared_ptr<const Picture> Load(const std::string& path) {
    // While its write runs, the memory is the copy.
    if (gPending && gPending->path == path && gKept == gPending->picture) return gKept;
    Settle();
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
    Settle();
    gKept.reset();
}

}  // namespace untouchedcopy
