#include "imaging/mGDIpEx.h"

#include <strings.h>

#include <vector>

#include "imaging/Resample.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"

namespace mGDIpEx {

std::shared_ptr<Picture> LoadPictureGdip(const std::string& FileName, GpStatus& Status) {
    auto picture = std::make_shared<Picture>();
    Status = codec::LoadPicturePixels(FileName, *picture);
    if (Status != GpStatus::Ok || picture->isNull()) {
        if (Status == GpStatus::Ok) Status = GpStatus::GenericError;
        return nullptr;
    }
    // A loaded file becomes a plain 32-bit bitmap, whatever its depth on disk.
    picture->bitsPerPixel = 32;
    picture->palette = {};
    picture->indices = {};
    return picture;
}

std::shared_ptr<Picture> LoadPictureGdip(const std::string& FileName) {
    GpStatus status;
    return LoadPictureGdip(FileName, status);
}

bool SaveDibGdip(cDib& Dib, const std::string& FileName, int Format, int Quality, int ColorDepth,
                 int Compression) {
    if (Dib.hDIB() == 0) return false;
    encoders::Kind kind;
    switch (Format) {
        case kFormatGif:
            kind = encoders::Kind::Gif;
            break;
        case kFormatJpeg:
            kind = encoders::Kind::Jpeg;
            break;
        case kFormatPng:
            kind = encoders::Kind::Png;
            break;
        case kFormatTiff:
            // Only the uncompressed 24-bit form is written.
            if (ColorDepth != 24 || Compression != 6) return false;
            kind = encoders::Kind::Tiff;
            break;
        default:
            return false;
    }
    return encoders::Write(kind, Dib.View(), FileName, Quality) == GpStatus::Ok;
}

bool ResampleDib(cDib& Dib, int NewWidth, int NewHeight, bool HighQuality) {
    if (Dib.hDIB() == 0) return false;
    std::vector<uint8_t> out;
    const bool ok = HighQuality ? resample::Bicubic(Dib.View(), NewWidth, NewHeight, out)
                                : resample::Nearest(Dib.View(), NewWidth, NewHeight, out);
    if (!ok) return false;
    return Dib.Adopt(NewWidth, NewHeight, std::move(out));
}

int GetEncoderClsid(const std::string& MimeType, Guid& Clsid) {
    for (size_t i = 0; i < encoders::kEncoders.size(); ++i) {
        if (strcasecmp(encoders::kEncoders[i].mimeType, MimeType.c_str()) == 0) {
            GuidFromText(encoders::kEncoders[i].clsid, Clsid);
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

bool GuidFromString(Guid& Guid, const std::string& Text) {
    return GuidFromText(Text, Guid);
}

}  // namespace mGDIpEx
