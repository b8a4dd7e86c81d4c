// Thumbnails in the browsers' "Large Icons" view: fitted 128-pixel icons made off the GUI
// thread, the type icon kept for what cannot be read, nothing decoded for a hidden window,
// and nothing of an earlier listing landing in a later one.
#include <QElapsedTimer>
#include <QIcon>
#include <QListView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "PictureFiles.h"
#include "browsers/BrowserThumbs.h"
#include "imaging/Resample.h"
#include "platform/Sanitizers.h"
#include "support/HostileFiles.h"
#include "support/Joined.h"
#include "support/OrientedTiff.h"

namespace {

// How long a wait for the workers goes on before the test fails: no measure of their speed, only
// the point where a wait that would otherwise never end gives up with its reason. The workers
// yield to every other program of a busy machine (they run at a lower priority), and a sanitizer
// makes their work several times slower; ctest ends a test at 300 s.
#if defined(__SANITIZE_ADDRESS__) || defined(LUMARIND_THREAD_SANITIZER)
constexpr int kWaitLimitMs = 240000;
#else
constexpr int kWaitLimitMs = 120000;
#endif

// Runs the event loop until `done` holds, looking again as each event comes (a result to show)
// and every 50 ms (a worker at a gate or ending a dropped decode sends none), asleep between, so
// that the workers have the processor; false once kWaitLimitMs have passed without.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    look.start(50);
    while (!done()) {
        if (waited.elapsed() > kWaitLimitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A gate on a file: a worker about to decode it waits there, off the GUI thread, until the test
// lets it through, so the test decides when a decode that reached the file goes on.
class DecodeGate {
public:
    // On the worker: waits until let through, or until the gate is open.
    void Pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.wait(lock, [this] { return open_ || passes_ > 0; });
        --waiting_;
        if (!open_) --passes_;
    }
    // Lets a decode that waits at the gate through; true when one was there.
    bool LetThrough() {
        std::lock_guard lock(mutex_);
        if (waiting_ <= passes_) return false;
        ++passes_;
        changed_.notify_all();
        return true;
    }
    // From now on every decode goes through at once.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int passes_ = 0;
    bool open_ = false;
};

class Thumbnails : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        SetIni("Main", "Last View", "0");
    }

    // Lets the workers finish and their icons land.
    static ::testing::AssertionResult WaitForThumbs(BrowserWindow& w) {
        if (!WaitUntil([&] { return w.thumbs->Outstanding() == 0; }))
            return ::testing::AssertionFailure()
                   << w.thumbs->Outstanding() << " thumbnails still outstanding after " << kWaitLimitMs / 1000
                   << " s";
        QCoreApplication::processEvents();
        return ::testing::AssertionSuccess();
    }

    static QTreeWidgetItem* Row(BrowserWindow& w, const QString& name) {
        for (int i = 0; i < w.lvwFiles->topLevelItemCount(); ++i)
            if (w.lvwFiles->topLevelItem(i)->text(0) == name) return w.lvwFiles->topLevelItem(i);
        return nullptr;
    }

