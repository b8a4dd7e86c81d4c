#pragma once
// The thumbnail of one picture as the strip of the main window shows it: the picture shrunk to
// fit a square box (never enlarged), centred, with a one-pixel black frame around it, on the
// box's background colour. Plain C++ over the picture value, so that the benchmark can time
// exactly what the strip runs, without a window.
#include <cstdint>
#include <string>

#include "platform/Picture.h"
#include "platform/PictureBudget.h"

namespace thumbnail {

// The side of the thumbnail box in pixels.
inline constexpr int kBoxSide = 64;

// Where a source of srcWidth x srcHeight lands in a boxWidth x boxHeight box: pictures up to
// the box less 2 pixels keep their size; larger ones shrink by one factor (held in single
// precision) so that their longer side is the box less 2; sizes round half to even.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Placement PlaceThumbnail(int srcWidth, int srcHeight, int boxWidth = kBoxSide, int boxHeight = kBoxSide);

// Draws `source` into a new boxWidth x boxHeight picture filled with `backColor` (0x00RRGGBB,
// the pixel word of the working layout): the picture at the place PlaceThumbnail gives for
// fullWidth x fullHeight (the picture's own size, which `source` may be a reduced decode of;
// 0 means the source's own size), each target pixel the average of the source pixels it
// covers, and a black frame one pixel outside the picture on every side.
Picture DrawThumbnail(const PixelView& source, uint32_t backColor, int fullWidth = 0, int fullHeight = 0,
                      int boxWidth = kBoxSide, int boxHeight = kBoxSide);

// What became of a file: its thumbnail, no picture at all (its header does not read, as with a
// file of another kind that has a picture's name), a picture that cannot be opened though its
// header reads (its data damaged or cut short, or refused from its header: a size past the
// limits, more pixels than the file can hold), or no answer because the work stopped while it
// waited for memory.
enum class Made { Thumbnail, NotAPicture, Damaged, Stopped };

// Reads the picture file and draws its thumbnail. A JPEG is decoded at the smallest DCT scale
// that still covers the box; a file whose lower-cased name holds ".ico" or ".cur" is read at
// the large shell-icon size (32 x 32). With a claim, the decode's memory is claimed on the
// picture budget first. `out` is empty unless the thumbnail was made. A read the program's end
// stopped is Stopped. `readError`, when given, receives the system's reason when the picture
// could not be opened because a read of its file failed (codec::LastReadError), else nothing.
Made MakeThumbnail(const std::string& path, uint32_t backColor, Picture& out,
                   const platform::Claim& claim = {}, std::string* readError = nullptr);

}  // namespace thumbnail
