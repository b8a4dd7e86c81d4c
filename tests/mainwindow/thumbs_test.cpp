// The thumbnail strip of the real main window: the thumbnail drawing, the strip a chosen folder
// gives (every readable type, upper-case extensions, unreadable files left out), its
// captions, scroll bar and buttons, and what a click on a button opens.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>

#include "MainWindowFixture.h"
#include "UnopenablePictures.h"
#include "controls/CandyButton.h"
#include "editor/EditingSurface.h"
#include "editor/frmPaint.h"
#include "imaging/modGDIPlusResize.h"
#include "mainwindow/DrawThumbnail.h"
#include "mainwindow/MainWindowGlobals.h"
#include "output/PictureBox.h"
#include "shell/basInitEntry.h"
#include "support/Joined.h"
#include "support/ReadFaults.h"
#include "support/TestSupport.h"

using namespace mwtest;

namespace {

Picture Solid(int w, int h, uint32_t rgb) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 32;
    p.bits.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        p.bits[i * 4] = uint8_t(rgb);
        p.bits[i * 4 + 1] = uint8_t(rgb >> 8);
        p.bits[i * 4 + 2] = uint8_t(rgb >> 16);
    }
    return p;
}

// The pixel (x, y) counted from the top of a bottom-up picture, as 0x00RRGGBB.
uint32_t At(const Picture& p, int x, int y) {
    const uint8_t* px = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
}

// Whether `image` holds the pixels of `expected`, and where it first does not.
::testing::AssertionResult SamePixels(const QImage& image, const Picture& expected) {
    if (image.size() != QSize(expected.width, expected.height))
        return ::testing::AssertionFailure() << "a picture of " << image.width() << "x" << image.height();
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != At(expected, x, y))
                return ::testing::AssertionFailure() << "another pixel at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

struct PlaceCase {
    int srcW, srcH, x, y, w, h;
};

class PlaceThumbnail : public ::testing::TestWithParam<PlaceCase> {};

}  // namespace

TEST_P(PlaceThumbnail, ShrinksOnlyPastTheBoxAndCentres) {
    const PlaceCase c = GetParam();
    const thumbnail::Placement p = thumbnail::PlaceThumbnail(c.srcW, c.srcH);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
}

// 4000 x 3000: the single-precision factor 62 / 4000 lies just below 0.0155, so the height
// 46.5 becomes 46.49... and rounds down.
INSTANTIATE_TEST_SUITE_P(Sizes, PlaceThumbnail,
                         ::testing::Values(PlaceCase{40, 30, 12, 17, 40, 30},
                                           PlaceCase{100, 50, 1, 16, 62, 31},
                                           PlaceCase{60, 200, 22, 1, 19, 62},
                                           PlaceCase{63, 10, 1, 27, 62, 10}, PlaceCase{62, 62, 1, 1, 62, 62},
                                           PlaceCase{4000, 3000, 1, 9, 62, 46}));

TEST(DrawThumbnail, DrawsThePictureFramedOnTheBackground) {
    const uint32_t back = 0x00C0C0C0, red = 0x00FF0000;
    const Picture t = thumbnail::DrawThumbnail(View(Solid(100, 50, red)), back);
    ASSERT_EQ(t.width, 64);
    ASSERT_EQ(t.height, 64);
    // Drawn 62 x 31 at (1, 16); the frame runs from (0, 15) to (63, 47).
    EXPECT_EQ(At(t, 1, 16), red);
    EXPECT_EQ(At(t, 62, 46), red);
    for (const auto& [x, y] :
         {std::pair{0, 15}, {63, 15}, {0, 47}, {63, 47}, {30, 15}, {30, 47}, {0, 30}, {63, 30}})
        EXPECT_EQ(At(t, x, y), 0u) << x << "," << y;
    EXPECT_EQ(At(t, 30, 14), back);
    EXPECT_EQ(At(t, 30, 48), back);
    EXPECT_EQ(At(t, 30, 0), back);
}

TEST(DrawThumbnail, EachDrawnPixelAveragesTheSourcePixelsUnderIt) {
    // A 124 x 124 checkerboard of black and white halves to 62 x 62 of one grey.
    Picture checker = Solid(124, 124, 0);
    for (int y = 0; y < 124; ++y)
        for (int x = 0; x < 124; ++x)
            if ((x + y) % 2) std::fill_n(checker.bits.begin() + (size_t(y) * 124 + x) * 4, 3, uint8_t(255));
    const Picture t = thumbnail::DrawThumbnail(View(checker), 0);
    for (const auto& [x, y] : {std::pair{1, 1}, {31, 40}, {62, 62}}) EXPECT_EQ(At(t, x, y), 0x00808080u);
}

TEST(DrawThumbnail, SmallPictureKeepsItsPixels) {
    const Picture source = Pattern(40, 30, 7);
    const Picture t = thumbnail::DrawThumbnail(View(source), 0x00FFFFFF);
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {17, 23}, {39, 29}})
        EXPECT_EQ(At(t, 12 + x, 17 + y), At(source, x, y));
}