    static QImage IconImage(QTreeWidgetItem* item) {
        const QIcon icon = item->icon(0);
        const QList<QSize> sizes = icon.availableSizes();
        if (sizes.isEmpty()) return {};
        return icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The thumbnail pool on rows of its own, as the browser's list and icon view give them, with
// decode gates on some of the files so that the test decides when a decode that reached one goes on.
class ThumbnailPool : public Thumbnails {
protected:
    void SetUp() override {
        Thumbnails::SetUp();
        view.setModel(rows.model());
        BrowserThumbs::SetDecodeGateForTests([this](const std::string& path) {
            DecodeGate* gate = nullptr;
            {
                std::lock_guard lock(gatesMutex);
                if (const auto it = gates.find(path); it != gates.end()) gate = it->second.get();
            }
            if (gate) gate->Pass();
        });
        thumbs = std::make_unique<BrowserThumbs>(&rows, &view);
    }
    void TearDown() override {
        // No worker may stay at a gate when the pool joins its workers.
        for (auto& gate : gates) gate.second->Open();
        thumbs.reset();
        BrowserThumbs::SetDecodeGateForTests(nullptr);
        gates.clear();
        Thumbnails::TearDown();
    }

    std::string Folder(const std::string& name) {
        const std::string dir = (place.path() / name).string();
        std::filesystem::create_directories(dir);
        return dir;
    }
    DecodeGate& Gate(const std::string& path) {
        std::lock_guard lock(gatesMutex);
        auto& gate = gates[path];
        gate = std::make_unique<DecodeGate>();
        return *gate;
    }
    // Lists `names` as the browser lists a folder and asks for their thumbnails.
    void List(const std::string& folder, const std::vector<std::string>& names) {
        thumbs->Drop();
        rows.clear();
        for (const std::string& name : names)
            (new QTreeWidgetItem(&rows))->setText(0, QString::fromStdString(name));
        thumbs->Request(QString::fromStdString(folder));
    }
    int State(int row) { return rows.topLevelItem(row)->data(0, BrowserThumbs::kStateRole).toInt(); }

    QTreeWidget rows;
    QListView view;
    std::unique_ptr<BrowserThumbs> thumbs;
    std::mutex gatesMutex;
    std::map<std::string, std::unique_ptr<DecodeGate>> gates;
};

// The mean difference per channel between two images of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The expected thumbnail: the whole picture decoded and resized by our resampler.
QImage Expected(const std::string& path, QSize size) {
    Picture full;
    if (codec::LoadPicture(path, full) != GpStatus::Ok) return {};
    PixelBytes bits;
    if (!resample::Bicubic(PixelView{full.width, full.height, full.bits.data()}, size.width(), size.height(),
                           bits))
        return {};
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint8_t* px = &bits[(size_t(size.height() - 1 - y) * size.width() + x) * 4];
            out.setPixel(x, y, qRgb(px[2], px[1], px[0]));
        }
    return out;
}

TEST(ThumbnailSize, FitsIntoTheSquareAndNeverEnlarges) {
    struct Case {
        int w, h, fw, fh;
    } cases[] = {{4000, 3000, 128, 96}, {3000, 4000, 96, 128}, {128, 128, 128, 128}, {64, 20, 64, 20},
                 {129, 10, 128, 10},    {5000, 1, 128, 1},     {1, 5000, 1, 128},    {200, 50, 128, 32}};
    for (const Case& c : cases) {
        int fw = 0, fh = 0;
        browserthumbs::FittedSize(c.w, c.h, fw, fh);
        EXPECT_EQ(QSize(fw, fh), QSize(c.fw, c.fh)) << c.w << " x " << c.h;
    }
}

// A file replaced by another picture while its thumbnail waits for picture budget gives the
// thumbnail of the picture whose size was read, never the other picture squeezed into that size.
TEST(ThumbnailSize, AFileReplacedWhileTheClaimWaitsShowsThePictureMeasured) {
    testsupport::TempDir dir;
    const std::string path = dir.file("wide.png"), other = dir.file("tall.png");
    ASSERT_TRUE(picturefiles::Write(path, 200, 100, 20));
    ASSERT_TRUE(picturefiles::Write(other, 100, 200, 240));
    const QImage expected = Expected(path, QSize(128, 64));
    ASSERT_EQ(expected.size(), QSize(128, 64));
    bool replaced = false;
    const QImage made = browserthumbs::MakeThumbnailImage(path, [&] {
        if (!replaced) replaced = std::rename(other.c_str(), path.c_str()) == 0;
        return false;
    });
    ASSERT_TRUE(replaced);
    ASSERT_EQ(made.size(), QSize(128, 64));
    EXPECT_LT(MeanDifference(made.convertToFormat(QImage::Format_RGB32), expected), 1.0);
}

TEST_F(Thumbnails, EveryReadablePictureGetsItsFittedThumbnail) {
    const std::string dir = (place.path() / "all").string();
    std::filesystem::create_directories(dir);
    struct Made {
        const char* name;
        QSize thumb;  // empty: unreadable, keeps its type icon
    };
    const std::vector<Made> files = {
        {"a.jpg", {128, 96}},      {"b.png", {128, 32}}, {"c.gif", {64, 64}},  {"d.bmp", {100, 128}},
        {"e.tif", {128, 128}},     {"F.JPEG", {90, 60}}, {"G.PNG", {128, 64}}, {"h.tiff", {128, 1}},
        {"turned.jpg", {96, 128}},  // 400 x 300 stored, EXIF says a quarter turn
        {"turned.tif", {96, 128}},  // 400 x 300 stored, its Orientation tag says a quarter turn
        {"broken.jpg", {}},        {"huge.png", {}}};
    const QSize stored[] = {{400, 300}, {200, 50}, {64, 64},   {250, 320},
                            {300, 300}, {90, 60},  {256, 128}, {600, 3}};
    for (size_t i = 0; i < 8; ++i)
        ASSERT_TRUE(picturefiles::Write(dir + "/" + files[i].name, stored[i].width(), stored[i].height()));
    ASSERT_TRUE(picturefiles::WriteOrientedJpeg(dir + "/turned.jpg", 400, 300, 6));
    orientedtiff::Write(dir + "/turned.tif", orientedtiff::Asymmetric(400, 300), 6, false);
    testsupport::writeFile(dir + "/broken.jpg", std::string("\xff\xd8\xff\xe0 not really a picture", 26));
    picturefiles::WriteHugePngHeader(dir + "/huge.png");

    // The batch wizard's hidden listing asks for no thumbnail: a request would wait, be decoded
    // or wait to be shown (Outstanding) until its row is marked, and the event loop has run.
    gImageFolder = dir + "/";
    ASSERT_TRUE(browser().FillList());
    BrowserWindow& w = browser().Window();
    ASSERT_EQ(w.ListViewMode(), 0);
    ASSERT_EQ(w.lvwFiles->topLevelItemCount(), int(files.size()));
    std::map<QString, qint64> typeIcon;
    for (const Made& f : files) typeIcon[f.name] = Row(w, f.name)->icon(0).cacheKey();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.thumbs->Outstanding(), 0);
    for (const Made& f : files)
        EXPECT_FALSE(Row(w, f.name)->data(0, BrowserThumbs::kStateRole).isValid()) << f.name;

    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(WaitForThumbs(w));

