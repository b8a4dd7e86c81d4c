// The batch engine: the size rule, names and types, the overwrite question, effects and turns on
// the files written, worker counts, unreadable pictures, failed writes and Cancel.
#include "batch/BatchEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "batch/SlideShow.h"
#include "batch/WarningClashQuestion.h"
#include "batch/WizardPreviewCopies.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "imaging/Resample.h"
#include "imaging/cDib.h"
#include "imaging/filters/Rnd.h"
#include "imaging/filters/cDIBFilter.h"
#include "output/frmWarning.h"
#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"
#include "support/Clicks.h"
#include "support/Joined.h"
#include "support/LibjpegFiles.h"
#include "support/NodeFiles.h"
#include "support/PlantedLinks.h"
#include "support/RacingLink.h"
#include "support/ReadFaults.h"
#include "support/TestSupport.h"

using namespace batch;
namespace fs = std::filesystem;

namespace {

// Every pixel a colour of its own, so turns and flips show.
void Distinct(cDib& d, int w, int h) {
    d.Create(w, h);
    uint8_t* p = d.lpBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x ^ y);
        }
}

// Pixel (x, y), y = 0 the top row as shown.
uint32_t At(const cDib& d, int x, int y) {
    const uint8_t* p = d.lpBits() + (size_t(d.Height() - 1 - y) * d.Width() + x) * 4;
    return p[0] | p[1] << 8 | p[2] << 16;
}

void Load(const std::string& path, cDib& d) {
    Picture pic;
    EXPECT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << path;
    d.Adopt(pic.width, pic.height, std::move(pic.bits));
}

// Records what the bars were told and a copy of each picture shown, and can cancel the run at a
// stage of a picture.
struct Recorder : BatchProgress {
    std::vector<std::string> log;
    std::vector<Picture> shown;
    BatchEngine* engine = nullptr;
    int cancelAt = 0;
    int current = 0;
    void PictureStarted(int i, int n, const std::string& name) override {
        current = i;
        log.push_back("start " + std::to_string(i) + "/" + std::to_string(n) + " " + name);
    }
    void PictureStage(int v) override {
        log.push_back(std::to_string(v));
        if (engine && current == cancelAt && v == 47) engine->Cancel();
    }
    void PictureDone(int i, int n) override {
        log.push_back("done " + std::to_string(i) + "/" + std::to_string(n));
    }
    void PictureShown(const PixelView& v) override {
        Picture& copy = shown.emplace_back();
        copy.width = v.width;
        copy.height = v.height;
        copy.bits.assign(v.bits, v.bits + size_t(v.width) * size_t(v.height) * 4);
    }
};

std::pair<int, int> SizeOf(const Picture& p) {
    return {p.width, p.height};
}

// Records every clash it is asked about, and would replace them all.
struct RecordingQuestion : ClashQuestion {
    std::optional<ClashAnswer> standing;
    std::vector<std::string> asked;
    std::optional<ClashAnswer> StandingAnswer(const std::string& path) override {
        asked.push_back("standing answer for " + path);
        return standing;
    }
    ClashAnswer Ask(Clash clash) override {
        asked.push_back(clash.question);
        return {ClashDecision::Overwrite, {}};
    }
};

class BatchEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(src());
        fs::create_directories(out());
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        basThumbs::ResetOverwritePrompts();
        frmWarning::instance().optOverWrite->setChecked(true);
        gFirstBatchOutput.clear();
        gBatchPictureCount = 0;
        settings.sourceFolder = src() + "/";
        settings.targetFolder = out();
        settings.width = 150;
        settings.height = 112;
    }
    void TearDown() override {
        QuestionService::instance().clear();
        basThumbs::ResetOverwritePrompts();
    }

    std::string src() const { return (dir.path() / "src").string(); }
    std::string out() const { return (dir.path() / "out").string(); }

    void Photo(const std::string& name, int w, int h) {
        cDib d;
        Distinct(d, w, h);
        const std::string path = src() + "/" + name;
        const std::string ext = path.substr(path.rfind('.') + 1);
        if (ext == "png")
            ASSERT_EQ(codec::SavePng(path, d.View()), GpStatus::Ok);
        else
            ASSERT_EQ(codec::SaveJpeg(path, d.View(), 90), GpStatus::Ok);
    }
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The overwrite question's next answer: an option, then a button.
    static void Answer(const char* option, const char* button) {
        QuestionService::instance().queueDialog([=](QDialog& d) {
            d.findChild<QRadioButton*>(option)->click();
            testsupport::LeftClick(d.findChild<CandyButton*>(button));
            return 0;
        });
    }

    testsupport::TempDir dir;
    BatchSettings settings;
    WarningClashQuestion question;
    BatchEngine engine{question};
};

}  // namespace

TEST(BatchRules, SizeRule) {
    struct Case {
        int w, h;
        double W, H;
        bool aspect, force;
        int W2, H2;
    };
    const Case cases[] = {
        {400, 300, 200, 200, true, true, 200, 150},
        {400, 300, 200, 100, true, true, 133, 100},
        {400, 300, 800, 800, true, false, 400, 300},
        {400, 300, 800, 800, true, true, 800, 600},
        {400, 300, 200, 200, false, false, 200, 200},
        {400, 300, 200, 200, true, false, 200, 150},
        {4000, 3000, 150, 112, true, false, 149, 112},
        {3000, 4000, 150, 112, true, false, 84, 112},
        // Half to even: 112.5 -> 112.
        {4000, 3000, 150, 150, true, false, 150, 112},
        // A sliver never becomes 0 pixels.
        {10000, 1, 100, 100, true, false, 100, 1},
        // Forced: the deciding side is the box's, in every orientation; only the other side is
        // rounded (533.33, 236.33, 262.5).
        {5472, 3648, 800, 600, true, true, 800, 533},
        {3648, 5472, 600, 800, true, true, 533, 800},
        {3648, 5472, 800, 600, true, true, 400, 600},
        {5472, 3648, 600, 800, true, true, 600, 400},
        {2100, 1313, 378, 302, true, true, 378, 236},
        {4608, 3456, 350, 350, true, true, 350, 262},
        {400, 300, 150, 150, true, true, 150, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.W << "x" << c.H);
        int W2 = 0, H2 = 0;
        NewSize(c.w, c.h, c.W, c.H, c.aspect, c.force, W2, H2);
        EXPECT_EQ(W2, c.W2);
        EXPECT_EQ(H2, c.H2);
    }
}

