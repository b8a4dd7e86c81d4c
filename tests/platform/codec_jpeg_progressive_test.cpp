// Reduced decoding of progressive JPEGs: the pixels against the coefficients libjpeg's own
// entropy decoder reads from the same file, and the files that are left to libjpeg.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/CodecInternal.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "platform/Sanitizers.h"
#include "platform/WorkerPool.h"
#include "support/BytesRead.h"
#include "support/Joined.h"
#include "support/LibjpegFiles.h"
#include "support/ResentScans.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(LUMARIND_THREAD_SANITIZER)
// The sanitizer's allocator, which takes every malloc, counts what it holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using testsupport::TempDir;

struct Case {
    const char* name;
    int width, height;
    int components;  // 1 grey, 3 colour
    int h0, v0;      // the first component's sampling; the others take 1 x 1
    int restartMcus;
    int quality;
};

// A photo-like picture: texture, hard edges and grain in the brightness, so every band of
// coefficients is used, and colours that change smoothly, as a photo's do. Top-down RGB (or
// grey) samples.
std::vector<uint8_t> Samples(const Case& c) {
    std::vector<uint8_t> s(size_t(c.width) * size_t(c.height) * size_t(c.components));
    uint32_t noise = 12345;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) & 31) - 16;
            const int edge = ((x / 17 + y / 13) & 1) ? 60 : 0;
            const int detail = (x * 7 + y * 3) % 40 + edge + grain;
            for (int k = 0; k < c.components; ++k) {
                const int tint = (k == 0 ? x : k == 1 ? y : x + y) * 100 / (c.width + c.height);
                s[(size_t(y) * size_t(c.width) + size_t(x)) * size_t(c.components) + size_t(k)] =
                    uint8_t(std::clamp(40 + detail + tint, 0, 255));
            }
        }
    }
    return s;
}

std::string WriteProgressive(const std::string& path, const Case& c) {
    const std::string bytes = testsupport::LibjpegFile(c.width, c.height, c.components, Samples(c), c.quality,
                                                       [&c](jpeg_compress_struct& j) {
                                                           j.comp_info[0].h_samp_factor = c.h0;
                                                           j.comp_info[0].v_samp_factor = c.v0;
                                                           j.restart_interval = unsigned(c.restartMcus);
                                                           jpeg_simple_progression(&j);
                                                       });
    testsupport::writeFile(path, bytes);
    return bytes;
}

// The photo `c` coded by libjpeg in the scans of `script`.
std::string EncodeScans(const Case& c, const std::vector<uint8_t>& samples,
                        const testsupport::ScanScript& script) {
    return testsupport::LibjpegFile(c.width, c.height, c.components, samples, c.quality,
                                    [&](jpeg_compress_struct& j) {
                                        j.comp_info[0].h_samp_factor = c.h0;
                                        j.comp_info[0].v_samp_factor = c.v0;
                                        script.Use(j);
                                    });
}

// A colour photo in four scans of one bit each, the DC coefficients and then each component's AC
// coefficients, and files made of its scans.
struct FourScans {
    std::string bytes;
    std::vector<testsupport::JpegScan> scans;

    FourScans(const Case& c, const std::vector<uint8_t>& samples) {
        testsupport::ScanScript script;
        script.Add({0, 1, 2}, 0, 0, 0, 0);
        for (const int component : {0, 1, 2}) script.Add({component}, 1, 63, 0, 0);
        bytes = EncodeScans(c, samples, script);
        scans = testsupport::JpegScans(bytes);
    }
    // The brightness's AC scan before the DC scan.
    std::string AcBeforeDc() const {
        const size_t dcAt = scans[0].headerAt(), dcEnd = scans[0].dataEnd, acEnd = scans[1].dataEnd;
        return bytes.substr(0, dcAt) + bytes.substr(dcEnd, acEnd - dcEnd) + bytes.substr(dcAt, dcEnd - dcAt) +
               bytes.substr(acEnd);
    }
    // The DC scan followed by `copies` copies of itself, in libjpeg's order and sending nothing
    // new, with the tables it was coded with.
    std::string DcAgain(int copies) const {
        const size_t dcAt = scans[0].headerAt(), dcEnd = scans[0].dataEnd;
        std::string out = bytes.substr(0, dcEnd);
        for (int i = 0; i < copies; ++i) out += bytes.substr(dcAt, dcEnd - dcAt);
        return out + bytes.substr(dcEnd);
    }
};

