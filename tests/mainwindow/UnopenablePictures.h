#pragma once
// Picture files that cannot be opened and are reported so, one for each way the loader turns
// such a file down: a header that claims a picture past the size limits (also one past what the
// JPEG library takes), a whole picture one pixel wider than the widest side the program opens, a
// file too short for the pixels its header claims, picture data that does not decode, a file a
// read bound refuses before its size is read, one whose scans would take more decoding than any
// encoder's, and ones cut short and followed, without their end, by bytes that read as a marker or
// by zeros.
#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "support/LibjpegFiles.h"
#include "support/ResentScans.h"
#include "support/TestSupport.h"

namespace mwtest {

struct UnopenablePicture {
    std::string name;
    std::string bytes;
};

// Written from small pictures made in `scratch`.
inline std::vector<UnopenablePicture> UnopenablePictures(const testsupport::TempDir& scratch) {
    const auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 255);
        return s;
    };
    // A 256-colour BMP of 100000 x 100000 pixels: its headers and palette, 1,078 bytes, and
    // no pixels.
    std::string huge = "BM" + le(1078, 4) + le(0, 4) + le(1078, 4);
    huge += le(40, 4) + le(100000, 4) + le(100000, 4) + le(1, 2) + le(8, 2) + le(0, 4) + le(0, 4);
    huge += le(0, 4) + le(0, 4) + le(256, 4) + le(0, 4);
    for (uint32_t i = 0; i < 256; ++i) huge += le(i * 0x010101u, 4);

    const Picture picture = Pattern(300, 200, 9);
    const auto written = [&](const std::string& name, GpStatus status) {
        EXPECT_EQ(status, GpStatus::Ok) << name;
        return testsupport::readFile(scratch.file(name));
    };
    const std::string bmp = written("w.bmp", codec::SaveBmp(scratch.file("w.bmp"), View(picture)));
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 17 * 0x010101u);
    std::vector<uint8_t> indices(size_t(picture.width) * picture.height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = picture.bits[i * 4] & 0x0F;
    const std::string gif = written(
        "w.gif", codec::SaveGif(scratch.file("w.gif"), picture.width, picture.height, palette, indices));
    const std::string png = written("w.png", codec::SavePng(scratch.file("w.png"), View(picture)));
    const std::string jpg = written("w.jpg", codec::SaveJpeg(scratch.file("w.jpg"), View(picture), 95));
    // The JPEG with a frame header that claims 16000 x 15625 pixels, within the limits, which
    // its few bytes cannot hold.
    std::string claiming = jpg;
    const size_t frame = claiming.find("\xFF\xC0");
    claiming.replace(frame + 5, 4, std::string("\x3D\x09\x3E\x80", 4));
    // The JPEG with a frame header 65,535 pixels wide, a side libjpeg refuses before it gives
    // the picture's size.
    std::string wide = jpg;
    wide.replace(frame + 7, 2, std::string("\xFF\xFF", 2));
    // The JPEG with 5 MiB of quantization tables before its frame: no encoder writes so many,
    // and the read refuses them before it reaches the picture's size.
    std::string tables = jpg;
    tables.insert(frame, testsupport::QuantizationTableSegments(size_t(5) << 20));
    // Whole pictures 32,768 pixels wide, one past the widest side the program opens: a JPEG as
    // libjpeg writes it and a PNG as Qt writes it.
    const std::string wideJpeg =
        testsupport::LibjpegFile(32768, 16, 1, std::vector<uint8_t>(size_t(32768) * 16, 128), 90);
    QImage line(32768, 1, QImage::Format_RGB32);
    line.fill(Qt::gray);
    QBuffer widePng;
    widePng.open(QIODevice::WriteOnly);
    EXPECT_TRUE(line.save(&widePng, "PNG"));

    // A 640 x 480 progressive photo without subsampling whose AC bands then widen from bit 0, each
    // scan sending one coefficient new and decoding its band's others again, in a few bytes: past
    // the decoding a read lets such scans take.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            rgb.insert(rgb.end(), {uint8_t(x / 3), uint8_t(y / 2), uint8_t((x + y) / 5)});
    const std::string progressive =
        testsupport::LibjpegFile(640, 480, 3, rgb, 90, [](jpeg_compress_struct& j) {
            jpeg_simple_progression(&j);
            testsupport::SampledOneToOne(j);
        });
    std::string widened;
    for (const auto& [at, bytes] : testsupport::WidenedAtBitZero(progressive, true)) {
        widened.resize(size_t(at), '\0');
        widened += bytes;
    }
    // The baseline JPEG cut halfway into its data, a restart marker after the cut, and no end.
    const testsupport::JpegScan scan = testsupport::JpegScans(jpg).back();
    const std::string cutMarked = jpg.substr(0, (scan.dataAt + scan.dataEnd) / 2) + "\xFF\xD0";
    // The baseline JPEG cut a third into its data and followed by zeros, without its end, as a
    // download into a file filled in advance leaves it: its rows take some of the zeros as data.
    const std::string cutZeros =
        jpg.substr(0, scan.dataAt + (scan.dataEnd - scan.dataAt) / 3) + std::string(100000, '\0');

    return {
        {"huge.bmp", huge},
        {"short.bmp", bmp.substr(0, bmp.size() - 300)},
        {"cut.gif", gif.substr(0, gif.size() - 30)},
        {"cut.png", png.substr(0, png.size() - 30)},
        {"cut.jpg", jpg.substr(0, jpg.size() / 2)},
        {"claim.jpg", claiming},
        {"wide.jpg", wide},
        {"32768x16.jpg", wideJpeg},
        {"32768x1.png", widePng.data().toStdString()},
        {"tables.jpg", tables},
        {"widened.jpg", widened},
        {"cut-marked.jpg", cutMarked},
        {"cut-zeros.jpg", cutZeros},
    };
}

}  // namespace mwtest