TEST(BatchRules, NamesAndTypes) {
    struct Case {
        const char* source;
        OutputType type;
        const char* newName;
        int start, number;
        const char* expected;
    };
    const Case cases[] = {
        {"IMG_7.JPG", OutputType::Keep, "", 0, 1, "IMG_7.JPG"},
        {"IMG_7.JPG", OutputType::Png, "", 0, 1, "IMG_7.png"},
        {"a.jpeg", OutputType::Keep, "", 0, 1, "a.jpg"},
        {"scan.tiff", OutputType::Keep, "", 0, 1, "scan.tif"},
        {"odd.pcx", OutputType::Keep, "", 0, 1, "odd.png"},
        {"noext", OutputType::Keep, "", 0, 1, "noext.png"},
        {" blank .png", OutputType::Keep, "", 0, 1, " blank .png"},
        {"IMG_7.JPG", OutputType::Keep, "Trip", 0, 3, "Trip_003.jpg"},
        {"IMG_7.JPG", OutputType::Gif, "Trip", 97, 3, "Trip_100.gif"},
        {"x.bmp", OutputType::Keep, "Trip", 999, 1, "Trip_1000.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputName(c.source, c.type, c.newName, c.start, c.number), c.expected) << c.source;
    EXPECT_EQ(OutputTypeFromText("TIFF (*.tif)"), OutputType::Tiff);
    EXPECT_EQ(OutputTypeFromText("Keep Original File Type"), OutputType::Keep);
}

TEST(BatchRules, ChoicesComeFromTheLastRowOfTheSameName) {
    const std::vector<BatchRow> listed = {
        {"a.jpg", "Flip", "Blur"}, {"b.jpg", "", "Sharpen"}, {"a.jpg", "Rotate Left", "Soften"}};
    const std::vector<BatchRow> rows = JoinChoices({"a.jpg", "c.jpg", "b.jpg", "A.jpg"}, listed);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rotation + "/" + rows[0].effect, "Rotate Left/Soften");
    // No row: nothing carries over from the picture before.
    EXPECT_EQ(rows[1].rotation + "/" + rows[1].effect, "None/None");
    EXPECT_EQ(rows[2].rotation + "/" + rows[2].effect, "None/Sharpen");
    EXPECT_EQ(rows[3].rotation + "/" + rows[3].effect, "None/None");
}

TEST(BatchRules, SettingsOutOfRangeAreRefused) {
    BatchSettings s;
    s.width = 800;
    s.height = 600;
    EXPECT_EQ(CheckSettings(s), "");
    for (double side : {0.0, -5.0, 0.4, 32768.0, 1e12}) {
        s.width = side;
        EXPECT_NE(CheckSettings(s), "") << side;
    }
    s.width = 32767;
    EXPECT_EQ(CheckSettings(s), "");
    for (int q : {0, 101, -1}) {
        s.quality = q;
        EXPECT_NE(CheckSettings(s), "") << q;
    }
    s.quality = 100;
    s.originalSize = true;
    s.width = 0;
    EXPECT_EQ(CheckSettings(s), "");
}

TEST(BatchRules, SequentialCountsOnToAFreeName) {
    testsupport::TempDir d;
    for (const char* f : {"photo.jpg", "photo_001.jpg", "photo_012.png", "other_050.jpg"})
        testsupport::writeFile(d.path() / f, "x");
    EXPECT_EQ(fs::path(SequentialPath(d.file("photo.jpg"))).filename(), "photo_013.jpg");
    // A folder holding the next name: the number counts on.
    fs::create_directories(d.path() / "photo_013.jpg");
    EXPECT_EQ(fs::path(SequentialPath(d.file("photo.jpg"))).filename(), "photo_014.jpg");
    // So it does past a named pipe and a link to it: neither is a name to write to.
    ASSERT_TRUE(testsupport::MakePipe(d.file("photo_014.jpg")));
    fs::create_symlink("photo_014.jpg", d.path() / "photo_015.jpg");
    EXPECT_EQ(fs::path(SequentialPath(d.file("photo.jpg"))).filename(), "photo_016.jpg");
    testsupport::TempDir e;
    testsupport::writeFile(e.path() / "photo.jpg", "x");
    EXPECT_EQ(fs::path(SequentialPath(e.file("photo.jpg"))).filename(), "photo_001.jpg");
}

TEST_F(BatchEngineTest, ResizesNamesAndRecordsInListOrder) {
    Photo("a.jpg", 800, 600);
    Photo("b.jpg", 400, 300);
    Photo("c.png", 300, 400);
    Recorder bars;
    const BatchResult r = engine.Run(settings, {{"a.jpg"}, {"b.jpg"}, {"c.png"}}, &bars);
    ASSERT_TRUE(r.failures.empty()) << FailureNotice(r);
    EXPECT_EQ(r.written, (std::vector<std::string>{out() + "/a.jpg", out() + "/b.jpg", out() + "/c.png"}));
    EXPECT_EQ(r.savedCount, 3);
    EXPECT_EQ(gFirstBatchOutput, out() + "/a.jpg");
    EXPECT_EQ(codec::DetectFormat(out() + "/a.jpg"), codec::Format::Jpeg);
    EXPECT_EQ(codec::DetectFormat(out() + "/c.png"), codec::Format::Png);
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"a.jpg", {149, 112}}, {"b.jpg", {149, 112}}, {"c.png", {84, 112}}};
    for (const auto& [name, size] : sizes) {
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(out() + "/" + name, w, h), GpStatus::Ok);
        EXPECT_EQ(std::make_pair(w, h), size) << name;
    }
    const std::vector<std::string> first = {"start 1/3 a.jpg", "10", "45", "68", "47", "97", "99",
                                            "done 1/3"};
    EXPECT_EQ(std::vector<std::string>(bars.log.begin(), bars.log.begin() + 8), first);
    EXPECT_EQ(bars.log.size(), 24u);
}

