#include "imaging/mGDIpEx.h"

#include <strings.h>

#include <iterator>
#include <vector>

#include "imaging/Resample.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"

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
    // Each format number names its encoder by MIME type, as GDI+ knows them.
    static const char* const kMimeTypes[] = {"image/gif", "image/jpeg", "image/png", "image/tiff"};
    if (Dib.hDIB() == 0 || Format < 0 || Format >= int(std::size(kMimeTypes))) return false;
    const pictureformats::PictureFormat* format = pictureformats::OfMimeType(kMimeTypes[Format]);
    if (!format) return false;
    // Only the uncompressed 24-bit TIFF is written.
    if (format->kind == codec::Format::Tiff && (ColorDepth != 24 || Compression != 6)) return false;
    return encoders::Write(format->kind, Dib.View(), FileName, Quality) == GpStatus::Ok;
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
    const std::vector<const pictureformats::PictureFormat*> encoders = pictureformats::EncoderList();
    for (size_t i = 0; i < encoders.size(); ++i) {
        if (strcasecmp(encoders[i]->mimeType, MimeType.c_str()) == 0) {
            GuidFromText(encoders[i]->encoderClsid, Clsid);
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

bool GuidFromString(Guid& Guid, const std::string& Text) {
    return GuidFromText(Text, Guid);
}

}  // namespace mGDIpEx