// What the strip makes of a file: a picture drawn from its reduced decode at its own size, an
// icon or cursor (by its name) stretched to the shell-icon size first, the way the picture
// loader brings any file to a size; a file whose header reads but whose data does not is
// damaged, anything else no picture.
TEST(DrawThumbnail, EachFileIsReadForTheBoxAsItsNameAndContentAsk) {
    testsupport::TempDir dir;
    const uint32_t back = 0x00D4D0C8;
    const auto save = [&](const std::string& name, const Picture& p) {
        const std::string path = dir.file(name);
        const std::string ext = path.substr(path.size() - 3);
        const GpStatus st = ext == "jpg"   ? codec::SaveJpeg(path, View(p), 90)
                            : ext == "png" ? codec::SavePng(path, View(p))
                                           : codec::SaveBmp(path, View(p));
        EXPECT_EQ(st, GpStatus::Ok) << name;
        return path;
    };
    const std::string photo = save("photo.jpg", Pattern(300, 200, 3));
    const std::string wideIcon = save("wide.ico.png", Pattern(100, 80, 4));
    const std::string smallCursor = save("small.CUR.bmp", Pattern(40, 20, 5));
    const std::string whole = testsupport::readFile(photo);
    testsupport::writeFile(dir.file("cut.jpg"), whole.substr(0, whole.size() / 2));
    testsupport::writeFile(dir.file("notes.jpg"), "not a picture at all");

    const auto drawnFromReduced = [&](const std::string& path) {
        Picture reduced;
        int fullW = 0, fullH = 0;
        EXPECT_EQ(codec::LoadPictureScaled(path, 62, 62, reduced, &fullW, &fullH), GpStatus::Ok);
        return thumbnail::DrawThumbnail(View(reduced), back, fullW, fullH);
    };
    const auto drawnAtIconSize = [&](const std::string& path) {
        int w = 32, h = 32;
        const std::shared_ptr<Picture> icon = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0, false);
        EXPECT_TRUE(icon && icon->width == 32 && icon->height == 32) << path;
        return icon ? thumbnail::DrawThumbnail(View(*icon), back) : Picture{};
    };
    struct Case {
        std::string path;
        thumbnail::Made made;
        Picture expected;
    } cases[] = {
        {photo, thumbnail::Made::Thumbnail, drawnFromReduced(photo)},
        {wideIcon, thumbnail::Made::Thumbnail, drawnAtIconSize(wideIcon)},
        {smallCursor, thumbnail::Made::Thumbnail, drawnAtIconSize(smallCursor)},
        {dir.file("cut.jpg"), thumbnail::Made::Damaged, {}},
        {dir.file("notes.jpg"), thumbnail::Made::NotAPicture, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Picture thumb;
        EXPECT_EQ(thumbnail::MakeThumbnail(c.path, back, thumb), c.made);
        EXPECT_EQ(thumb.width, c.expected.width);
        EXPECT_EQ(thumb.height, c.expected.height);
        EXPECT_TRUE(thumb.bits == c.expected.bits);
    }
}

namespace {

class StripTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(home.path() / "pics");
        folder = QString::fromStdString((home.path() / "pics").string());
        gFolderFiles.clear();
        gBrowseStartFolder.clear();
    }

    // A picture file named `name` in the picture folder, in the format of its extension
    // (letter case aside; ".tiff" is a TIFF).
    std::string Put(const std::string& name, const Picture& p) {
        std::string ext = std::filesystem::path(name).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".tiff") ext = ".tif";
        const std::string written = WritePicture("pics/written" + ext, p);
        const std::string target = (home.path() / "pics" / name).string();
        std::filesystem::rename(written, target);
        return target;
    }

    void PutText(const std::string& name, const std::string& text) {
        std::ofstream(home.path() / "pics" / name) << text;
    }

    // Chooses `chosen` in the folder dialog that Browse (or the Open Folder button) shows.
    void Choose(const QString& chosen, bool button = false) {
        QuestionService::instance().queueDialog([chosen](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).setDirectory(chosen);
            d.accept();
            return d.result();
        });
        if (button)
            window->btnOpenFolder_Click();
        else
            window->Browse();
    }

    std::vector<QString> Tags() const {
        std::vector<QString> out;
        for (QToolButton* b : window->optThumb) out.push_back(b->property("Tag").toString());
        return out;
    }

    // The readable pictures of the mixed folder, in listing order, with their sizes.
    void MakeMixedFolder() {
        Put("a.jpg", Pattern(31, 21, 1));
        Put("b.PNG", Pattern(32, 22, 2));
        PutText("broken.jpg", "not a picture at all");
        Put("c.tif", Pattern(33, 23, 3));
        Put("d.gif", Pattern(34, 24, 4));
        Put("e.BMP", Solid(40, 30, 0x00FF0000));
        Put("f.TIFF", Pattern(35, 25, 5));
        PutText("g.wmf", "\xD7\xCD\xC6\x9A placeable metafile");
        PutText("notes.txt", "not listed");
    }

    QString folder;
};

}  // namespace