TEST_F(BatchEngineTest, EffectsAndTurnsMatchTheDirectCalls) {
    Photo("p.png", 30, 20);
    settings.originalSize = true;
    cDib source;
    Load(src() + "/p.png", source);
    struct Case {
        const char* rotation;
        const char* effect;
    };
    for (const Case& c : {Case{"Flip", "None"}, Case{"None", "Blur"}, Case{"Rotate Left", "None"},
                          Case{"Rotate Right", "Sharpen"}}) {
        SCOPED_TRACE(std::string(c.rotation) + " / " + c.effect);
        fs::remove_all(out());
        fs::create_directories(out());
        const BatchResult r = engine.Run(settings, {{"p.png", c.rotation, c.effect}});
        ASSERT_EQ(r.written.size(), 1u) << FailureNotice(r);
        cDib got;
        Load(r.written[0], got);
        const std::string rot = c.rotation;
        if (rot == "Flip") {
            ASSERT_EQ(got.Width(), 30);
            ASSERT_EQ(got.Height(), 20);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x) ASSERT_EQ(At(got, x, y), At(source, x, 19 - y));
        } else if (rot == "Rotate Left") {
            ASSERT_EQ(got.Width(), 20);
            ASSERT_EQ(got.Height(), 30);
            // Counter-clockwise: the top-right corner comes to the top left.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 20; ++x) ASSERT_EQ(At(got, x, y), At(source, 29 - y, x));
        } else {
            cDib expected;
            Load(src() + "/p.png", expected);
            cDIBFilter filter;
            if (std::string(c.effect) == "Blur") filter.Blur(expected, 100);
            if (std::string(c.effect) == "Sharpen") filter.Sharpen(expected, 85);
            if (rot == "Rotate Right") {
                ASSERT_EQ(got.Width(), 20);
                // Clockwise: the bottom-left corner comes to the top left.
                expected.Orientation(true, false, false);
                expected.Orientation(false, true, true);
                EXPECT_EQ(At(expected, 0, 0), At(got, 0, 0));
            }
            ASSERT_EQ(got.Width(), expected.Width());
            ASSERT_EQ(got.Height(), expected.Height());
            EXPECT_EQ(0, std::memcmp(got.lpBits(), expected.lpBits(), size_t(got.Size())));
        }
    }
}

TEST_F(BatchEngineTest, OneAndEightWorkersWriteTheSameBytes) {
    std::vector<BatchRow> rows;
    const char* effects[] = {"None", "Blur", "Diffuse", "Pixalate", "Despeckle", "Soften"};
    const char* turns[] = {"None", "Rotate Left", "Flip", "Rotate Right"};
    for (int i = 0; i < 12; ++i) {
        const std::string name = testsupport::Joined("p", i, i % 3 ? ".jpg" : ".png");
        Photo(name, 200 + 10 * i, 150 + 7 * i);
        rows.push_back({name, turns[i % 4], effects[i % 6]});
    }
    // Progressive photos large enough to be decoded at a quarter, whose scans idle workers share.
    for (int i = 0; i < 6; ++i) {
        const std::string name = testsupport::Joined("q", i, ".jpg");
        Photo(name, 600 + 8 * i, 450 + 5 * i);
        ASSERT_TRUE(testsupport::makeProgressive(fs::path(src()) / name));
        rows.push_back({name, turns[i % 4], effects[(i + 1) % 6]});
    }
    settings.type = OutputType::Jpeg;
    settings.quality = 85;
    std::vector<std::vector<std::string>> logs;
    std::vector<std::vector<std::string>> bytes;
    // Diffuse draws from the program's one generator: both runs start from the same state.
    const uint64_t seed = rnd::gState;
    for (int workers : {1, 8}) {
        rnd::gState = seed;
        fs::remove_all(out());
        fs::create_directories(out());
        settings.workers = workers;
        Recorder bars;
        const BatchResult r = engine.Run(settings, rows, &bars);
        ASSERT_EQ(r.written.size(), rows.size()) << FailureNotice(r);
        std::vector<std::string> files;
        for (const std::string& p : r.written) files.push_back(testsupport::readFile(p));
        bytes.push_back(files);
        logs.push_back(bars.log);
    }
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(bytes[0][i] == bytes[1][i]) << rows[i].name;
    EXPECT_EQ(logs[0], logs[1]);
}

