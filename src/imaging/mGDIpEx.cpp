/*
 * Loads picture files, saves and resizes the working image, and looks up encoders, leaving the
 * pixel work to the codec, encoder and resampling modules. Saving and the MIME type lookup both
 * consult the same encoder list. Failures come back as a null pointer, false or -1.
 */
#include "imaging/mGDIpEx.h"

#include <strings.h>

#include <algorithm>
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
        // A decode that reports Ok but yields a null picture is turned into an error, so a null
        // result never comes with Status Ok.
        if (Status == GpStatus::Ok) Status = GpStatus::GenericError;
        return nullptr;
    }
    // A loaded file becomes a plain 32-bit bitmap, whatever its depth on disk.
    picture->bitsPerPixel = 32;
    // The palette and indices are emptied along with the new depth, so no paletted form is left to
    // contradict the 32 bits.
    picture->palette = {};
    picture->indices = {};
    return picture;
}

std::shared_ptr<Picture> LoadPictureGdip(const std::string& FileName) {
    GpStatus status;
    return LoadPictureGdip(FileName, status);
}

bool SaveDibGdip(cDib& Dib, const std::string& FileName, codec::Format Format, int Quality, int ColorDepth,
                 int Compression) {
    // The formats with an encoder of their own, as the table lists them.
    const std::vector<const pictureformats::PictureFormat*> rows = pictureformats::EncoderList();
    const bool hasEncoder =
        std::any_of(rows.begin(), rows.end(),
                    [Format](const pictureformats::PictureFormat* row) { return row->kind == Format; });
    if (Dib.hDIB() == 0 || !hasEncoder) return false;
    // Only the uncompressed 24-bit TIFF is written.
    if (Format == codec::Format::Tiff && (ColorDepth != 24 || Compression != 6)) return false;
    // Quality is handed on for every format, while ColorDepth and Compression only decide whether
    // a TIFF is accepted.
    return encoders::Write(Format, Dib.View(), FileName, Quality) == GpStatus::Ok;
}

bool ResampleDib(cDib& Dib, int NewWidth, int NewHeight, bool HighQuality) {
    if (Dib.hDIB() == 0) return false;
    // The resampler reads Dib's own pixels through the view, so the result is built in a separate
    // buffer and Dib takes it over only after success.
    PixelBytes out;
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
            // The first match wins; a match at index 0 returns 1.
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

bool GuidFromString(Guid& Guid, const std::string& Text) {
    return GuidFromText(Text, Guid);
}

}  // namespace mGDIpEx