TEST_F(StripTest, ChosenFolderFillsTheStripWithEveryReadablePicture) {
    MakeMixedFolder();
    Choose(folder, true);

    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg", "b.PNG", "c.tif", "d.gif", "e.BMP", "f.TIFF"}));
    // The Open Folder button shows the strip's panel under its tab.
    EXPECT_EQ(window->TabStrip1->currentIndex(), 0);
    EXPECT_TRUE(window->picSlide->isVisibleTo(window));
    EXPECT_FALSE(window->frameStats->isVisibleTo(window));
    EXPECT_EQ(gFolderFiles, (std::vector<std::string>{"a.jpg", "b.PNG", "broken.jpg", "c.tif", "d.gif",
                                                      "e.BMP", "f.TIFF", "g.wmf"}));
    for (QToolButton* b : window->optThumb) {
        EXPECT_TRUE(b->isVisibleTo(window->picFrame));
        EXPECT_EQ(b->text(), b->property("Tag").toString());  // short names stay whole
        EXPECT_EQ(b->size(), QSize(80, 96));
    }
    for (int k = 0; k < int(window->optThumb.size()); ++k)
        EXPECT_EQ(window->optThumb[size_t(k)]->y(), k * 96);
    EXPECT_TRUE(window->picSlide->isVisibleTo(window->picFrame));
    // The first picture is opened and its button selected.
    EXPECT_TRUE(window->optThumb[0]->isChecked());
    EXPECT_EQ(window->CurrentThumb(), 0);
    EXPECT_EQ(gCurrentFile, (folder + "/a.jpg").toStdString());
    EXPECT_EQ(CanvasSize(), QSize(31, 21));
    EXPECT_EQ(window->PanelText(2), folder + "/a.jpg");
    // The next dialog starts in the folder above; the INI file remembers it.
    EXPECT_EQ(gBrowseStartFolder, home.folder());
    EXPECT_EQ(basInitEntry::ReadIniEntry("Main", "Last Path", ""), home.folder());
    EXPECT_TRUE(Messages().empty());

    // The thumbnail of the 40 x 30 red bitmap sits unscaled in the middle of its button.
    const QImage icon = window->optThumb[4]->icon().pixmap(64, 64).toImage();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.pixel(12, 17) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(icon.pixel(51, 46) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(icon.pixel(11, 16) & 0xFFFFFF, 0u);
    EXPECT_EQ(icon.pixel(52, 47) & 0xFFFFFF, 0u);
}

// The two ways a user fills the strip: the Open Folder button over the strip and File > Open
// Folder. Either shows the strip's panel, from whichever tab was chosen.
TEST_F(StripTest, TheOpenFolderButtonAndMenuItemFillTheStrip) {
    Put("a.png", Pattern(21, 11, 1));
    Put("b.jpg", Pattern(22, 12, 2));
    window->resize(1016, 625);
    window->show();
    QApplication::processEvents();
    auto* button = window->findChild<CandyButton*>("btnOpenFolder");
    ASSERT_NE(button, nullptr);
    QList<QAction*> file = window->mnuFile->actions();
    const qsizetype open = file.indexOf(window->mnuOpenFile2);
    ASSERT_GE(open, 0);
    ASSERT_LT(open + 1, file.size());
    QAction* item = file[open + 1];
    EXPECT_EQ(item->text(), "Open &Folder...");
    EXPECT_TRUE(item->isVisible());

    // The button sits on the Images panel, between its tab and the strip, as wide as the panel.
    window->TabStrip1->setCurrentIndex(0);
    EXPECT_TRUE(button->isVisibleTo(window));
    EXPECT_EQ(button->Caption(), "Open Folder");
    EXPECT_GE(button->y(), window->TabStrip1->geometry().bottom());
    EXPECT_LE(button->geometry().bottom(), window->picFrame->y());
    EXPECT_EQ(button->width(), window->picFrame->width());
    window->TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(button->isVisibleTo(window));

    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"File > Open Folder", [&] { item->trigger(); }}, {"the Open Folder button", [&] {
                                                               window->TabStrip1->setCurrentIndex(0);
                                                               QTest::mouseClick(button, Qt::LeftButton);
                                                           }}};
    for (const auto& [how, open] : openers) {
        SCOPED_TRACE(how);
        gFolderFiles.clear();
        window->OpenImage(QString::fromStdString(Put("z.png", Pattern(9, 9))));
        std::filesystem::remove(home.path() / "pics" / "z.png");
        window->TabStrip1->setCurrentIndex(1);
        QuestionService::instance().queueDialog([this](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).setDirectory(folder);
            d.accept();
            return d.result();
        });
        open();
        EXPECT_EQ(Tags(), (std::vector<QString>{"a.png", "b.jpg"}));
        EXPECT_EQ(window->TabStrip1->currentIndex(), 0);
        EXPECT_TRUE(window->picFrame->isVisibleTo(window));
        EXPECT_TRUE(button->isVisibleTo(window));
        EXPECT_FALSE(window->frameStats->isVisibleTo(window));
        EXPECT_EQ(gCurrentFile, (folder + "/a.png").toStdString());
    }
}