TEST_F(BatchEngineTest, UnreadablePictureIsSkippedAndCancelStopsAfterTheCurrentOne) {
    std::vector<BatchRow> rows;
    for (int i = 0; i < 20; ++i) {
        const std::string name = testsupport::Joined("p", i, ".jpg");
        if (i == 1)
            testsupport::writeFile(fs::path(src()) / name, std::string("\xFF\xD8\xFF\xE0 truncated", 15));
        else
            Photo(name, 160, 120);
        rows.push_back({name});
    }
    Recorder bars;
    bars.engine = &engine;
    bars.cancelAt = 3;
    settings.workers = 4;
    const BatchResult r = engine.Run(settings, rows, &bars);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"p0.jpg", "p2.jpg"}));
    EXPECT_EQ(r.written.size(), 2u);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("p1.jpg"), std::string::npos);
    EXPECT_NE(FailureNotice(r).find("p1.jpg"), std::string::npos);
    EXPECT_FALSE(engine.Running());
    // The engine runs again after a cancel.
    fs::remove_all(out());
    fs::create_directories(out());
    EXPECT_EQ(engine.Run(settings, {rows[0]}).written.size(), 1u);
}

// A JPEG whose file ends where its end marker should stand goes through a run as its whole file
// does, baseline and progressive, giving the same file; one cut before its last scan, and a
// baseline one cut or whole followed by zeros without its end marker, are named among those that
// could not be read.
TEST_F(BatchEngineTest, AJpegWithoutItsEndMarkerIsWrittenAsItsWholeFile) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            rgb.insert(rgb.end(), {uint8_t(x * 3 + y), uint8_t(y * 2), uint8_t(x ^ y)});
    const std::string baseline = testsupport::LibjpegFile(160, 120, 3, rgb, 90);
    const std::string progressive = testsupport::LibjpegFile(
        160, 120, 3, rgb, 90, [](jpeg_compress_struct& j) { jpeg_simple_progression(&j); });
    const testsupport::JpegScan last = testsupport::JpegScans(progressive).back();
    const auto put = [&](const std::string& name, const std::string& bytes) {
        testsupport::writeFile(fs::path(src()) / name, bytes);
        return BatchRow{name};
    };
    const std::vector<BatchRow> rows = {
        put("b.jpg", baseline),
        put("b-noend.jpg", baseline.substr(0, baseline.size() - 2)),
        put("p.jpg", progressive),
        put("p-noend.jpg", progressive.substr(0, progressive.size() - 2)),
        put("p-short.jpg", progressive.substr(0, last.headerAt())),
        put("b-cut-zeros.jpg", baseline.substr(0, baseline.size() / 3) + std::string(20000, '\0')),
        put("b-zeros.jpg", baseline.substr(0, baseline.size() - 2) + std::string(20000, '\0')),
    };
    const BatchResult r = engine.Run(settings, rows);
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"b-noend.jpg", "b.jpg", "p-noend.jpg", "p.jpg"}));
    for (const char* name : {"b", "p"}) {
        const std::string whole = testsupport::readFile(fs::path(out()) / (std::string(name) + ".jpg"));
        EXPECT_TRUE(whole == testsupport::readFile(fs::path(out()) / (std::string(name) + "-noend.jpg")))
            << name;
    }
    ASSERT_EQ(r.failures.size(), 3u) << FailureNotice(r);
    for (const char* name : {"p-short.jpg", "b-cut-zeros.jpg", "b-zeros.jpg"}) {
        const bool named = std::any_of(r.failures.begin(), r.failures.end(), [&](const std::string& f) {
            return f.find(name) != std::string::npos;
        });
        EXPECT_TRUE(named) << name << " in " << FailureNotice(r);
    }
}

// A picture whose file read the system fails in the middle of its picture is named among those
// that could not be read, with the system's reason, and the run goes on. The program's end asked
// for while a picture is read stops the run as Cancel does: the picture before it is written
// whole, nothing after it, and nothing is named.
TEST_F(BatchEngineTest, AFailedReadIsNamedWithItsReasonAndOneTheProgramsEndStopsEndsTheRun) {
    for (const char* name : {"a.png", "b.png", "c.png"}) Photo(name, 200, 150);
    const std::vector<BatchRow> rows = {{"a.png"}, {"b.png"}, {"c.png"}};
    const std::string b = src() + "/b.png";
    const uint64_t middle = fs::file_size(b) / 2;
    settings.workers = 1;
    BatchResult r;
    {
        const testsupport::ReadFault fault(b, middle, EIO);
        r = engine.Run(settings, rows);
    }
    EXPECT_EQ(r.failures,
              std::vector<std::string>{"b.png: the picture could not be read (Input/output error)"});
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_FALSE(r.cancelled);
    const std::string whole = testsupport::readFile(fs::path(out()) / "a.png");

    fs::remove_all(out());
    fs::create_directories(out());
    {
        const testsupport::ReadFault end(b, middle, testsupport::ReadFault::EndOfProgram);
        r = engine.Run(settings, rows);
    }
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(testsupport::readFile(fs::path(out()) / "a.png") == whole);
}

TEST_F(BatchEngineTest, FailedWriteKeepsTheOldFileAndIsReported) {
    Photo("a.png", 400, 300);
    testsupport::writeFile(fs::path(out()) / "a.png", "old");
    settings.askOnClash = false;
    BatchResult r;
    {
        testsupport::FileSizeLimit limit(64);
        r = engine.Run(settings, {{"a.png"}});
    }
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.savedCount, 0);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0], "Failed to save the picture to the file: '" + out() + "/a.png': File too large");
    EXPECT_EQ(testsupport::readFile(fs::path(out()) / "a.png"), "old");
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(gFirstBatchOutput.empty());
}

