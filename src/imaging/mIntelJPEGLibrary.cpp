#include "imaging/mIntelJPEGLibrary.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/cDIBSection.h"
#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/JpegFileSource.h"
#include "platform/PictureCodec.h"
#include "platform/SharedFolderLinks.h"

namespace mIntelJPEGLibrary {

namespace {

std::function<void(const std::string&)>& messageHandler() {
    static std::function<void(const std::string&)> h;
    return h;
}

void show(const std::string& text) {
    if (messageHandler()) messageHandler()(text);
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool warned;
};

void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void onJpegMessage(j_common_ptr) {}
// Warnings mean damaged data (a truncated file among them): such a picture is not whole.
void onJpegEmit(j_common_ptr info, int level) {
    if (level < 0) reinterpret_cast<JpegError*>(info->err)->warned = true;
}

enum class ReadResult { Ok, BadHeader, BadPixels };

// Where the decoder takes its bytes from: data in memory, or a file read a block at a time as the
// decoder asks for it (never held whole, nor read past the picture's end).
struct JpegInput {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int fd = -1;
    uint64_t fileSize = 0;
};

// Decodes JPEG data into Dib (24-bit, bottom-up); a grey JPEG gives blue = green = red.
ReadResult readJpegData(cDIBSection& Dib, const JpegInput& input) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onJpegMessage;
    error.mgr.emit_message = onJpegEmit;
    error.warned = false;
    volatile bool headerRead = false;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return headerRead ? ReadResult::BadPixels : ReadResult::BadHeader;
    }
    jpeg_create_decompress(&info);
    if (input.fd >= 0) {
        codec::UseJpegFileSource(&info, input.fd, input.fileSize);
    } else {
        jpeg_mem_src(&info, input.data, static_cast<unsigned long>(input.length));
    }
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return ReadResult::BadHeader;
    }
    const auto w = static_cast<int64_t>(info.image_width), h = static_cast<int64_t>(info.image_height);
    if (w > codec::kMaxSide || h > codec::kMaxSide || w * h > codec::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return ReadResult::BadHeader;
    }
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return ReadResult::BadHeader;
    }
    if (!Dib.Create(static_cast<int>(w), static_cast<int>(h))) {
        jpeg_destroy_decompress(&info);
        return ReadResult::BadHeader;
    }
    headerRead = true;
    jpeg_start_decompress(&info);
    // The line buffer belongs to the decoder's own pool, so a failure part-way frees it too.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w * info.output_components), 1);
    const int stride = Dib.BytesPerScanLine();
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, line, 1);
        // The first JPEG line is the top row, the last memory row.
        uint8_t* to = Dib.DIBSectionBitsPtr() + static_cast<size_t>(h - 1 - y) * stride;
        if (info.output_components == 1) {
            for (int64_t x = 0; x < w; ++x) to[x * 3] = to[x * 3 + 1] = to[x * 3 + 2] = line[0][x];
        } else {
            std::memcpy(to, line[0], static_cast<size_t>(w) * 3);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (error.warned) {
        Dib.ClearUp();
        return ReadResult::BadPixels;
    }
    return ReadResult::Ok;
}

bool load(cDIBSection& Dib, const JpegInput& input) {
    switch (readJpegData(Dib, input)) {
        case ReadResult::Ok:
            return true;
        case ReadResult::BadHeader:
            show("Failed to read JPG");
            return false;
        case ReadResult::BadPixels:
            show("Cannot read Image Data from file.");
            return false;
    }
    return false;
}

}  // namespace

void SetMessageHandler(std::function<void(const std::string&)> Handler) {
    messageHandler() = std::move(Handler);
}

bool SaveJpegFile(cDIBSection& Dib, const std::string& FileName, int Quality) {
    if (Dib.hDIB() == 0) return false;
    // One walk of the name: the times kept are those of the file it found, and the new file is
    // written and given them in the folder it holds.
    sharedlinks::Place at;
    if (const int refusal = sharedlinks::Walk(FileName, at)) {
        errno = refusal;
        return false;
    }
    const PixelBytes pixels = Dib.ToBGRX();
    std::vector<uint8_t> data;
    if (codec::EncodeJpeg(PixelView{Dib.Width(), Dib.Height(), pixels.data()}, std::clamp(Quality, 1, 100),
                          data) != GpStatus::Ok)
        return false;
    // The permission bits are kept by the replacing write.
    if (!atomicfile::WriteFileAt(at, FileName, [&data](std::FILE* f) {
            return std::fwrite(data.data(), 1, data.size(), f) == data.size();
        }))
        return false;
    if (at.found) {
        const timespec times[2] = {at.st.st_atim, at.st.st_mtim};
        ::utimensat(at.folder.get(), at.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}

bool LoadJpegFile(cDIBSection& Dib, const std::string& FileName) {
    const fileaccess::ReadableFile file(FileName);
    if (!file.isOpen()) {
        show("Failed to read JPG");
        return false;
    }
    return load(Dib, JpegInput{nullptr, 0, file.fd(), file.size()});
}

bool LoadJpegBuffer(cDIBSection& Dib, const uint8_t* DataAddress, int32_t DataLength) {
    if (!DataAddress || DataLength <= 0) {
        show("Failed to read JPG");
        return false;
    }
    return load(Dib, JpegInput{DataAddress, static_cast<size_t>(DataLength)});
}

bool SaveJpegBuffer(cDIBSection& Dib, uint8_t* BufferAddress, int32_t& BufferSize, int Quality) {
    if (Dib.hDIB() == 0 || !BufferAddress || BufferSize <= 0) return false;
    const PixelBytes pixels = Dib.ToBGRX();
    std::vector<uint8_t> data;
    if (codec::EncodeJpeg(PixelView{Dib.Width(), Dib.Height(), pixels.data()}, std::clamp(Quality, 1, 100),
                          data) != GpStatus::Ok)
        return false;
    if (data.size() > static_cast<size_t>(BufferSize)) return false;
    std::memcpy(BufferAddress, data.data(), data.size());
    BufferSize = static_cast<int32_t>(data.size());
    return true;
}

}  // namespace mIntelJPEGLibrary