// What a new user does with a folder of three pictures and one damaged file: the strip holds
// the three and the damaged file is said once; clicks show each picture, a double-click on
// another thumbnail while the picture on screen is changed asks first, and Next and Previous
// walk the folder's pictures.
TEST_F(StripTest, AFolderWithADamagedFileIsWalkedAndEditedThroughTheStrip) {
    Put("1.jpg", Pattern(31, 21, 1));
    Put("2.gif", Pattern(32, 22, 2));
    Put("3.png", Pattern(33, 23, 3));
    Put("4.bmp", Pattern(34, 24, 4));
    // Its header stays whole; its picture data is cut short.
    const std::filesystem::path damaged = home.path() / "pics" / "2.gif";
    const std::string whole = testsupport::readFile(damaged);
    testsupport::writeFile(damaged, whole.substr(0, whole.size() - 30));

    Choose(folder, true);
    EXPECT_EQ(Tags(), (std::vector<QString>{"1.jpg", "3.png", "4.bmp"}));
    const std::vector<QString> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains("2.gif")) << said[0].toStdString();
    // Choosing the folder again does not say it again.
    Choose(folder);
    EXPECT_EQ(Messages().size(), 1u);
    QuestionService::instance().clear();

    const QSize sizes[] = {{31, 21}, {33, 23}, {34, 24}};
    for (int k : {2, 1, 0}) {
        window->optThumb[size_t(k)]->click();
        EXPECT_EQ(CanvasSize(), sizes[k]) << k;
        EXPECT_TRUE(window->optThumb[size_t(k)]->isChecked()) << k;
    }
    // A changed picture on screen: the double-click asks, No opens the editor on the picture of
    // the double-clicked thumbnail as its file holds it.
    gPictureChanged = true;
    QuestionService::instance().queueAnswer(vb::vbNo);
    QWidget* third = window->optThumb[2];
    const QPoint at(5, 5);
    QTest::mousePress(third, Qt::LeftButton, {}, at);
    QTest::mouseRelease(third, Qt::LeftButton, {}, at);
    QTest::mouseDClick(third, Qt::LeftButton, {}, at);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].startsWith("The picture appears to have changed."))
        << Messages()[0].toStdString();
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(SamePixels(editor->surface->Picture(), Pattern(34, 24, 4)));
    editor->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QuestionService::instance().clear();

    // Next and Previous walk on from there, stepping past the file already said.
    gPictureChanged = false;
    window->btnPrevious_Click();
    EXPECT_EQ(CanvasSize(), sizes[1]);
    window->btnPrevious_Click();
    EXPECT_EQ(CanvasSize(), sizes[0]);
    window->btnNext_Click();
    EXPECT_EQ(CanvasSize(), sizes[1]);
    EXPECT_TRUE(Messages().empty());
}

// JPEGs whose files end where their end markers should stand, baseline and progressive, beside
// the progressive one cut before its last scan: the strip shows the first two and names the cut
// one; a click, Previous and Next, and File > Open show each as the picture of its whole file, and
// Next steps past the cut one without saying it again.
TEST_F(StripTest, JpegsWithoutTheirEndMarkersAreShownAsTheirWholeFiles) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 56; ++x)
            rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 6), uint8_t((x ^ y) * 8)});
    const std::string baseline = testsupport::LibjpegFile(56, 40, 3, rgb, 90);
    const std::string progressive = testsupport::LibjpegFile(
        56, 40, 3, rgb, 90, [](jpeg_compress_struct& j) { jpeg_simple_progression(&j); });
    const testsupport::JpegScan last = testsupport::JpegScans(progressive).back();
    const std::string pics = (home.path() / "pics").string();
    testsupport::writeFile(pics + "/a.jpg", baseline.substr(0, baseline.size() - 2));
    testsupport::writeFile(pics + "/b.jpg", progressive.substr(0, progressive.size() - 2));
    testsupport::writeFile(pics + "/c.jpg", progressive.substr(0, last.headerAt()));
    std::vector<std::vector<uint8_t>> whole;
    for (const std::string* bytes : {&baseline, &progressive}) {
        testsupport::writeFile(home.file("whole.jpg"), *bytes);
        Picture picture;
        ASSERT_EQ(codec::LoadPicture(home.file("whole.jpg"), picture), GpStatus::Ok);
        whole.push_back(Rgb(picture));
    }

    Choose(folder, true);
    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg", "b.jpg"}));
    const std::vector<QString> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains("c.jpg") && !said[0].contains("a.jpg") && !said[0].contains("b.jpg"))
        << said[0].toStdString();
    QuestionService::instance().clear();
    for (const int k : {1, 0}) {
        window->optThumb[size_t(k)]->click();
        EXPECT_TRUE(Rgb(window->Canvas->DIB) == whole[size_t(k)]) << "a click on thumbnail " << k;
    }
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, pics + "/b.jpg");
    EXPECT_TRUE(Rgb(window->Canvas->DIB) == whole[1]) << "by Next";
    window->btnPrevious_Click();
    EXPECT_TRUE(Rgb(window->Canvas->DIB) == whole[0]) << "by Previous";
    window->btnNext_Click();
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, pics + "/b.jpg");
    window->OpenImage(QString::fromStdString(pics + "/a.jpg"));
    EXPECT_TRUE(Rgb(window->Canvas->DIB) == whole[0]) << "by File > Open";
    EXPECT_TRUE(Messages().empty());
}

// Every kind of file whose header reads but whose picture cannot be opened gets no thumbnail,
// and the fill tells of them all in one message, the first ten by name and the others counted:
// the one Next has reported already too, since the strip's message is what tells why a file of
// the folder has no thumbnail.
TEST_F(StripTest, TheFillNamesEveryUnopenablePictureInOneMessage) {
    const std::string first = Put("a.jpg", Pattern(31, 21, 1));
    Put("z.png", Pattern(39, 29, 9));
    std::vector<std::string> bad;
    for (const UnopenablePicture& picture : UnopenablePictures(home)) {
        testsupport::writeFile(home.path() / "pics" / picture.name, picture.bytes);
        bad.push_back(picture.name);
    }
    window->OpenImage(QString::fromStdString(first));
    QuestionService::instance().clear();
    window->btnNext_Click();
    ASSERT_EQ(Messages(), std::vector<QString>{"Error opening image."});
    QuestionService::instance().clear();

    Choose(folder, true);
    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg", "z.png"}));
    const std::vector<QString> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    const QStringList lines = said[0].split('\n');
    size_t named = 0;
    for (const std::string& name : bad) named += lines.contains(QString::fromStdString(name));
    const size_t counted = bad.size() > 10 ? bad.size() - 10 : 0;
    EXPECT_EQ(named, bad.size() - counted) << said[0].toStdString();
    if (counted > 0) {
        EXPECT_TRUE(lines.contains(QStringLiteral("... and %1 more").arg(counted))) << said[0].toStdString();
    }
}

