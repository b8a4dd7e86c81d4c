#pragma once
// libjpeg's input from an open picture file, read as the decoder asks for it: a block of the
// file at a time, the segments it passes over sought past and never read, and nothing after the
// end of the picture once the decoder has it. A file that ends early gives libjpeg's
// end-of-file warning and an end marker, as its own file source does, and so does one that goes
// on past what its picture can take (stray bytes or data beyond a scan's blocks). A read fails
// once the program's end has been asked for (platform/ReadStop.h).
#include <cstdint>

struct jpeg_decompress_struct;

namespace codec {

// Makes `cinfo`, created and within its error handler's reach (a read error ends in its
// error_exit), read the file open as `fd`, of `size` bytes, from its start. The source's memory
// belongs to the decompressor and goes with it.
void UseJpegFileSource(jpeg_decompress_struct* cinfo, int fd, uint64_t size);

}  // namespace codec