// Where the scans of a file start: every SOS marker.
std::vector<size_t> ScanStarts(const std::string& bytes) {
    std::vector<size_t> scans;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (uint8_t(bytes[i]) == 0xFF && uint8_t(bytes[i + 1]) == 0xDA) scans.push_back(i);
    return scans;
}

// libjpeg reading a file in memory, its header read.
struct LibjpegReader {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    explicit LibjpegReader(const std::string& bytes) {
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        jpeg_read_header(&d, TRUE);
    }
    ~LibjpegReader() { jpeg_destroy_decompress(&d); }
    LibjpegReader(const LibjpegReader&) = delete;
    LibjpegReader& operator=(const LibjpegReader&) = delete;
};

// The picture at scale n/8 made from the coefficients libjpeg reads: each block's top-left
// coefficients through the reduced inverse DCT (a subsampled component at the larger size its
// sampling asks, which brings it to the full grid), then YCbCr to RGB. 0x00RRGGBB, top-down.
std::vector<uint32_t> Reference(const std::string& bytes, int n, int& outW, int& outH) {
    LibjpegReader reader(bytes);
    jpeg_decompress_struct& d = reader.d;
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    outW = int((d.image_width * unsigned(n) + 7) / 8);
    outH = int((d.image_height * unsigned(n) + 7) / 8);
    const int maxH = d.max_h_samp_factor, maxV = d.max_v_samp_factor;
    const auto basis = [](int points, int x, int u) {
        return (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 *
               std::cos((2.0 * x + 1.0) * u * std::numbers::pi / (2.0 * points));
    };
    std::vector<std::vector<double>> planes(size_t(d.num_components),
                                            std::vector<double>(size_t(outW) * size_t(outH)));
    for (int ci = 0; ci < d.num_components; ++ci) {
        const jpeg_component_info& comp = d.comp_info[ci];
        const int h = d.num_components == 1 ? 1 : comp.h_samp_factor,
                  v = d.num_components == 1 ? 1 : comp.v_samp_factor;
        const int nh = n * (d.num_components == 1 ? 1 : maxH) / h,
                  nv = n * (d.num_components == 1 ? 1 : maxV) / v;
        const UINT16* q = comp.quant_table->quantval;
        for (JDIMENSION by = 0; by < comp.height_in_blocks; ++by) {
            JBLOCKARRAY row =
                d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[ci], by, 1, FALSE);
            for (JDIMENSION bx = 0; bx < comp.width_in_blocks; ++bx) {
                const JCOEF* coef = row[0][bx];
                for (int y = 0; y < nv; ++y) {
                    for (int x = 0; x < nh; ++x) {
                        const int px = int(bx) * nh + x, py = int(by) * nv + y;
                        if (px >= outW || py >= outH) continue;
                        double sum = 0;
                        for (int v2 = 0; v2 < nv; ++v2)
                            for (int u = 0; u < nh; ++u)
                                sum += coef[v2 * 8 + u] * q[v2 * 8 + u] * basis(nh, x, u) * basis(nv, y, v2);
                        planes[size_t(ci)][size_t(py) * size_t(outW) + size_t(px)] =
                            std::clamp(std::nearbyint(sum + 128.0), 0.0, 255.0);
                    }
                }
            }
        }
    }
    const bool grey = d.num_components == 1;
    std::vector<uint32_t> out(size_t(outW) * size_t(outH));
    const auto clamp = [](double v) { return uint32_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
    for (size_t i = 0; i < out.size(); ++i) {
        const double y = planes[0][i];
        if (grey) {
            out[i] = uint32_t(y) * 0x010101u;
            continue;
        }
        const double cb = planes[1][i] - 128, cr = planes[2][i] - 128;
        out[i] = clamp(y + 1.402 * cr) << 16 | clamp(y - 0.344136 * cb - 0.714136 * cr) << 8 |
                 clamp(y + 1.772 * cb);
    }
    return out;
}

// libjpeg's own decode at scale n/8 into BGRX, as the codec asks it; 0x00RRGGBB, top-down.
std::vector<uint32_t> LibjpegDecode(const std::string& bytes, int n) {
    LibjpegReader reader(bytes);
    jpeg_decompress_struct& d = reader.d;
    d.out_color_space = JCS_EXT_BGRX;
    d.scale_num = unsigned(n);
    d.scale_denom = 8;
    jpeg_start_decompress(&d);
    std::vector<uint32_t> out(size_t(d.output_width) * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() + size_t(d.output_scanline) * d.output_width);
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    for (uint32_t& p : out) p &= 0x00FFFFFFu;
    return out;
}

// The bytes the process holds from malloc, as its allocator counts them.
uint64_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(LUMARIND_THREAD_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// What libjpeg takes to decode `bytes` at scale n/8 as the codec asks it, measured: all it
// holds once its decode has begun, when a multi-scan picture's every scan has been read and its
// rows of samples are made. It lets go of nothing before its decode ends.
uint64_t LibjpegTakes(const std::string& bytes, int n) {
    const uint64_t before = AllocatedBytes();
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRX;
    d.scale_num = unsigned(n);
    d.scale_denom = 8;
    jpeg_start_decompress(&d);
    const uint64_t took = AllocatedBytes() - before;
    jpeg_destroy_decompress(&d);
    return took;
}

// The codec's reduced load of `path` at scale n/8 of a width x height picture; top-down.
std::vector<uint32_t> LoadAtScale(const std::string& path, int width, int height, int n, GpStatus& status,
                                  int& outW, int& outH) {
    Picture pic;
    status = codec::LoadPictureScaled(path, (width * n + 7) / 8, (height * n + 7) / 8, pic);
    outW = pic.width;
    outH = pic.height;
    std::vector<uint32_t> out(size_t(pic.width) * size_t(pic.height));
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* row = pic.bits.data() + size_t(pic.height - 1 - y) * size_t(pic.width) * 4;
        for (int x = 0; x < pic.width; ++x)
            out[size_t(y) * size_t(pic.width) + size_t(x)] =
                uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16;
    }
    return out;
}

// A load for a box of `path` asking sw x sh, claimed on `budget` when one is given: its status,
// its picture (0x00RRGGBB, top-down) and what the budget held while the picture was in use.
struct BoxPixels {
    GpStatus status = GpStatus::GenericError;
    std::vector<uint32_t> pixels;
    uint64_t held = 0;
};
BoxPixels LoadBoxPixels(const std::string& path, int sw, int sh, platform::PictureBudget* budget = nullptr) {
    BoxPixels out;
    const auto plan = [&](int, int) { return codec::BoxPlan{sw, sh}; };
    out.status =
        codec::LoadForBox(path, plan, budget ? platform::Claim(*budget) : platform::Claim(), [&](Picture& p) {
            if (budget) out.held = budget->Held();
            for (int y = 0; y < p.height; ++y) {
                const uint8_t* row = p.bits.data() + size_t(p.height - 1 - y) * size_t(p.width) * 4;
                for (int x = 0; x < p.width; ++x, row += 4)
                    out.pixels.push_back(uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16);
            }
        }).status;
    return out;
}

int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int s = 0; s < 24; s += 8)
            worst = std::max(worst, std::abs(int(a[i] >> s & 255) - int(b[i] >> s & 255)));
    return worst;
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int s = 0; s < 24; s += 8) {
            const double e = double(int(a[i] >> s & 255) - int(b[i] >> s & 255));
            sum += e * e;
        }
    const double mse = sum / (3.0 * double(a.size()));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(ProgressiveJpeg, AReducedDecodeGivesThePixelsOfTheFilesCoefficients) {
    TempDir dir;
    const Case cases[] = {
        {"colour 4:2:0", 203, 131, 3, 2, 2, 0, 90},
        {"colour 4:2:2 with restarts", 250, 97, 3, 2, 1, 3, 75},
        {"colour 4:4:4 with restarts every MCU", 64, 48, 3, 1, 1, 1, 95},
        {"colour 4:1:1", 140, 70, 3, 4, 1, 0, 85},
        {"grey", 121, 77, 1, 1, 1, 0, 80},
        {"grey with restarts", 96, 96, 1, 1, 1, 5, 60},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        const std::string bytes = WriteProgressive(path, c);
        for (int n = 1; n <= 4; ++n) {
            // Four times across leaves a 4:1:1 component's blocks wider than the DCT gives.
            if (c.h0 * n > 8) continue;
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(n) + "/8");
            int refW = 0, refH = 0, w = 0, h = 0;
            GpStatus status;
            const std::vector<uint32_t> expected = Reference(bytes, n, refW, refH);
            const std::vector<uint32_t> got = LoadAtScale(path, c.width, c.height, n, status, w, h);
            ASSERT_EQ(status, GpStatus::Ok);
            ASSERT_EQ(w, refW);
            ASSERT_EQ(h, refH);
            // One level apart in a sample, float against double, is up to three after the colour transform.
            EXPECT_LE(LargestDifference(got, expected), 3);
            // And close to libjpeg's own reduced decode, whose IDCT and upsampling differ a little.
            EXPECT_GT(Psnr(got, LibjpegDecode(bytes, n)), 30.0);
        }
    }
}