TEST_F(BatchEngineTest, SecondRunAsksAndSettlesClashes) {
    Photo("a.jpg", 400, 300);
    Photo("b.jpg", 400, 300);
    const std::vector<BatchRow> rows = {{"a.jpg"}, {"b.jpg"}};
    ASSERT_EQ(engine.Run(settings, rows).written.size(), 2u);

    // Sequential with Yes To All: one question, numbered files for both.
    Answer("optSeq", "btnYesAll");
    BatchResult r = engine.Run(settings, rows);
    EXPECT_EQ(frmWarning::instance().lblText->text(), "The picture 'a.jpg' exists.");
    EXPECT_EQ(r.written, (std::vector<std::string>{out() + "/a_001.jpg", out() + "/b_001.jpg"}));
    EXPECT_EQ(QuestionService::instance().history().size(), 1u);

    // Skip with Yes To All: nothing written, both counted as handled.
    basThumbs::ResetOverwritePrompts();
    Answer("optSkip", "btnYesAll");
    r = engine.Run(settings, rows);
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.skipped, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(r.savedCount, 2);
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"a.jpg", "a_001.jpg", "b.jpg", "b_001.jpg"}));

    // No with Rename chosen skips; Yes with Rename writes the typed name and records it.
    basThumbs::ResetOverwritePrompts();
    QuestionService::instance().queueDialog([](QDialog& d) {
        d.findChild<QRadioButton*>("optRename")->click();
        testsupport::LeftClick(d.findChild<CandyButton*>("No"));
        return 0;
    });
    QuestionService::instance().queueDialog([](QDialog& d) {
        auto& w = static_cast<frmWarning&>(d);
        w.optRename->click();
        w.txtRename->setText("renamed");
        testsupport::LeftClick(w.Yes);
        return 0;
    });
    r = engine.Run(settings, rows);
    EXPECT_EQ(r.skipped, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(r.written, std::vector<std::string>{out() + "/renamed.jpg"});
}

TEST_F(BatchEngineTest, TheQuestionShowsBothPicturesAndTheirDetails) {
    // A PNG made JPEG over an older, smaller JPEG of the same output name.
    Photo("photo.png", 30, 20);
    cDib old;
    Distinct(old, 12, 8);
    ASSERT_EQ(codec::SaveJpeg(out() + "/photo.jpg", old.View(), 90), GpStatus::Ok);
    const std::string oldBytes = testsupport::readFile(fs::path(out()) / "photo.jpg");
    settings.originalSize = true;
    settings.type = OutputType::Jpeg;
    Answer("optOverWrite", "No");
    const BatchResult r = engine.Run(settings, {{"photo.png"}});
    EXPECT_EQ(r.skipped, std::vector<std::string>{"photo.png"});
    EXPECT_EQ(testsupport::readFile(fs::path(out()) / "photo.jpg"), oldBytes);

    const frmWarning& w = frmWarning::instance();
    EXPECT_EQ(w.lblText->text(), "The picture 'photo.jpg' exists.");
    const QString date = QFileInfo(QString::fromStdString(out() + "/photo.jpg"))
                             .lastModified()
                             .toString("yyyy-MM-dd hh:mm:ss");
    const std::pair<QLabel*, QString> labels[] = {{w.lblOrigName, "photo.jpg"}, {w.lblOrigWidth, "12"},
                                                  {w.lblOrigHeight, "8"},       {w.lblOrigFileType, "jpg"},
                                                  {w.lblDateCreated, date},     {w.LBLNewNew, "photo.jpg"},
                                                  {w.lblNewOrig, "photo.png"},  {w.lblNewWidth, "30"},
                                                  {w.lblNewHeight, "20"},       {w.lblNewFileType, "png"}};
    for (const auto& [label, text] : labels)
        EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
    // The pane under "Existing Image:" shows the file on the disk, the other the picture the run
    // would write, pixel for pixel.
    cDib existing, proposed;
    Load(out() + "/photo.jpg", existing);
    Load(src() + "/photo.png", proposed);
    for (const auto& [shown, expected] : {std::pair<const cDib*, const cDib*>{&w.CanvasNew->DIB, &existing},
                                          {&w.CanvasExisting->DIB, &proposed}}) {
        ASSERT_EQ(shown->Width(), expected->Width());
        ASSERT_EQ(shown->Height(), expected->Height());
        EXPECT_EQ(0, std::memcmp(shown->lpBits(), expected->lpBits(), size_t(expected->Size())));
    }
}

TEST_F(BatchEngineTest, ANameThisRunAlreadyWroteTakesTheNextNumberWithoutAQuestion) {
    // Four sources, two output names: every picture keeps a file of its own.
    Photo("a.jpg", 80, 60);
    Photo("a.jpeg", 40, 30);
    Photo("same.png", 30, 40);
    Photo("same.jpg", 20, 10);
    settings.originalSize = true;
    settings.type = OutputType::Jpeg;
    const std::vector<BatchRow> rows = {{"a.jpg"}, {"a.jpeg"}, {"same.png"}, {"same.jpg"}};
    // The run's own folder, and a user's folder that asks before it replaces a file.
    for (const bool ask : {false, true}) {
        SCOPED_TRACE(ask ? "user's folder" : "own folder");
        fs::remove_all(out());
        fs::create_directories(out());
        QuestionService::instance().clear();
        settings.askOnClash = ask;
        const BatchResult r = engine.Run(settings, rows);
        ASSERT_TRUE(r.failures.empty()) << FailureNotice(r);
        EXPECT_EQ(r.written, (std::vector<std::string>{out() + "/a.jpg", out() + "/a_001.jpg",
                                                       out() + "/same.jpg", out() + "/same_001.jpg"}));
        EXPECT_TRUE(QuestionService::instance().history().empty());
        const std::pair<const char*, std::pair<int, int>> sizes[] = {
            {"a.jpg", {80, 60}}, {"a_001.jpg", {40, 30}}, {"same.jpg", {30, 40}}, {"same_001.jpg", {20, 10}}};
        for (const auto& [name, size] : sizes) {
            int w = 0, h = 0;
            ASSERT_EQ(codec::ReadPictureSize(out() + "/" + name, w, h), GpStatus::Ok) << name;
            EXPECT_EQ(std::make_pair(w, h), size) << name;
        }
    }
}