// A file whose read the system fails in the middle of its picture gets no thumbnail, and the
// fill's message names it with the system's reason; a damaged one beside it is named alone.
TEST_F(StripTest, TheFillNamesAFileWhoseReadFailedWithTheSystemsReason) {
    Put("a.jpg", Pattern(31, 21, 1));
    const std::string failing = Put("b.png", Pattern(200, 150, 2));
    const std::string cut = testsupport::readFile(Put("c.gif", Pattern(33, 23, 3)));
    testsupport::writeFile(home.path() / "pics" / "c.gif", cut.substr(0, cut.size() - 30));
    const testsupport::ReadFault fault(failing, std::filesystem::file_size(failing) / 2, EIO);
    Choose(folder, true);
    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg"}));
    EXPECT_EQ(Messages(), std::vector<QString>{"These files could not be opened; they may be damaged:\n\n"
                                               "b.png: Input/output error\nc.gif"});
}

// Clicks on another thumbnail while the picture on screen is changed, in the order the window
// system delivers them: the save question is modal, so a press while it is open never reaches
// the strip, and two presses in quick succession make a double-click. A click asks once the
// double-click interval is over and shows the picture after No; a double-click asks once, then
// opens the editor on the double-clicked picture after No, or keeps the change and opens nothing
// after Cancel. While the question is open, and after Cancel, the status bar names the picture
// on screen.
TEST_F(StripTest, ADoubleClickOnAThumbnailIsOneGestureWithTheSaveQuestion) {
    Put("a.png", Pattern(31, 21, 1));
    Put("b.png", Pattern(32, 22, 2));
    Put("c.png", Pattern(33, 23, 3));
    window->resize(1016, 625);
    window->show();
    window->TabStrip1->setCurrentIndex(0);
    Choose(folder);
    ASSERT_EQ(window->optThumb.size(), 3u);
    QWidget* third = window->optThumb[2];
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const auto mouse = [&](QEvent::Type type, int time) {
        const QPoint at = third->mapTo(window, QPoint(5, 5));
        qt_handleMouseEvent(handle, at, handle->mapToGlobal(at),
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                            type, Qt::NoModifier, time);
    };

    struct Row {
        const char* name;
        bool twice;
        int answer;
    };
    int time = 1000000;
    for (const Row& row : {Row{"a click, No", false, vb::vbNo}, Row{"a double-click, No", true, vb::vbNo},
                           Row{"a double-click, Cancel", true, vb::vbCancel}}) {
        SCOPED_TRACE(row.name);
        if (frmPaint* open = frmPaint::IfLoaded()) open->hide();
        gPictureChanged = false;
        window->optThumb[0]->click();
        ASSERT_EQ(gCurrentFile, (folder + "/a.png").toStdString());
        gPictureChanged = true;
        const QString onScreen = window->PanelText(2);
        ASSERT_EQ(onScreen, folder + "/a.png");

        // The question shown for real: each one is answered once it is on screen, after the
        // second press of a double-click has come, while it is open if it is open by then.
        QuestionService::instance().setScripted(false);
        time += 10000;
        bool secondSent = !row.twice;
        const auto secondPress = [&] {
            secondSent = true;
            mouse(QEvent::MouseButtonPress, time + 80);
            mouse(QEvent::MouseButtonRelease, time + 81);
        };
        int asked = 0;
        QString named;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            ++asked;
            named = window->PanelText(2);
            if (!secondSent) secondPress();
            if (row.answer == vb::vbCancel)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::No)->click();
        });
        answer.start(0);
        mouse(QEvent::MouseButtonPress, time);
        mouse(QEvent::MouseButtonRelease, time + 1);
        if (!secondSent) secondPress();
        QElapsedTimer limit;
        limit.start();
        while (asked == 0 && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        answer.stop();
        QuestionService::instance().setScripted(true);

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(named.toStdString(), onScreen.toStdString());
        frmPaint* editor = frmPaint::IfLoaded();
        const bool editing = editor && editor->isVisible();
        if (row.answer == vb::vbCancel) {
            EXPECT_FALSE(editing);
            EXPECT_TRUE(gPictureChanged);
            EXPECT_EQ(gCurrentFile, (folder + "/a.png").toStdString());
            EXPECT_TRUE(window->optThumb[0]->isChecked());
            EXPECT_FALSE(window->optThumb[2]->isChecked());
            EXPECT_EQ(window->PanelText(2).toStdString(), onScreen.toStdString());
            continue;
        }
        EXPECT_EQ(gCurrentFile, (folder + "/c.png").toStdString());
        EXPECT_EQ(CanvasSize(), QSize(33, 23));
        EXPECT_TRUE(window->optThumb[2]->isChecked());
        EXPECT_EQ(window->PanelText(2).toStdString(), (folder + "/c.png").toStdString());
        EXPECT_EQ(editing, row.twice);
        if (!editing) continue;
        // The editor holds the double-clicked picture as its file holds it.
        EXPECT_TRUE(SamePixels(editor->surface->Picture(), Pattern(33, 23, 3)));
    }
}