// Decoded on a worker pool, the scans' chains are shared with the pool's idle threads, each
// freeing its scans of their stuffed bytes where they stand while the others read theirs: the
// picture is the same as one thread makes of it, with restart markers after every MCU or none.
TEST(ProgressiveJpeg, ThreadsOfThePoolThatShareTheScansGiveTheSamePicture) {
    TempDir dir;
    for (const Case& c :
         {Case{"shared", 640, 480, 3, 2, 1, 0, 90}, Case{"restarted", 640, 480, 3, 2, 2, 1, 90}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        WriteProgressive(path, c);
        int w = 0, h = 0;
        GpStatus alone;
        const std::vector<uint32_t> expected = LoadAtScale(path, c.width, c.height, 2, alone, w, h);
        ASSERT_EQ(alone, GpStatus::Ok);
        platform::WorkerPool pool(4);
        std::vector<std::vector<uint32_t>> got(8);
        std::vector<GpStatus> status(got.size(), GpStatus::GenericError);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(pool.Post([&, i] {
                int gotW = 0, gotH = 0;
                got[i] = LoadAtScale(path, c.width, c.height, 2, status[i], gotW, gotH);
            }));
        pool.Wait();
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(status[i], GpStatus::Ok);
            EXPECT_TRUE(got[i] == expected) << i;
        }
    }
}

