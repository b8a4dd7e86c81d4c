#include "batch/WizardPreviewCopies.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"

namespace batch {

namespace {
constexpr int kPreviewQuality = 50;

// 64-bit FNV-1a: a stable name for a path, the same in every run.
uint64_t PathHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string BaseName(const std::string& path) {
    const std::filesystem::path p(path);
    return p.stem().string();
}
}  // namespace

PreviewCopies::PreviewCopies() {
    static std::atomic<int> sessions{0};
    const std::string work = gWorkFolder.empty() ? paths::WithSlash(gDataFolder) : gWorkFolder;
    folder_ = paths::WithSlash(work) + "wizard-preview-" + std::to_string(++sessions) + "/";
}

PreviewCopies::~PreviewCopies() {
    Clear();
}

std::string PreviewCopies::PathFor(const std::string& source) const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(source)));
    return folder_ + BaseName(source) + "-" + hex + ".jpg";
}

bool PreviewCopies::Make(const std::string& source) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    Picture picture;
    if (codec::LoadPicture(source, picture) != GpStatus::Ok) return false;
    const PixelView view{picture.width, picture.height, picture.bits.data()};
    return codec::SaveJpeg(PathFor(source), view, kPreviewQuality) == GpStatus::Ok;
}

void PreviewCopies::Clear() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace batch