TEST_F(BatchEngineTest, FailuresSayInWordsWhyAPictureWasNotSaved) {
    Photo("good.png", 40, 30);
    // Damaged and foreign files of about 1 KB, and a folder with a picture's name.
    const std::string truncatedJpeg = "\xFF\xD8\xFF\xE0 truncated" + std::string(1000, '\x55');
    testsupport::writeFile(fs::path(src()) / "damaged.jpg", truncatedJpeg);
    std::string bmp = "BM";
    const auto le32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += char(v >> (8 * i) & 0xFF);
    };
    le32(1024), le32(0), le32(54), le32(40), le32(40000), le32(40000);  // claims 40000 x 40000
    bmp += std::string("\x01\x00\x18\x00", 4);
    bmp.resize(1024, '\0');
    testsupport::writeFile(fs::path(src()) / "claims.bmp", bmp);
    testsupport::writeFile(fs::path(src()) / "corrupt.png", "\x89PNG\r\n\x1A\n" + std::string(1000, '\x07'));
    testsupport::writeFile(fs::path(src()) / "notes.jpg", std::string(1024, 'n'));
    fs::create_directories(fs::path(src()) / "folder.jpg");
    // A named pipe put in a picture's place: refused at once, never waited on.
    const std::string pipe = (fs::path(src()) / "pipe.jpg").string();
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    BatchResult r;
    {
        testsupport::PipeWatchdog watchdog(pipe);
        r = engine.Run(settings, {{"damaged.jpg"},
                                  {"claims.bmp"},
                                  {"corrupt.png"},
                                  {"notes.jpg"},
                                  {"folder.jpg"},
                                  {"pipe.jpg"},
                                  {"gone.jpg"}});
        EXPECT_TRUE(watchdog.Done()) << "the run waited for a writer";
    }
    const std::string unread = ": the picture could not be read (";
    EXPECT_EQ(r.failures, (std::vector<std::string>{
                              "damaged.jpg" + unread + "not a picture file or damaged)",
                              "claims.bmp" + unread + "not a picture file or damaged)",
                              "corrupt.png" + unread + "not a picture file or damaged)",
                              "notes.jpg" + unread + "not a picture file or damaged)",
                              "folder.jpg" + unread + "is a folder)",
                              "pipe.jpg" + unread + "not a picture file)",
                              "gone.jpg" + unread + "not found)",
                          }));
    EXPECT_TRUE(r.written.empty());

    // A folder or a named pipe where the picture goes, a folder that takes no new file, and a
    // full disk. The pipe stays a pipe.
    settings.askOnClash = false;
    fs::create_directories(fs::path(out()) / "good.png");
    r = engine.Run(settings, {{"good.png"}});
    EXPECT_EQ(r.failures, std::vector<std::string>{"Failed to save the picture to the file: '" + out() +
                                                   "/good.png': is a folder"});
    fs::remove(fs::path(out()) / "good.png");
    ASSERT_TRUE(testsupport::MakePipe(out() + "/good.png"));
    r = engine.Run(settings, {{"good.png"}});
    EXPECT_EQ(r.failures, std::vector<std::string>{"Failed to save the picture to the file: '" + out() +
                                                   "/good.png': not a picture file"});
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fs::path(out()) / "good.png")));
    fs::remove(fs::path(out()) / "good.png");
    {
        testsupport::LockedFolder locked(out());
        if (locked.effective()) {
            r = engine.Run(settings, {{"good.png"}});
            EXPECT_EQ(r.failures, std::vector<std::string>{"Failed to save the picture to the file: '" +
                                                           out() + "/good.png': permission denied"});
        }
    }
    testsupport::SmallDisk disk(16);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    testsupport::writeFile(disk.path() / "filler", std::string(12 * 1024, 'f'));
    settings.targetFolder = disk.path().string();
    settings.originalSize = false;
    settings.width = settings.height = 400;
    settings.forceSize = true;
    r = engine.Run(settings, {{"good.png"}});
    EXPECT_EQ(r.failures,
              std::vector<std::string>{"Failed to save the picture to the file: '" + disk.path().string() +
                                       "/good.png': disk full (No space left on device)"});
}