// A scan with a damaged byte, one that ends early, or a progression out of order is left to
// libjpeg: the reduced picture is then exactly what libjpeg makes of it, or a failure.
TEST(ProgressiveJpeg, AFileWithAnyFaultIsLeftToLibjpeg) {
    TempDir dir;
    const Case c{"damaged", 160, 120, 3, 2, 2, 0, 85};
    const std::string bytes = WriteProgressive(dir.file("source.jpg"), c);
    const std::vector<size_t> scans = ScanStarts(bytes);
    ASSERT_GE(scans.size(), 6u);

    struct Variant {
        std::string name;
        std::string bytes;
    };
    std::vector<Variant> variants;
    for (size_t s = 0; s < scans.size(); ++s) {
        // A byte in the middle of the scan's data made a code no table has, or an early end.
        const size_t data = scans[s] + 2 + (uint8_t(bytes[scans[s] + 2]) << 8 | uint8_t(bytes[scans[s] + 3]));
        std::string flipped = bytes;
        const size_t at = data + 3;
        flipped[at] = flipped[at] == char(0xFF) ? char(0x00) : char(0xFE);
        variants.push_back({"scan " + std::to_string(s) + " damaged", flipped});
    }
    // The third scan's successive-approximation bits made to skip a step.
    std::string skipped = bytes;
    const size_t third =
        scans[2] + 2 + (uint8_t(bytes[scans[2] + 2]) << 8 | uint8_t(bytes[scans[2] + 3])) - 1;
    skipped[third] = char((uint8_t(skipped[third]) & 0x0F) + 0x20);
    variants.push_back({"progression skips a bit", skipped});

    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string path = dir.file("variant.jpg");
        testsupport::writeFile(path, v.bytes);
        int w = 0, h = 0;
        GpStatus status;
        const std::vector<uint32_t> got = LoadAtScale(path, c.width, c.height, 2, status, w, h);
        // Taken here, it read the coefficients libjpeg reads; left to libjpeg, it is libjpeg's picture.
        if (status == GpStatus::Ok) {
            int refW = 0, refH = 0;
            EXPECT_TRUE(LargestDifference(got, LibjpegDecode(v.bytes, 2)) == 0 ||
                        LargestDifference(got, Reference(v.bytes, 2, refW, refH)) <= 3);
        }
    }

    // Hundreds of table definitions, each a few bytes that would take kilobytes to hold.
    std::string tables = bytes;
    const size_t dht = tables.find("\xFF\xC4");
    ASSERT_NE(dht, std::string::npos);
    const size_t dhtSize = 2 + (uint8_t(tables[dht + 2]) << 8 | uint8_t(tables[dht + 3]));
    const std::string segment = tables.substr(dht, dhtSize);
    std::string repeated;
    for (int i = 0; i < 300; ++i) repeated += segment;
    tables.insert(dht, repeated);
    {
        const std::string path = dir.file("tables.jpg");
        testsupport::writeFile(path, tables);
        int w = 0, h = 0;
        GpStatus status;
        const std::vector<uint32_t> got = LoadAtScale(path, c.width, c.height, 2, status, w, h);
        ASSERT_EQ(status, GpStatus::Ok);
        EXPECT_EQ(LargestDifference(got, LibjpegDecode(tables, 2)), 0);
    }

    // Cut anywhere, the file is refused at a reduced scale as it is whole.
    for (size_t keep : {scans[0] + 20, scans[3] + 40, bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(keep);
        const std::string path = dir.file("cut.jpg");
        testsupport::writeFile(path, bytes.substr(0, keep));
        int w = 0, h = 0;
        GpStatus status;
        LoadAtScale(path, c.width, c.height, 2, status, w, h);
        EXPECT_NE(status, GpStatus::Ok);
    }
}