    for (const Made& f : files) {
        SCOPED_TRACE(f.name);
        QTreeWidgetItem* item = Row(w, f.name);
        ASSERT_NE(item, nullptr);
        if (f.thumb.isEmpty()) {
            EXPECT_EQ(item->data(0, BrowserThumbs::kStateRole).toInt(), 2);
            EXPECT_EQ(item->icon(0).cacheKey(), typeIcon[f.name]);
            continue;
        }
        EXPECT_EQ(item->data(0, BrowserThumbs::kStateRole).toInt(), 1);
        const QImage icon = IconImage(item);
        ASSERT_EQ(icon.size(), f.thumb);
        const QImage expected = Expected(dir + "/" + f.name, f.thumb);
        ASSERT_EQ(expected.size(), f.thumb);
        // JPEGs are decoded at a reduced scale; the rest go through the same resampler.
        EXPECT_LT(MeanDifference(icon, expected), 6.0);
    }
}

TEST_F(Thumbnails, AFolderSwitchedHalfwayKeepsNoIconOfTheFirst) {
    // The same names in both folders, so that only the listing tells the results apart.
    const std::string first = (place.path() / "first").string(), second = (place.path() / "second").string();
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%03d.png", i);
        ASSERT_TRUE(picturefiles::Write(first + name, 300, 300, 0));
        if (i < 12) {
            ASSERT_TRUE(picturefiles::Write(second + name, 120, 60, 200));
        }
    }
    gImageFolder = first + "/";
    ASSERT_TRUE(browser().FillList());
    BrowserWindow& w = browser().Window();
    w.resize(800, 600);
    w.show();
    QCoreApplication::processEvents();
    gImageFolder = second + "/";
    ASSERT_TRUE(browser().FillList());
    // Outstanding counts decodes still under way for the first folder too.
    ASSERT_TRUE(WaitForThumbs(w));

    ASSERT_EQ(w.lvwFiles->topLevelItemCount(), 12);
    for (int i = 0; i < 12; ++i) {
        QTreeWidgetItem* item = w.lvwFiles->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(IconImage(item).size(), QSize(120, 60));
    }
}