// A large folder fills the strip as its thumbnails come: the strip shows, laid out and
// scrollable, long before the last thumbnail is in, and the status bar shows how far it is.
TEST_F(StripTest, TheStripShowsItsThumbnailsAsTheyCome) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back(testsupport::Joined("p", 100 + i, ".png"));
        Put(names.back(), Pattern(30 + i, 20, i));
    }
    window->resize(1016, 625);
    window->show();
    window->TabStrip1->setCurrentIndex(0);
    QApplication::processEvents();
    window->filHidden->setPath(folder);
    gFolderFiles = names;
    // Looks at the strip whenever the window runs its events during the fill.
    size_t most = 0;
    bool laidOut = true, progress = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, window, [&] {
        if (!window->ThumbsFilling() || !window->picSlide->isVisibleTo(window)) return;
        const size_t n = window->optThumb.size();
        if (n < 2 || n >= names.size()) return;
        most = std::max(most, n);
        for (size_t k = 0; k < n; ++k) laidOut = laidOut && window->optThumb[k]->y() == int(k) * 96;
        laidOut = laidOut && window->picSlide->height() >= int(n) * 96 &&
                  window->vsbSlide->maximum() ==
                      std::max(0, window->picSlide->height() - window->picFrame->height());
        progress = progress || window->picProgress->isVisibleTo(window);
    });
    look.start(0);
    window->CreateThumbs();
    look.stop();
    EXPECT_GE(most, 2u) << "the strip showed only once it was full";
    EXPECT_TRUE(laidOut);
    EXPECT_TRUE(progress);
    EXPECT_EQ(window->optThumb.size(), names.size());
    EXPECT_FALSE(window->picProgress->isVisibleTo(window));
    EXPECT_EQ(window->vsbSlide->maximum(), 40 * 96 - window->picFrame->height());
}

// File > Open Folder from the Stats tab: the Images tab comes up before the fill, so the strip
// shows its thumbnails as they come, and the status bar shows how far the fill is.
TEST_F(StripTest, OpeningAFolderFromTheStatsTabShowsTheStripAndItsProgressWhileItFills) {
    for (int i = 0; i < 30; ++i) Put(testsupport::Joined("p", 100 + i, ".png"), Pattern(30 + i, 20, i));
    window->resize(1016, 625);
    window->show();
    window->TabStrip1->setCurrentIndex(1);
    QApplication::processEvents();
    bool looked = false, stripShown = false;
    QColor progressEnd;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, window, [&] {
        if (looked || !window->ThumbsFilling() || window->optThumb.size() < 2) return;
        looked = true;
        stripShown = window->TabStrip1->currentIndex() == 0 && window->picSlide->isVisibleTo(window) &&
                     window->optThumb[1]->isVisibleTo(window);
        // The left end of the status bar's second panel, as the window draws it.
        const QImage shot = window->grab().toImage();
        QLabel* panel = window->sbrPanels[1];
        progressEnd = shot.pixelColor(panel->mapTo(window, QPoint(1, panel->height() / 2)));
    });
    look.start(0);
    QuestionService::instance().queueDialog([this](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).setDirectory(folder);
        d.accept();
        return d.result();
    });
    window->mnuOpenFolder->trigger();
    look.stop();
    ASSERT_TRUE(looked) << "the strip never held two thumbnails while it filled";
    EXPECT_TRUE(stripShown) << "the strip was not on screen while it filled";
    EXPECT_EQ(progressEnd, window->palette().color(QPalette::Highlight))
        << "the progress is not on screen: " << progressEnd.name().toStdString();
    EXPECT_EQ(window->optThumb.size(), 30u);
    EXPECT_FALSE(window->picProgress->isVisibleTo(window));
}

TEST_F(StripTest, LongNamesAreShortenedToFitTheButton) {
    Put("a_picture_with_a_rather_long_name.jpg", Pattern(20, 20));
    Put("b.jpg", Pattern(20, 20));
    Choose(folder);
    ASSERT_EQ(window->optThumb.size(), 2u);
    const QString caption = window->optThumb[0]->text();
    EXPECT_TRUE(caption.endsWith("...")) << caption.toStdString();
    EXPECT_TRUE(QString("a_picture_with_a_rather_long_name.jpg").startsWith(caption.chopped(3)));
    EXPECT_LE(QFontMetrics(window->picSlide->font()).horizontalAdvance(caption), 80 - 15);
    EXPECT_EQ(window->optThumb[1]->text(), "b.jpg");
}

TEST_F(StripTest, ScrollBarScrollsByOneButton) {
    for (int i = 0; i < 12; ++i) Put(testsupport::Joined("p", 10 + i, ".png"), Pattern(8, 8, i));
    window->resize(800, 600);
    QCoreApplication::processEvents();
    Choose(folder);
    ASSERT_EQ(window->optThumb.size(), 12u);
    QScrollBar* bar = window->vsbSlide;
    EXPECT_EQ(window->picSlide->height(), 12 * 96);
    EXPECT_EQ(bar->maximum(), 12 * 96 - window->picFrame->height());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->singleStep(), 96);
    EXPECT_EQ(bar->pageStep(), window->picFrame->height());
    bar->setValue(96);
    EXPECT_EQ(window->picSlide->y(), -96);
}