// A scan whose data goes on after its last restart interval, with the restart marker that would
// come next and a few bytes after it, is damaged: libjpeg passes over them with a warning, and
// the reduced decoder, which has no blocks left for that interval, leaves the file to libjpeg,
// whose picture the load gives.
TEST(ProgressiveJpeg, AScanWithAnIntervalPastItsBlocksIsLeftToLibjpeg) {
    TempDir dir;
    const Case c{"restarted", 160, 120, 3, 2, 2, 4, 85};
    const std::string bytes = WriteProgressive(dir.file("source.jpg"), c);
    const std::vector<testsupport::JpegScan> scans = testsupport::JpegScans(bytes);
    ASSERT_GE(scans.size(), 2u);
    int w = 0, h = 0;
    GpStatus status;
    const std::vector<uint32_t> plain =
        LoadAtScale(dir.file("source.jpg"), c.width, c.height, 2, status, w, h);
    ASSERT_EQ(status, GpStatus::Ok);
    ASSERT_GT(LargestDifference(plain, LibjpegDecode(bytes, 2)), 0) << "the reduced decoder took no file";
    for (const size_t s : {size_t(0), scans.size() - 1}) {
        SCOPED_TRACE(testsupport::Joined("scan ", s));
        const size_t markers = testsupport::JpegRestartMarkers(bytes, s).size();
        std::string longer = bytes;
        longer.insert(scans[s].dataEnd, std::string{'\xFF', char(0xD0 + markers % 8), '\x12', '\x34'});
        const std::string path = dir.file("longer.jpg");
        testsupport::writeFile(path, longer);
        const std::vector<uint32_t> got = LoadAtScale(path, c.width, c.height, 2, status, w, h);
        ASSERT_EQ(status, GpStatus::Ok);
        EXPECT_EQ(LargestDifference(got, LibjpegDecode(longer, 2)), 0);
    }
}

// The reduced decoder holds no scan whose progression it would not take: a scan out of libjpeg's
// order, one that sends nothing earlier scans did not, or one past the most scans a file is read
// with ends the walk for its pieces before that scan's data, and the file goes to libjpeg, read
// once: a box load reads little more than the file, not its scans twice more for pieces held
// in vain, and gives libjpeg's picture (or, past the most scans, refuses the file).
TEST(ProgressiveJpeg, AScanTheReducedDecoderWouldNotTakeEndsItsWalkForPiecesBeforeItsData) {
    TempDir dir;
    const Case c{"photo", 2000, 1500, 3, 2, 2, 0, 92};
    const std::vector<uint8_t> samples = Samples(c);
    const FourScans plain(c, samples);
    ASSERT_EQ(plain.scans.size(), 4u);
    // 257 scans in libjpeg's order, all but the last few bytes: the DC coefficients, each colour
    // coefficient alone and refined alone, three of the brightness's alone, then the rest of
    // its AC coefficients, most of the file.
    testsupport::ScanScript many;
    many.Add({0, 1, 2}, 0, 0, 0, 0);
    for (const int component : {1, 2})
        for (const int al : {1, 0})
            for (int k = 63; k >= 1; --k) many.Add({component}, k, k, al == 1 ? 0 : 1, al);
    for (int k = 63; k >= 61; --k) many.Add({0}, k, k, 0, 0);
    many.Add({0}, 1, 60, 0, 0);
    ASSERT_EQ(many.scans.size(), size_t(codec::detail::kMostJpegScans) + 1);
    const struct {
        const char* name;
        std::string bytes;
        bool refused;
    } variants[] = {
        {"the brightness's AC scan before the DC scan", plain.AcBeforeDc(), false},
        {"the DC scan again after itself, in libjpeg's order and sending nothing new", plain.DcAgain(1),
         false},
        {"257 scans", EncodeScans(c, samples, many), true},
    };
    const int sw = c.width / 4, sh = c.height / 4;
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string path = dir.file("variant.jpg");
        testsupport::writeFile(path, v.bytes);
        const uint64_t before = testsupport::BytesRead();
        const BoxPixels load = LoadBoxPixels(path, sw, sh);
        const uint64_t read = testsupport::BytesRead() - before;
        if (v.refused) {
            EXPECT_EQ(load.status, GpStatus::InvalidParameter);
            EXPECT_LT(read, v.bytes.size() / 2) << "read for a file refused at its 257th scan";
        } else {
            ASSERT_EQ(load.status, GpStatus::Ok);
            EXPECT_EQ(load.pixels, LibjpegDecode(v.bytes, 2));
            // The headers for the plan and the load, and the scans up to the one the reduced
            // decoder would not take, a block of the reader at a time, besides libjpeg's read.
            EXPECT_LT(read, v.bytes.size() + 8 * codec::kReadBlock);
        }
    }
}