// A named pipe, a socket, a device or a folder at the name a picture goes to is no file to
// replace: the run asks nothing, whatever answer stands, leaves the node as it was, names it in
// its failures and goes on with the next picture.
TEST_F(BatchEngineTest, ANodeThatIsNoFileAtTheOutputNameIsRefusedWithoutAQuestion) {
    RecordingQuestion recording;
    BatchEngine asking{recording};
    settings.askOnClash = true;
    settings.originalSize = true;
    Photo("a.png", 40, 30);
    Photo("b.png", 30, 20);
    const fs::path nodes = dir.path() / "nodes";
    fs::create_directories(nodes);
    const std::string pipe = (nodes / "pipe").string(), zero = (nodes / "zero").string();
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a named pipe", testsupport::MakePipe, "not a picture file"},
        {"a socket", testsupport::MakeSocket, "not a picture file"},
        {"a link to a named pipe",
         [&](const std::string& at) {
             fs::create_symlink(pipe, at);
             return true;
         },
         "not a picture file"},
        {"a folder", [](const std::string& at) { return fs::create_directory(at); }, "is a folder"},
    };
    if (testsupport::MakeDevice(zero, 1, 5))
        cases.push_back({"a link to the zero device",
                         [&](const std::string& at) {
                             fs::create_symlink(zero, at);
                             return true;
                         },
                         "not a picture file"});
    const std::pair<const char*, std::optional<ClashAnswer>> standing[] = {
        {"nothing answered yet", std::nullopt},
        {"Yes to all replaces", ClashAnswer{ClashDecision::Overwrite, {}}},
        {"No to all skips", ClashAnswer{ClashDecision::Skip, {}}}};
    const std::string target = out() + "/a.png";
    for (const Case& c : cases) {
        for (const auto& [told, answer] : standing) {
            SCOPED_TRACE(std::string(c.what) + ", " + told);
            fs::remove_all(out());
            fs::create_directories(out());
            ASSERT_TRUE(c.make(target));
            const std::vector<testsupport::Node> before = {
                testsupport::NodeAt(target), testsupport::NodeAt(pipe), testsupport::NodeAt(zero)};
            recording.standing = answer;
            recording.asked.clear();
            BatchResult r;
            {
                std::optional<testsupport::PipeWatchdog> watchdog;
                if (fs::is_fifo(target)) watchdog.emplace(target);
                r = asking.Run(settings, {{"a.png"}, {"b.png"}});
                EXPECT_TRUE(!watchdog || watchdog->Done()) << "the run waited on the pipe";
            }
            EXPECT_EQ(recording.asked, std::vector<std::string>{});
            EXPECT_EQ(r.failures, std::vector<std::string>{"Failed to save the picture to the file: '" +
                                                           target + "': " + c.reason});
            EXPECT_TRUE(r.skipped.empty());
            EXPECT_EQ(r.written, std::vector<std::string>{out() + "/b.png"});
            int w = 0, h = 0;
            EXPECT_EQ(codec::ReadPictureSize(out() + "/b.png", w, h), GpStatus::Ok);
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(30, 20));
            const std::vector<testsupport::Node> after = {
                testsupport::NodeAt(target), testsupport::NodeAt(pipe), testsupport::NodeAt(zero)};
            EXPECT_EQ(after, before);
        }
    }
}

// An output name behind another user's link in a shared folder, as the last part or on the way, is
// not asked about, whatever answer stands: the save refuses it, so the run names it among the
// pictures not written with the system's reason, and the picture at the link's far end, which the
// question would have shown, stays as it was.
TEST_F(BatchEngineTest, ANameBehindAnotherUsersLinkIsRefusedWithoutAQuestion) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    RecordingQuestion recording;
    BatchEngine asking{recording};
    settings.askOnClash = true;
    settings.originalSize = true;
    Photo("a.png", 40, 30);
    const testsupport::SharedFolders folders(dir.path() / "links");
    ASSERT_TRUE(folders.made);
    fs::create_directories(folders.secret / "sub");
    for (const fs::path& picture : {folders.secret / "a.png", folders.secret / "sub" / "a.png"})
        fs::copy_file(src() + "/a.png", picture);
    ASSERT_TRUE(
        testsupport::PlantLink(folders.secret / "a.png", folders.shared / "a.png", testsupport::kOtherUser));
    ASSERT_TRUE(testsupport::PlantLink(folders.secret, folders.shared / "planted", testsupport::kOtherUser));
    const testsupport::Tree before = testsupport::TreeOf(folders.secret);
    const std::pair<const char*, fs::path> targets[] = {{"the last part", folders.shared},
                                                        {"on the way", folders.shared / "planted" / "sub"}};
    const std::pair<const char*, std::optional<ClashAnswer>> standing[] = {
        {"nothing answered yet", std::nullopt},
        {"Yes to all replaces", ClashAnswer{ClashDecision::Overwrite, {}}}};
    for (const auto& [where, folder] : targets) {
        for (const auto& [told, answer] : standing) {
            SCOPED_TRACE(std::string(where) + ", " + told);
            settings.targetFolder = folder.string();
            recording.standing = answer;
            recording.asked.clear();
            const BatchResult r = asking.Run(settings, {{"a.png"}});
            EXPECT_EQ(recording.asked, std::vector<std::string>{});
            EXPECT_EQ(r.failures,
                      std::vector<std::string>{"Failed to save the picture to the file: '" +
                                               (folder / "a.png").string() + "': permission denied"});
            EXPECT_TRUE(r.written.empty());
            EXPECT_EQ(testsupport::Changed(before, testsupport::TreeOf(folders.secret)),
                      std::vector<std::string>{});
        }
    }
}