// A decode under way when the list changes ends after the new list is complete, and its result
// lands nowhere, not even on the row of the same name. While it is held the GUI thread goes on
// and the other workers fill the new list: thumbnails are made off the GUI thread.
TEST_F(ThumbnailPool, ADecodeUnderWayWhenTheListChangesNeverLands) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one worker cannot hold a decode and go on";
    const std::string first = Folder("first"), second = Folder("second");
    DecodeGate& gate = Gate(first + "/p000.png");
    ASSERT_TRUE(picturefiles::Write(first + "/p001.png", 300, 300, 0));
    for (const char* name : {"/p000.png", "/p001.png"})
        ASSERT_TRUE(picturefiles::Write(second + name, 120, 60, 200));

    // Rows are taken in order, so once the second is in, a worker holds the first at the gate.
    List(first, {"p000.png", "p001.png"});
    ASSERT_TRUE(WaitUntil([&] { return State(1) != 0; }));
    List(second, {"p000.png", "p001.png"});
    ASSERT_TRUE(WaitUntil([&] { return State(0) != 0 && State(1) != 0; }));
    ASSERT_TRUE(WaitUntil([&] { return gate.LetThrough(); })) << "no decode waited at the gate";
    ASSERT_TRUE(WaitUntil([&] { return thumbs->Outstanding() == 0; }));
    QCoreApplication::processEvents();

    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(State(row), 1);
        EXPECT_EQ(IconImage(rows.topLevelItem(row)).size(), QSize(120, 60));
    }
}

// Rows still waiting when the list changes are never read: only the decodes already under way,
// at most one a worker, reach their files.
TEST_F(ThumbnailPool, RowsWaitingWhenTheListChangesAreNeverRead) {
    const int workers = QThread::idealThreadCount();
    const std::string folder = Folder("gated");
    std::vector<std::string> names;
    std::vector<DecodeGate*> gated;
    for (int i = 0; i < workers + 4; ++i) {
        names.push_back(testsupport::Joined("p", i, ".png"));
        gated.push_back(&Gate(folder + "/" + names.back()));
    }
    List(folder, names);
    QCoreApplication::processEvents();
    thumbs->Drop();
    // Every decode that reaches a gate is let through, until none is left under way.
    std::vector<bool> reached(gated.size(), false);
    ASSERT_TRUE(WaitUntil([&] {
        for (size_t i = 0; i < gated.size(); ++i)
            if (gated[i]->LetThrough()) reached[i] = true;
        return thumbs->Outstanding() == 0;
    }));
    EXPECT_LE(std::count(reached.begin(), reached.end(), true), workers);
    for (int row = 0; row < rows.topLevelItemCount(); ++row) EXPECT_EQ(State(row), 0) << row;
}

}  // namespace

TEST_F(Thumbnails, EightTinyBombsTakeLittleMemory) {
    // Files of a few bytes whose pictures take a gigabyte each when decoded whole.
    const std::string dir = (place.path() / "bombs").string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(hostilefiles::WriteOneBitPng(dir + "/bomb0.png"));
    for (int i = 1; i < 8; ++i) {
        const std::string name = dir + "/bomb" + std::to_string(i);
        if (i % 2) {
            testsupport::writeFile(name + ".gif", hostilefiles::ScreenGif());
        } else {
            std::filesystem::copy_file(dir + "/bomb0.png", name + ".png");
        }
    }
    gImageFolder = dir + "/";
    ASSERT_TRUE(browser().FillList());
    BrowserWindow& w = browser().Window();
    ASSERT_EQ(w.lvwFiles->topLevelItemCount(), 8);
    ASSERT_TRUE(hostilefiles::ResetPeak()) << "the resident peak cannot be reset here";
    const long before = hostilefiles::PeakKb();
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(WaitForThumbs(w));
    const long growth = hostilefiles::PeakKb() - before;
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* item = w.lvwFiles->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(item->data(0, BrowserThumbs::kStateRole).toInt(), 1);
        EXPECT_EQ(IconImage(item).size(), QSize(128, 125));
    }
    EXPECT_LT(growth, 512 * 1024) << "the resident peak grew by " << growth / 1024 << " MB";
}