// The reduced decoder given a whole file itself, as a load hands it one (with the 8 bytes after it
// its bit reader may look at), leaves to libjpeg a file with a scan out of libjpeg's order, with a
// 257th scan, or whose scans in libjpeg's order decode more than 2^24 coefficients that get
// nothing new, and takes the same files a scan or a round short of that. A 640 x 480 photo's
// brightness has 4,800 blocks: a scan of its AC coefficients decodes 302,400 of them, 42 such
// scans 12.7 million and 56 scans 16.9 million, past 2^24 (16,777,216); a copy of its DC scan
// decodes 7,200, far within.
TEST(ProgressiveJpeg, TheReducedDecoderTakesNoScanOutOfOrderOrPastWhatAReadLetsScansTake) {
    const Case c{"photo", 640, 480, 3, 2, 2, 0, 90};
    const FourScans plain(c, Samples(c));
    ASSERT_EQ(plain.scans.size(), 4u);
    const struct {
        const char* name;
        std::string bytes;
        bool taken;
    } files[] = {
        {"in libjpeg's order", plain.bytes, true},
        {"the brightness's AC scan before the DC scan", plain.AcBeforeDc(), false},
        {"256 scans", plain.DcAgain(252), true},
        {"257 scans", plain.DcAgain(253), false},
        {"3 rounds of the brightness's AC bits sent again", testsupport::ResentRounds(plain.bytes, 3), true},
        {"4 rounds of the brightness's AC bits sent again", testsupport::ResentRounds(plain.bytes, 4), false},
    };
    const uint32_t width = (uint32_t(c.width) * 2 + 7) / 8, height = (uint32_t(c.height) * 2 + 7) / 8;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.bytes.empty());
        std::vector<uint8_t> data(file.bytes.begin(), file.bytes.end());
        data.resize(data.size() + 8);
        PixelBytes pixels;
        codec::detail::TopDownRows rows;
        ASSERT_EQ(rows.Reserve(pixels, size_t(width) * 4, height), GpStatus::Ok);
        EXPECT_EQ(codec::detail::DecodeProgressiveReduced(data.data(), file.bytes.size(), 2, true, width,
                                                          height, uint64_t(1) << 30, false, rows),
                  file.taken);
        if (file.taken) {
            EXPECT_EQ(rows.Count(), size_t(height));
        }
    }
}