// A notch of the mouse wheel over the strip scrolls it by one button, as the scroll bar's arrow
// does; a touchpad's finer steps add up to notches.
TEST_F(StripTest, TheWheelScrollsTheStripAsTheScrollBarsArrowDoes) {
    for (int i = 0; i < 12; ++i) Put(testsupport::Joined("p", 10 + i, ".png"), Pattern(8, 8, i));
    window->resize(800, 600);
    window->show();
    QCoreApplication::processEvents();
    Choose(folder);
    ASSERT_EQ(window->optThumb.size(), 12u);
    QScrollBar* bar = window->vsbSlide;
    ASSERT_TRUE(bar->isEnabled());
    // A turn of the wheel as the window system delivers it, to the widget under the pointer.
    const auto turn = [](QWidget* over, int delta) {
        const QPointF at(5, 5);
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(over, &e);
    };
    turn(window->optThumb[1], -120);
    EXPECT_EQ(bar->value(), 96);
    EXPECT_EQ(window->picSlide->y(), -96);
    turn(window->optThumb[2], -60);
    EXPECT_EQ(bar->value(), 96);
    turn(window->optThumb[2], -60);
    EXPECT_EQ(bar->value(), 2 * 96);
    turn(window->optThumb[3], -10 * 120);
    EXPECT_EQ(bar->value(), bar->maximum());
    turn(window->optThumb[10], 120);
    EXPECT_EQ(bar->value(), bar->maximum() - 96);
    EXPECT_EQ(window->picSlide->y(), -bar->value());
}

TEST_F(StripTest, FewButtonsDisableTheScrollBar) {
    Put("a.png", Pattern(8, 8));
    Put("b.png", Pattern(8, 8));
    Choose(folder);
    EXPECT_FALSE(window->vsbSlide->isEnabled());
    EXPECT_EQ(window->vsbSlide->maximum(), 0);
}

TEST_F(StripTest, FolderWithoutReadablePicturesLeavesButtonZeroAsItWas) {
    Put("a.png", Pattern(8, 8));
    Put("b.png", Pattern(9, 9));
    Choose(folder);
    std::filesystem::create_directories(home.path() / "empty");
    std::ofstream(home.path() / "empty" / "x.jpg") << "junk";
    const QString before = window->optThumb[0]->property("Tag").toString();
    Choose(QString::fromStdString((home.path() / "empty").string()));
    ASSERT_EQ(window->optThumb.size(), 1u);
    EXPECT_EQ(window->optThumb[0]->property("Tag").toString(), before);
    EXPECT_EQ(gCurrentFile, (folder + "/a.png").toStdString());  // nothing else was opened
}

// A folder without pictures, chosen after one with pictures, leaves no thumbnail in the strip:
// the status bar names the chosen folder and nothing of the earlier one shows.
TEST_F(StripTest, AFolderWithoutPicturesShowsAnEmptyStrip) {
    Put("a.png", Pattern(8, 8));
    Put("b.png", Pattern(9, 9));
    window->show();
    Choose(folder, true);
    ASSERT_EQ(window->optThumb.size(), 2u);
    std::filesystem::create_directories(home.path() / "empty");
    std::filesystem::create_directories(home.path() / "junk");
    std::ofstream(home.path() / "junk" / "x.jpg") << "junk";
    for (const char* name : {"empty", "junk"}) {
        SCOPED_TRACE(name);
        const QString chosen = QString::fromStdString((home.path() / name).string());
        Choose(chosen, true);
        EXPECT_EQ(window->PanelText(2), chosen + "/");
        for (QToolButton* b : window->optThumb) EXPECT_FALSE(b->isVisibleTo(window->picFrame));
        EXPECT_EQ(gCurrentFile, (folder + "/a.png").toStdString());
    }
    Choose(folder, true);
    ASSERT_EQ(window->optThumb.size(), 2u);
    for (QToolButton* b : window->optThumb) EXPECT_TRUE(b->isVisibleTo(window->picFrame));
}

TEST_F(StripTest, ClickOpensThePictureAndKeepsTheStrip) {
    MakeMixedFolder();
    Choose(folder);
    gPictureChanged = true;
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbNo);

    window->optThumb[3]->click();  // d.gif

    EXPECT_EQ(Messages().size(), 1u);  // the save-changes question
    EXPECT_EQ(gCurrentFile, (folder + "/d.gif").toStdString());
    EXPECT_EQ(CanvasSize(), QSize(34, 24));
    EXPECT_EQ(window->txtWidth->text(), "34");
    EXPECT_EQ(window->CurrentThumb(), 3);
    EXPECT_TRUE(window->optThumb[3]->isChecked());
    EXPECT_EQ(Tags().size(), 6u);
    EXPECT_EQ(gFolderFiles.size(), 8u);
    EXPECT_FALSE(gPictureChanged);
    // Next and Previous step from the picture on screen.
    EXPECT_TRUE(window->btnNext->isVisibleTo(window));
    EXPECT_TRUE(window->btnPrevious->isVisibleTo(window));
}

TEST_F(StripTest, ClickKeepsThePictureWhenTheSaveIsCancelled) {
    MakeMixedFolder();
    Choose(folder);
    gPictureChanged = true;
    QuestionService::instance().queueAnswer(vb::vbYes);  // and the Save dialog is cancelled

    window->optThumb[2]->click();

    EXPECT_EQ(gCurrentFile, (folder + "/a.jpg").toStdString());
    EXPECT_EQ(CanvasSize(), QSize(31, 21));
    EXPECT_TRUE(window->optThumb[0]->isChecked());
    EXPECT_FALSE(window->optThumb[2]->isChecked());
    EXPECT_EQ(window->CurrentThumb(), 0);
}

