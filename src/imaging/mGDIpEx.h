#pragma once
// Whole pictures in and out of the working image: loading any supported picture file, writing
// a cDib in any format the format table has an encoder for, and resizing a cDib in place with
// our own bicubic or nearest-neighbour resampler.
#include <memory>
#include <string>

#include "imaging/EncoderTable.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"

class cDib;

namespace mGDIpEx {

// Loads a picture file as a 32-bit picture (a paletted source comes in as plain pixels, so
// cDib::CreateFromStdPicture reports 24 for it); nullptr when it cannot be loaded.
std::shared_ptr<Picture> LoadPictureGdip(const std::string& FileName);
// The same, with the reason of a failure.
std::shared_ptr<Picture> LoadPictureGdip(const std::string& FileName, GpStatus& Status);

// Writes Dib in Format with its encoder of the format table: GIF with an optimal 256-colour
// palette, JPEG at Quality (1 to 100), PNG 8-bit RGB, TIFF (ColorDepth 24 and Compression 6,
// uncompressed, are the only ones written; others fail), and so on for every row with a writer
// and an encoder. False for a format without them. True when the file was written; on failure
// an existing file of that name is left as it was.
bool SaveDibGdip(cDib& Dib, const std::string& FileName, codec::Format Format, int Quality, int ColorDepth,
                 int Compression);

// Resizes Dib in place to exactly NewWidth x NewHeight: bicubic when HighQuality, else nearest
// neighbour. False, with the picture kept as it was, when there is no picture, a size is not
// positive or the memory cannot be had.
bool ResampleDib(cDib& Dib, int NewWidth, int NewHeight, bool HighQuality);

// The encoder whose MIME type equals MimeType (without regard to case): its class identifier
// goes to Clsid and the result is its 1-based place in the list; -1 (Clsid unchanged) when
// there is none.
int GetEncoderClsid(const std::string& MimeType, Guid& Clsid);

// A GUID from its braced text form; false (Guid unchanged) for other text.
bool GuidFromString(Guid& Guid, const std::string& Text);

}  // namespace mGDIpEx
