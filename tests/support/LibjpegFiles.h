#pragma once
// JPEG files written straight with libjpeg, as other programs write them, and the pictures libjpeg
// itself makes of them, for the reader's tests.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Picture.h"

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

// The picture libjpeg itself makes of the JPEG `bytes`, in the program's layout (bottom-up BGRX,
// the fourth byte 0): whole, or with minWidth and minHeight at the smallest scale n/8 whose size
// still covers them, as a reduced load asks libjpeg. Null when libjpeg refuses the file.
inline Picture LibjpegPicture(const std::string& bytes, int minWidth = 0, int minHeight = 0) {
    struct Errors {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } err;
    jpeg_decompress_struct d;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
    err.pub.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&d);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRX;
    d.scale_denom = 8;
    for (d.scale_num = minWidth > 0 && minHeight > 0 ? 1 : 8;; ++d.scale_num) {
        jpeg_calc_output_dimensions(&d);
        if (d.scale_num == 8 || (int(d.output_width) >= minWidth && int(d.output_height) >= minHeight)) break;
    }
    Picture pic;
    pic.width = int(d.output_width);
    pic.height = int(d.output_height);
    pic.bitsPerPixel = 24;
    pic.bits.assign(size_t(pic.width) * size_t(pic.height) * 4, 0);
    // From here a jump leaves `pic` as it is and only its pixels are written.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row =
            pic.bits.data() + size_t(pic.height - 1 - int(d.output_scanline)) * size_t(pic.width) * 4;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_destroy_decompress(&d);
    for (size_t i = 3; i < pic.bits.size(); i += 4) pic.bits[i] = 0;
    return pic;
}

// A JPEG segment: its marker, its length and `payload` (at most 65,533 bytes).
inline std::string JpegSegment(uint8_t marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 255)} + payload;
}

// Where the first segment with `marker` starts in `jpeg`, walking the segments from its start
// marker; npos when none comes before the first scan.
inline size_t JpegSegmentAt(const std::string& jpeg, uint8_t marker) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF && uint8_t(jpeg[at + 1]) != 0xDA) {
        if (uint8_t(jpeg[at + 1]) == marker) return at;
        at += 2 + ((size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]));
    }
    return std::string::npos;
}

// `bytes` or a little more of quantization tables in DQT segments as full as they go, each table
// of steps of 1 defining table 3, which no component of libjpeg's files uses: tables no encoder
// writes so many of.
inline std::string QuantizationTableSegments(size_t bytes) {
    std::string tables;
    while (tables.size() + 65 <= 65533) tables += '\x03' + std::string(64, '\x01');
    const std::string segment = JpegSegment(0xDB, tables);
    std::string out;
    out.reserve(bytes + segment.size());
    while (out.size() < bytes) out += segment;
    return out;
}

}  // namespace testsupport