TEST_F(StripTest, ClickOnAVanishedFileRebuildsTheStripWithoutIt) {
    MakeMixedFolder();
    Choose(folder);
    std::filesystem::remove(home.path() / "pics" / "c.tif");
    QuestionService::instance().clear();

    window->optThumb[2]->click();

    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg", "b.PNG", "d.gif", "e.BMP", "f.TIFF"}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(gCurrentFile, (folder + "/a.jpg").toStdString());
}

// A file damaged since the fill: its click says once that it cannot be opened, and the strip
// built again without it does not name it a second time.
TEST_F(StripTest, ClickOnAFileDamagedSinceTheFillSaysItOnce) {
    MakeMixedFolder();
    Choose(folder);
    const std::filesystem::path damaged = home.path() / "pics" / "d.gif";
    const std::string whole = testsupport::readFile(damaged);
    testsupport::writeFile(damaged, whole.substr(0, whole.size() - 30));
    QuestionService::instance().clear();

    window->optThumb[3]->click();

    EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."});
    EXPECT_EQ(Tags(), (std::vector<QString>{"a.jpg", "b.PNG", "c.tif", "e.BMP", "f.TIFF"}));
    EXPECT_EQ(gCurrentFile, (folder + "/a.jpg").toStdString());
}

TEST_F(StripTest, OpeningAPictureShowsItAloneInTheStrip) {
    MakeMixedFolder();
    Choose(folder);
    const std::string path = Put("z.png", Pattern(12, 9));

    window->OpenImage(QString::fromStdString(path));

    EXPECT_EQ(Tags(), std::vector<QString>{"z.png"});
    EXPECT_TRUE(window->optThumb[0]->isChecked());
    EXPECT_EQ(gCurrentFile, path);
    EXPECT_EQ(window->PanelText(2), QString::fromStdString(path));
    EXPECT_EQ(window->lblOriginalSize->text(),
              QString::number(window->FileLength(QString::fromStdString(path))));
    // Its thumbnail is the opened picture, unscaled in the middle.
    const QImage icon = window->optThumb[0]->icon().pixmap(64, 64).toImage();
    const Picture source = Pattern(12, 9);
    EXPECT_EQ(icon.pixel(26, 27) & 0xFFFFFF, At(source, 0, 0));
    EXPECT_EQ(icon.pixel(25, 26) & 0xFFFFFF, 0u);
}

TEST_F(StripTest, SecondFillWhileOneRunsStartsOverWithTheNewList) {
    Put("a.png", Pattern(8, 8));
    Put("b.png", Pattern(8, 8));
    Put("c.png", Pattern(8, 8));
    window->filHidden->setPath(folder);
    gFolderFiles = {"a.png", "b.png", "c.png"};
    // While the first fill runs, the list changes and a second fill is asked for.
    bool asked = false;
    QTimer::singleShot(0, window, [&] {
        EXPECT_TRUE(window->ThumbsFilling());
        gFolderFiles = {"c.png", "b.png"};
        window->CreateThumbs();
        asked = true;
    });
    window->CreateThumbs();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window->ThumbsFilling());
    EXPECT_EQ(Tags(), (std::vector<QString>{"c.png", "b.png"}));
}

TEST_F(StripTest, OpeningAPictureWhileTheStripFillsStopsTheFill) {
    for (int i = 0; i < 5; ++i) Put(testsupport::Joined("p", i, ".png"), Pattern(8, 8, i));
    const std::string other = Put("other.jpg", Pattern(10, 10));
    window->filHidden->setPath(folder);
    gFolderFiles = {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png"};
    QTimer::singleShot(0, window, [&] { window->OpenImage(QString::fromStdString(other)); });
    window->CreateThumbs();
    EXPECT_FALSE(window->ThumbsFilling());
    EXPECT_EQ(Tags(), std::vector<QString>{"other.jpg"});
    EXPECT_EQ(gCurrentFile, other);
}

TEST_F(StripTest, FirstBrowseStartsInThePicturesFolder) {
    const auto startsIn = [&] {
        QString started;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            started = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
            d.reject();
            return d.result();
        });
        gBrowseStartFolder.clear();
        window->Browse();
        return started;
    };
    // Without a pictures folder the dialog starts in the home folder.
    const QString missing = QString::fromStdString((home.path() / "no-pictures").string());
    std::ofstream(home.path() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << missing.toStdString() << "\"\n";
    EXPECT_EQ(startsIn(), QDir::homePath());

    // The user's pictures folder as the desktop names it.
    std::ofstream(home.path() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << folder.toStdString() << "\"\n";
    Put("a.png", Pattern(8, 8));
    gImageFolder = "before";
    EXPECT_EQ(startsIn(), folder);
    EXPECT_EQ(gBrowseStartFolder, (folder + "/").toStdString());
    EXPECT_TRUE(gImageFolder.empty());  // cancelled
    EXPECT_EQ(window->optThumb.size(), 1u);
}

TEST_F(StripTest, OutputFolderStartsInTheHomeFolder) {
    frmVesk::gOutputFolder = "unchanged";
    QString started;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        started = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(window->ChooseOutputFolder(false));
    EXPECT_EQ(started, QDir::homePath());
    EXPECT_EQ(frmVesk::gOutputFolder, "unchanged");

    EXPECT_TRUE(window->ChooseOutputFolder(true));
    EXPECT_EQ(frmVesk::gOutputFolder, (QDir::homePath() + "/").toStdString());

    QuestionService::instance().queueDialog([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).setDirectory(folder);
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(window->ChooseOutputFolder(false));
    EXPECT_EQ(frmVesk::gOutputFolder, folder.toStdString());
}