// A reduced load claims what the reduced decoder keeps of the coefficients; a file it leaves to
// libjpeg (a later scan cut short) has all libjpeg takes held: every coefficient, its rows of
// samples and its tables, as measured on libjpeg's own decode of the file. The load takes the
// difference on the budget before libjpeg takes the memory, and holds it while the claim's work
// goes on. A whole file takes nothing more.
TEST(ProgressiveJpeg, ALoadLeftToLibjpegTopsUpItsClaimToAllLibjpegTakes) {
    TempDir dir;
    const Case shapes[] = {
        {"colour 4:2:0", 640, 480, 3, 2, 2, 0, 90},
        {"colour 4:4:4", 1200, 800, 3, 1, 1, 0, 92},
        {"colour 4:2:2 wide", 4000, 96, 3, 2, 1, 0, 85},
        {"grey tall", 96, 3000, 1, 1, 1, 0, 85},
    };
    for (const Case& c : shapes) {
        const std::string bytes = WriteProgressive(dir.file("whole.jpg"), c);
        const std::vector<size_t> scans = ScanStarts(bytes);
        ASSERT_GE(scans.size(), 4u);
        // The last refinement of the brightness cut in its middle.
        const size_t cut = scans[scans.size() - 2] + (scans.back() - scans[scans.size() - 2]) / 2;
        struct Variant {
            const char* name;
            std::string bytes;
            bool leftToLibjpeg;
        } variants[] = {
            {"whole", bytes, false},
            {"last 200 bytes an end marker", bytes.substr(0, bytes.size() - 200) + "\xFF\xD9", true},
            {"a late scan cut short", bytes.substr(0, cut) + "\xFF\xD9", true},
        };
        const int sw = c.width / 4, sh = c.height / 4;
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            const std::string path = dir.file("variant.jpg");
            testsupport::writeFile(path, v.bytes);
            platform::PictureBudget budget(uint64_t(1) << 30);
            const uint64_t claimed = codec::LoadBytes(path, c.width, c.height, sw, sh);
            ASSERT_TRUE(budget.Acquire(claimed));
            const platform::BudgetClaim claim(budget, claimed);
            {
                const platform::TopUpScope scope(budget);
                Picture pic;
                ASSERT_EQ(codec::LoadPictureScaled(path, sw, sh, pic), GpStatus::Ok);
                ASSERT_EQ(pic.width, sw);
                ASSERT_EQ(pic.height, sh);
                const uint64_t held = budget.Held();
                if (v.leftToLibjpeg) {
                    const uint64_t took = LibjpegTakes(v.bytes, 2);
                    EXPECT_GE(held, codec::kReadBlock + uint64_t(sw) * sh * 4 + took);
                    // Not much more: libjpeg's memory counted generously, never twice.
                    EXPECT_LT(held, codec::kReadBlock + uint64_t(sw) * sh * 4 + took + took / 4 + (1 << 20));
                } else {
                    EXPECT_EQ(held, claimed);
                }
            }
            EXPECT_EQ(budget.Held(), claimed);
        }
    }
}

// A progressive photo restarted at every block whose every restart interval is filled with zeros
// to 90 % of the most its scan's data may take: a file the bounds take, whose scans the reduced
// decoder would hold at many times the size of libjpeg's coefficients. A box load leaves it to
// libjpeg before it holds them, holding what libjpeg takes and giving libjpeg's picture.
TEST(ProgressiveJpeg, ALoadWhosePiecesOutweighLibjpegsCoefficientsIsLeftToLibjpeg) {
    TempDir dir;
    const Case c{"photo", 640, 480, 3, 2, 2, 1, 90};
    const std::string plain = WriteProgressive(dir.file("plain.jpg"), c);
    const std::string bytes = testsupport::FilledRestartIntervals(plain, 0.9);
    const uint64_t took = LibjpegTakes(bytes, 2);
    ASSERT_GT(bytes.size(), 4 * took) << "the scans should outweigh libjpeg's coefficients";
    const std::string path = dir.file("filled.jpg");
    testsupport::writeFile(path, bytes);
    const int sw = c.width / 4, sh = c.height / 4;
    platform::PictureBudget budget(uint64_t(1) << 30);
    const BoxPixels load = LoadBoxPixels(path, sw, sh, &budget);
    ASSERT_EQ(load.status, GpStatus::Ok);
    EXPECT_LT(load.held, codec::kReadBlock + uint64_t(sw) * sh * 4 + took + took / 4 + (1 << 20));
    EXPECT_EQ(load.pixels, LibjpegDecode(bytes, 2));
}

// The densest photos encoders write, noise at quality 100 without subsampling, progressive: the
// pieces of the file the reduced decoder holds come to more than half of what libjpeg holds of
// the picture's coefficients, but with the decoder's own coefficients no more than all of it.
// The decoder holds them once, freeing the scans of their stuffed bytes where they stand, and
// takes the file: a load for a box gives its picture of the file's coefficients, holding no more
// than libjpeg takes.
TEST(ProgressiveJpeg, TheDensestPhotosAreDecodedReducedHoldingTheirPiecesOnce) {
    TempDir dir;
    constexpr int kWidth = 640, kHeight = 480;
    const std::string bytes = testsupport::NoiseJpeg(kWidth, kHeight, 3, true);
    const std::string path = dir.file("noise.jpg");
    testsupport::writeFile(path, bytes);
    const uint64_t took = LibjpegTakes(bytes, 2);
    int refW = 0, refH = 0;
    const std::vector<uint32_t> reference = Reference(bytes, 2, refW, refH),
                                libjpeg = LibjpegDecode(bytes, 2);
    ASSERT_GT(LargestDifference(reference, libjpeg), 3) << "the fixture should tell the decoders apart";
    const int sw = kWidth / 4, sh = kHeight / 4;
    platform::PictureBudget budget(uint64_t(1) << 30);
    const BoxPixels load = LoadBoxPixels(path, sw, sh, &budget);
    ASSERT_EQ(load.status, GpStatus::Ok);
    ASSERT_EQ(load.pixels.size(), reference.size());
    EXPECT_LE(LargestDifference(load.pixels, reference), 3) << "not the reduced decoder's picture";
    EXPECT_LT(load.held, codec::kReadBlock + uint64_t(sw) * sh * 4 + took + took / 4 + (1 << 20));
}

