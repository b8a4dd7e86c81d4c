#pragma once
// JPEG files written straight with libjpeg, as other programs write them, for the reader's tests.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// `samples` (rows top first, one grey or three RGB samples a pixel) encoded by libjpeg at
// `quality`, after `configure` has set what the file takes besides libjpeg's defaults (its
// sampling, a restart interval, a progression).
inline std::string LibjpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
                               int quality,
                               const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct j;
    jpeg_error_mgr err;
    j.err = jpeg_std_error(&err);
    jpeg_create_compress(&j);
    jpeg_mem_dest(&j, &mem, &size);
    j.image_width = JDIMENSION(width);
    j.image_height = JDIMENSION(height);
    j.input_components = components;
    j.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&j);
    jpeg_set_quality(&j, quality, TRUE);
    if (configure) configure(j);
    jpeg_start_compress(&j, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&j, &row, 1);
    }
    jpeg_finish_compress(&j);
    jpeg_destroy_compress(&j);
    std::string bytes(reinterpret_cast<char*>(mem), size);
    std::free(mem);
    return bytes;
}

}  // namespace testsupport