// The files of a run go where the walk of their folder's name leads: while another user swaps its
// own folder on that name for a link of its own to a private folder of root's, the pictures the
// engine writes, the wizard's preview copies and the slide show's files land in the racer's folder
// or are refused, some of them refused as they meet the link, and nothing in the private folder is
// made, changed or removed.
TEST_F(BatchEngineTest, TheRunsFilesHoldWhileAnotherUserRacesTheLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
    const fs::path secret = dir.path() / "secret";
    fs::create_directories(secret);
    ::chmod(secret.c_str(), 0700);
    testsupport::RacingLink racing(dir.path(), secret);
    if (racing.cannotExchange()) GTEST_SKIP() << testsupport::kNoExchange;
    ASSERT_TRUE(racing.running()) << racing.failure();
    const std::string at = racing.at().string();
    for (const fs::path& folder : {secret, racing.folder()}) {
        for (const char* sub : {"out", "show", "work"}) fs::create_directories(folder / sub);
        for (const char* name : {"out/a.png", "show/slideshow.htm", "show/SlideShow.js", "show/autorun.inf"})
            testsupport::writeFile(folder / name, "root's");
    }
    Photo("a.png", 8, 6);
    settings.targetFolder = at + "/out";
    settings.askOnClash = false;
    settings.originalSize = true;
    const std::string savedWork = gWorkFolder;
    const std::pair<const char*, std::function<std::optional<int>()>> roads[] = {
        {"the pictures a run writes",
         [&]() -> std::optional<int> {
             const BatchResult r = engine.Run(settings, {{"a.png"}});
             if (r.written.size() == 1) return 0;
             const bool refused = r.failures.size() == 1 && r.failures[0].ends_with("': permission denied");
             return refused ? EACCES : -1;
         }},
        {"the wizard's preview copies",
         [&]() -> std::optional<int> {
             gWorkFolder = at + "/work/";
             atomicfile::ClearFailureReason();
             batch::PreviewCopies copies;
             if (copies.Make(src() + "/a.png")) return 0;
             // The copy's write leaves its reason. Its folder, made first, tells none: where the
             // link refused that make, the write later finds no folder to write in.
             const int reason = testsupport::ReasonNumber(atomicfile::LastFailureReason());
             return reason && reason != ENOENT ? std::optional<int>(reason) : std::nullopt;
         }},
        {"the slide show's files",
         [&]() -> std::optional<int> {
             QuestionService::instance().clear();
             if (slideshow::MakeSlideShow({{"a.png", "Sea"}}, at + "/show/", true, platform::AppPath())
                     .complete)
                 return 0;
             // Each file that could not be written is named in a message with its reason; a
             // message without one would name a file the link never refused.
             std::optional<int> result;
             for (const QuestionService::Record& shown : QuestionService::instance().history()) {
                 if (shown.text.endsWith("': permission denied")) {
                     result = result.value_or(EACCES);
                 } else if (shown.text.startsWith("Failed to write the file")) {
                     result = -1;
                 }
             }
             return result;
         }},
    };
    for (const auto& [road, act] : roads) {
        SCOPED_TRACE(road);
        const testsupport::Tree before = testsupport::TreeOf(secret);
        testsupport::ExpectRaced(testsupport::Race(racing, 100, [&act](int) { return act(); }));
        EXPECT_EQ(testsupport::Changed(before, testsupport::TreeOf(secret)), std::vector<std::string>{});
    }
    gWorkFolder = savedWork;
}

TEST_F(BatchEngineTest, WrittenPicturesAreShownAtMostEveryTenthOfASecondAndTheLastAlways) {
    // Sizes of their own, so each picture shown is known by its size; the last one is turned.
    Photo("a.png", 60, 40);
    Photo("b.png", 50, 40);
    Photo("c.png", 40, 30);
    settings.originalSize = true;
    const std::vector<BatchRow> rows = {{"a.png"}, {"b.png"}, {"c.png", "Rotate Left", "Blur"}};
    struct Case {
        const char* what;
        std::chrono::milliseconds step;  // how far the clock moves each time it is read
        std::vector<std::pair<int, int>> shown;
    };
    const Case cases[] = {
        // The first at once; the second is replaced by the third before its time comes.
        {"time stands still", std::chrono::milliseconds(0), {{60, 40}, {30, 40}}},
        {"a second between readings", std::chrono::seconds(1), {{60, 40}, {50, 40}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out());
        fs::create_directories(out());
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        engine.SetClock([&] { return now += c.step; });
        Recorder bars;
        const BatchResult r = engine.Run(settings, rows, &bars);
        ASSERT_EQ(r.written.size(), 3u) << FailureNotice(r);
        std::vector<std::pair<int, int>> sizes;
        for (const Picture& p : bars.shown) sizes.push_back(SizeOf(p));
        ASSERT_EQ(sizes, c.shown);
        // The last picture shown is the last one written, pixel for pixel.
        cDib written;
        Load(r.written.back(), written);
        const Picture& last = bars.shown.back();
        ASSERT_EQ(SizeOf(last), std::make_pair(written.Width(), written.Height()));
        EXPECT_EQ(0, std::memcmp(last.bits.data(), written.lpBits(), size_t(written.Size())));
    }
}

TEST_F(BatchEngineTest, ALargePictureIsShownReducedWithItsProportions) {
    Photo("wide.png", 2048, 1000);
    Photo("turned.png", 2100, 1400);
    settings.originalSize = true;
    Recorder bars;
    const BatchResult r = engine.Run(settings, {{"wide.png"}, {"turned.png", "Rotate Left"}}, &bars);
    ASSERT_EQ(r.written.size(), 2u) << FailureNotice(r);
    // The first picture is shown at once and the last when the run ends, whatever the time.
    ASSERT_EQ(bars.shown.size(), 2u);
    const std::pair<int, int> reduced[] = {{1024, 500}, {683, 1024}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(r.written[i]);
        const Picture& shown = bars.shown[i];
        EXPECT_EQ(SizeOf(shown), reduced[i]);
        // The written picture resampled to that size, as the run page gets it.
        cDib written;
        Load(r.written[i], written);
        PixelBytes expected;
        ASSERT_TRUE(resample::Bicubic(written.View(), shown.width, shown.height, expected));
        EXPECT_TRUE(std::equal(shown.bits.begin(), shown.bits.end(), expected.begin(), expected.end()));
    }
}