// A load for a box claims as LoadBytes counts and takes the same top-up on its claim's budget,
// held while its picture is used and let go with the load.
TEST(ProgressiveJpeg, ALoadForABoxTopsUpOnItsOwnClaim) {
    TempDir dir;
    const Case c{"photo", 640, 480, 3, 2, 2, 0, 90};
    const std::string bytes = WriteProgressive(dir.file("whole.jpg"), c);
    const std::string path = dir.file("cut.jpg");
    const std::string cut = bytes.substr(0, bytes.size() - 200) + "\xFF\xD9";
    testsupport::writeFile(path, cut);
    const int sw = c.width / 4, sh = c.height / 4;
    const uint64_t claimed = codec::LoadBytes(path, c.width, c.height, sw, sh);
    uint64_t toppedUp = 0;
    {
        platform::PictureBudget alone(uint64_t(1) << 30);
        ASSERT_TRUE(alone.Acquire(claimed));
        const platform::BudgetClaim claim(alone, claimed);
        const platform::TopUpScope scope(alone);
        Picture pic;
        ASSERT_EQ(codec::LoadPictureScaled(path, sw, sh, pic), GpStatus::Ok);
        toppedUp = alone.Held() - claimed;
    }
    ASSERT_GT(toppedUp, 0u);
    platform::PictureBudget budget(uint64_t(1) << 30);
    uint64_t heldInUse = 0;
    {
        const codec::BoxLoad load = codec::LoadForBox(
            path,
            [&](int, int) {
                return codec::BoxPlan{sw, sh};
            },
            platform::Claim(budget),
            [&](Picture& p) {
                EXPECT_EQ(p.width, sw);
                heldInUse = budget.Held();
            });
        ASSERT_EQ(load.status, GpStatus::Ok);
        EXPECT_EQ(heldInUse, claimed + toppedUp);
        EXPECT_GE(heldInUse, codec::kReadBlock + uint64_t(sw) * sh * 4 + LibjpegTakes(cut, 2));
        EXPECT_EQ(budget.Held(), claimed);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

// A progressive photo followed by a gigabyte of zeros, decoded reduced: the reduced decoder holds
// the file up to the picture's end, not the file, its claim counts that much and no more, and
// the pixels are the plain file's.
TEST(ProgressiveJpeg, APhotoFollowedByAGigabyteHoldsOnlyThePicture) {
    TempDir dir;
    const Case c{"photo", 1600, 1200, 3, 2, 2, 0, 90};
    const std::string plain = dir.file("plain.jpg"), tailed = dir.file("tailed.jpg");
    const std::string bytes = WriteProgressive(plain, c);
    testsupport::writeFile(tailed, bytes);
    std::filesystem::resize_file(tailed, bytes.size() + (uint64_t(1) << 30));
    const int sw = c.width / 4, sh = c.height / 4;
    PixelBytes pixels[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& path = i == 0 ? plain : tailed;
        SCOPED_TRACE(path);
        platform::PictureBudget budget(uint64_t(1) << 30);
        uint64_t heldInUse = 0;
        const uint64_t before = testsupport::BytesRead();
        const codec::BoxLoad load = codec::LoadForBox(
            path,
            [&](int, int) {
                return codec::BoxPlan{sw, sh};
            },
            platform::Claim(budget),
            [&](Picture& p) {
                EXPECT_EQ(p.width, sw);
                pixels[i] = p.bits;
                heldInUse = budget.Held();
            });
        ASSERT_EQ(load.status, GpStatus::Ok);
        // The picture's bytes are read twice: once to find its end, once to hold them.
        EXPECT_LT(testsupport::BytesRead() - before, 2 * bytes.size() + (uint64_t(1) << 20));
        // The pixels, the kept coefficients, and at most one byte a sample of the picture's
        // bytes, twice.
        EXPECT_LT(heldInUse, uint64_t(32) << 20);
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

}  // namespace
