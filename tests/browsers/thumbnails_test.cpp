// Thumbnails in the browsers' "Large Icons" view: fitted 128-pixel icons made off the GUI
// thread, the type icon kept for what cannot be read, nothing decoded for a hidden window,
// and nothing of an earlier listing landing in a later one.
#include <QElapsedTimer>
#include <QIcon>
#include <QListView>
#include <QThread>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "BrowserFixture.h"
#include "PictureFiles.h"
#include "browsers/BrowserThumbs.h"
#include "imaging/Resample.h"
#include "support/HostileFiles.h"

namespace {

// Who decoded what: the loader's observer records each load's thread.
struct Loads {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> seen;
};
Loads& loads() {
    static Loads l;
    return l;
}
void Record(const std::string& path) {
    std::lock_guard lock(loads().mutex);
    loads().seen.emplace_back(path, std::this_thread::get_id());
}
size_t LoadCount() {
    std::lock_guard lock(loads().mutex);
    return loads().seen.size();
}

class Thumbnails : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        SetIni("Main", "Last View", "0");
        {
            std::lock_guard lock(loads().mutex);
            loads().seen.clear();
        }
        codec::SetLoadObserver(&Record);
    }
    void TearDown() override {
        codec::SetLoadObserver(nullptr);
        BrowserTest::TearDown();
    }

    // Lets the workers finish and their icons land.
    static bool WaitForThumbs(BrowserWindow& w) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (w.thumbs->Outstanding() == 0) {
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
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
    std::vector<uint8_t> bits;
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

TEST_F(Thumbnails, EveryReadablePictureGetsItsFittedThumbnailOffTheGuiThread) {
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
        {"broken.jpg", {}},        {"huge.png", {}}};
    const QSize stored[] = {{400, 300}, {200, 50}, {64, 64},   {250, 320},
                            {300, 300}, {90, 60},  {256, 128}, {600, 3}};
    for (size_t i = 0; i < 8; ++i)
        ASSERT_TRUE(picturefiles::Write(dir + "/" + files[i].name, stored[i].width(), stored[i].height()));
    ASSERT_TRUE(picturefiles::WriteOrientedJpeg(dir + "/turned.jpg", 400, 300, 6));
    testsupport::writeFile(dir + "/broken.jpg", std::string("\xff\xd8\xff\xe0 not really a picture", 26));
    picturefiles::WriteHugePngHeader(dir + "/huge.png");

    // The batch wizard's hidden listing decodes nothing.
    gImageFolder = dir + "/";
    ASSERT_TRUE(browser().FillList());
    BrowserWindow& w = browser().Window();
    ASSERT_EQ(w.ListViewMode(), 0);
    ASSERT_EQ(w.lvwFiles->topLevelItemCount(), int(files.size()));
    std::map<QString, qint64> typeIcon;
    for (const Made& f : files) typeIcon[f.name] = Row(w, f.name)->icon(0).cacheKey();
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(LoadCount(), 0u);
    EXPECT_EQ(w.thumbs->Outstanding(), 0);

    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(WaitForThumbs(w));

    // The checks below load pictures themselves, on this thread.
    codec::SetLoadObserver(nullptr);
    const std::thread::id gui = std::this_thread::get_id();
    EXPECT_GE(LoadCount(), 9u);
    for (const auto& [path, thread] : loads().seen) EXPECT_NE(thread, gui) << path;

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
    // Halfway: some thumbnails of the first folder may be in, most still wait or decode.
    QElapsedTimer t;
    t.start();
    while (LoadCount() < 4 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gImageFolder = second + "/";
    ASSERT_TRUE(browser().FillList());
    ASSERT_TRUE(WaitForThumbs(w));
    // Work of the first listing that was still under way has ended by now.
    QThread::msleep(200);
    QCoreApplication::processEvents();

    ASSERT_EQ(w.lvwFiles->topLevelItemCount(), 12);
    for (int i = 0; i < 12; ++i) {
        QTreeWidgetItem* item = w.lvwFiles->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(IconImage(item).size(), QSize(120, 60));
    }
    // What waited of the first folder was dropped, not decoded.
    EXPECT_LT(LoadCount(), 40u + 12u);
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
