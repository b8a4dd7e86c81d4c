#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTest>
#include <QValidator>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "MainWindowStandIn.h"
#include "platform/PictureFormats.h"
#include "shell/PreviewCanvas.h"
#include "shell/fDialogEx.h"
#include "shell/mCommonDialog.h"
#include "shell/mDialogEx.h"
#include "support/NodeFiles.h"
#include "support/ShownColour.h"

namespace {

const QString kOpenFilter =
    "Supported files|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif|Bitmap files (*.bmp)|*.bmp|GIF files (*.gif)|*.gif|"
    "JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|*.png|TIFF files (*.tif)|*.tif";
const QString kSaveFilter =
    "Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tif)|*.tif";

QFileDialog& AsFileDialog(QDialog& d) {
    return dynamic_cast<QFileDialog&>(d);
}
QComboBox* TypeList(QDialog& d) {
    return d.findChild<QComboBox*>("fileTypeCombo");
}
QLineEdit* NameBox(QDialog& d) {
    return d.findChild<QLineEdit*>("fileNameEdit");
}

// What a user's choice in the type list sends.
void ChooseType(QDialog& d, int index) {
    QComboBox* types = TypeList(d);
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
}

void TypeKey(QWidget* w, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}

class FileDialog : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        folder = QString::fromStdString(pics.path().string());
        QImage jpeg(64, 48, QImage::Format_RGB32);
        jpeg.fill(Qt::darkCyan);
        jpeg.save(folder + "/photo.jpg", "JPG");
        QImage png(30, 20, QImage::Format_RGB32);
        png.fill(Qt::yellow);
        png.save(folder + "/other.png", "PNG");
        QDir(folder).mkdir("sub");
        panel = std::make_unique<fDialogEx>();
    }
    void TearDown() override {
        panel.reset();
        ShellFixture::TearDown();
    }

    // Shows the Save dialog on photo.jpg, lets `act` work in it and cancels it.
    void SaveDialogCancelledAfter(std::function<void(QDialog&)> act) {
        QuestionService::instance().queueDialog([act](QDialog& d) {
            act(d);
            d.reject();
            return d.result();
        });
        int index = 0;
        EXPECT_EQ(mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", false,
                                            panel.get()),
                  "");
    }

    testsupport::TempDir pics;
    QString folder;
    std::unique_ptr<fDialogEx> panel;
};

TEST(FilterIndex, OnlyAnExactSinglePatternMatches) {
    EXPECT_EQ(mDialogEx::FilterIndexFor("/pics/photo.jpg", kSaveFilter), 3);
    EXPECT_EQ(mDialogEx::FilterIndexFor("photo.PNG", kSaveFilter), 4);
    // "*.jpg;*.jpeg" is not "*.jpg": the index lies past the last entry.
    EXPECT_EQ(mDialogEx::FilterIndexFor("photo.jpg", kOpenFilter), 7);
    // A four-letter extension is looked up whole.
    EXPECT_EQ(mDialogEx::FilterIndexFor("photo.jpeg", "A|*.jpg|B|*.jpeg"), 2);
}

TEST_F(FileDialog, SaveShowsPreviewQualityAndChangesTheExtension) {
    bool seenQualityAtStart = false, seenQualityAfter = true;
    QString firstSizeLine, sizeLine, nameAfterSwitch;
    bool previewShown = false;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        EXPECT_EQ(NameBox(d)->text(), "photo.jpg");
        EXPECT_EQ(TypeList(d)->currentText(), "JPEG (*.jpg)");
        seenQualityAtStart = !panel->fraJPEGOptions->isHidden();
        fd.selectFile(folder + "/other.png");
        firstSizeLine = panel->lblSize->text();
        fd.selectFile(folder + "/photo.jpg");
        sizeLine = panel->lblSize->text();
        previewShown = !panel->Preview->image().isNull();
        ChooseType(d, 3);  // PNG
        nameAfterSwitch = NameBox(d)->text();
        seenQualityAfter = !panel->fraJPEGOptions->isHidden();
        d.accept();
        return fd.result();
    });
    int index = 0;
    const QString chosen =
        mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", false, panel.get());
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(seenQualityAtStart);
    EXPECT_EQ(firstSizeLine, "Size: 30x20");
    EXPECT_EQ(sizeLine, "Size: 64x48");
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(nameAfterSwitch, "photo");
    EXPECT_FALSE(seenQualityAfter);
    EXPECT_EQ(chosen, folder + "/photo.png");
    EXPECT_EQ(main->ext, "*.png");
    // The panel outlives the dialog, for the caller to read the quality box.
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(panel->txtJPEGQuality->text(), "95");
}

// The quality controls show for exactly the types written with a quality: as the dialog opens on
// each type of the main window's Save dialog, and as each is chosen in its type list.
TEST_F(FileDialog, TheQualityShowsForExactlyTheTypesWithAQuality) {
    using pictureformats::PictureFormat;
    const QString filter = QString::fromStdString(pictureformats::DialogFilter(&PictureFormat::saveFilter));
    const std::vector<const PictureFormat*> types = pictureformats::OfferedIn(&PictureFormat::saveFilter);
    for (size_t start = 0; start < types.size(); ++start) {
        SCOPED_TRACE(types[start]->name);
        std::vector<bool> shown;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            shown.push_back(!panel->fraJPEGOptions->isHidden());
            for (int i = 0; i < int(types.size()); ++i) {
                ChooseType(d, i);
                shown.push_back(!panel->fraJPEGOptions->isHidden());
            }
            d.reject();
            return d.result();
        });
        int index = int(start) + 1;
        mDialogEx::ShowFileDialog(folder + "/photo", filter, index, "Save as", false, panel.get());
        ASSERT_EQ(shown.size(), types.size() + 1);
        EXPECT_EQ(shown[0], types[start]->hasQuality);
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ(shown[i + 1], types[i]->hasQuality) << types[i]->name;
    }
}

TEST_F(FileDialog, SaveAddsTheExtensionOfTheTypeSelectedAtClose) {
    // An earlier Save dialog chose GIF and was cancelled.
    SaveDialogCancelledAfter([](QDialog& d) { ChooseType(d, 1); });
    int index = 0;
    EXPECT_EQ(main->ext, "*.gif");

    const auto typeAndAccept = [&](int type, const QString& name) {
        QuestionService::instance().queueDialog([&, type, name](QDialog& d) {
            ChooseType(d, type);
            NameBox(d)->setText(name);
            d.accept();
            return d.result();
        });
    };
    fDialogEx second;
    typeAndAccept(3, "summer");
    index = 0;
    EXPECT_EQ(mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", false, &second),
              folder + "/summer.png");

    // A type with several patterns adds nothing.
    fDialogEx third;
    typeAndAccept(0, "summer");
    index = 1;
    EXPECT_EQ(mDialogEx::ShowFileDialog(folder + "/x", "Pictures|*.jpg;*.png|GIF|*.gif", index, "Save as",
                                        false, &third),
              folder + "/summer");
    EXPECT_EQ(main->ext, "");
}

// The window keeps its dialog and panel from one Save to the next: nothing the first left
// behind shows in the second.
TEST_F(FileDialog, ASecondDialogStartsAsANewOneDoes) {
    SaveDialogCancelledAfter([&](QDialog& d) {
        AsFileDialog(d).selectFile(folder + "/other.png");
        EXPECT_FALSE(panel->Preview->image().isNull());
        ChooseType(d, 3);
        panel->chkFitMode->click();
        NameBox(d)->setText("typed");
    });
    int index = 0;

    panel->ShowAfresh();
    QString title, name, type, size;
    bool previewEmpty = false, fit = false;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        title = d.windowTitle();
        name = NameBox(d)->text();
        type = TypeList(d)->currentText();
        previewEmpty = panel->Preview->image().isNull();
        size = panel->lblSize->text();
        fit = panel->chkFitMode->isChecked();
        d.reject();
        return d.result();
    });
    index = 0;
    EXPECT_EQ(
        mDialogEx::ShowFileDialog(folder + "/new.gif", kSaveFilter, index, "Export", false, panel.get()), "");
    EXPECT_EQ(title, "Export");
    EXPECT_EQ(name, "new.gif");
    EXPECT_EQ(type, "GIF (*.gif)");
    EXPECT_TRUE(previewEmpty);
    EXPECT_EQ(size, "Size:");
    EXPECT_TRUE(fit);
}

TEST_F(FileDialog, OverwriteIsAskedThroughTheQuestionService) {
    QuestionService::instance().queueAnswer(vb::vbNo);
    QuestionService::instance().queueAnswer(vb::vbYes);
    bool stayedOpen = false;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        NameBox(d)->setText("photo");  // JPEG selected: photo.jpg exists
        d.accept();
        stayedOpen = d.result() != QDialog::Accepted;
        d.accept();
        return d.result();
    });
    int index = 0;
    EXPECT_EQ(
        mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", false, panel.get()),
        folder + "/photo.jpg");
    EXPECT_TRUE(stayedOpen);
    const auto& history = QuestionService::instance().history();
    ASSERT_GE(history.size(), 2u);
    EXPECT_TRUE(history[0].text.startsWith("photo.jpg already exists."));
    EXPECT_EQ(history[0].buttons & 7, vb::vbYesNo);
}

TEST_F(FileDialog, OpenPreviewsAndClearsOnFolderChange) {
    QString sizeLine, sizeAfterFolder, nameAfterFolder;
    bool previewAfterFolder = true;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        EXPECT_TRUE(panel->fraJPEGOptions->isHidden());
        fd.selectFile(folder + "/other.png");
        sizeLine = panel->lblSize->text();
        fd.setDirectory(folder + "/sub");
        sizeAfterFolder = panel->lblSize->text();
        nameAfterFolder = NameBox(d)->text();
        previewAfterFolder = !panel->Preview->image().isNull();
        fd.setDirectory(folder);
        fd.selectFile(folder + "/other.png");
        d.accept();
        return fd.result();
    });
    int index = 0;
    const QString chosen =
        mDialogEx::ShowFileDialog(folder + "/photo.jpg", kOpenFilter, index, "Open", true, panel.get());
    EXPECT_EQ(index, 7);
    EXPECT_EQ(sizeLine, "Size: 30x20");
    EXPECT_EQ(sizeAfterFolder, "Size:");
    EXPECT_EQ(nameAfterFolder, "");
    EXPECT_FALSE(previewAfterFolder);
    EXPECT_EQ(chosen, folder + "/other.png");
    EXPECT_EQ(main->ext, "");  // "Supported files" lists several patterns
}

TEST_F(FileDialog, CancelReturnsEmpty) {
    int index = 0;
    EXPECT_EQ(mDialogEx::ShowFileDialog(folder + "/photo.jpg", kOpenFilter, index, "Open", true, panel.get()),
              "");
    EXPECT_TRUE(main->fileExtSet);
}

TEST_F(FileDialog, QualityListAndNumberBox) {
    QComboBox* list = panel->cboQuality;
    ASSERT_EQ(list->count(), 65);
    EXPECT_EQ(list->itemText(0), "Highest Quality");
    EXPECT_EQ(list->itemText(4), "Lowest Quality");
    EXPECT_EQ(list->itemText(5), "99");
    EXPECT_EQ(list->itemText(64), "40");
    EXPECT_EQ(panel->txtJPEGQuality->text(), "95");

    list->setCurrentIndex(list->findText("Lower Quality"));
    EXPECT_EQ(panel->txtJPEGQuality->text(), "65");
    list->setCurrentIndex(list->findText("57"));
    EXPECT_EQ(panel->txtJPEGQuality->text(), "57");

    QLineEdit* box = panel->txtJPEGQuality;
    box->selectAll();
    TypeKey(box, Qt::Key_1, "1");
    TypeKey(box, Qt::Key_0, "0");
    TypeKey(box, Qt::Key_0, "0");
    EXPECT_EQ(box->text(), "100");
    TypeKey(box, Qt::Key_Backspace, "");
    TypeKey(box, Qt::Key_A, "a");
    EXPECT_EQ(box->text(), "10");
    box->clear();
    EXPECT_EQ(box->text(), "98");
}

TEST_F(FileDialog, SwitchesReportToTheMainWindow) {
    panel->chkFitMode->click();
    EXPECT_FALSE(panel->Preview->FitMode());
    ASSERT_TRUE(main->dialogFit.has_value());
    EXPECT_FALSE(*main->dialogFit);
    panel->chkPreview->click();
    EXPECT_TRUE(panel->Preview->isHidden());
    EXPECT_FALSE(main->preview);
}

// The names of the files of a folder that anything opens from now on, as the kernel reports them.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    // The files opened since the last call; the folder's own listing is left out.
    std::set<std::string> Take() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR)) names.insert(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

// The type the dialog's list gives each file of `folder`, once it has listed `count` of them
// (waits up to 10 s).
std::map<QString, QString> ListedTypes(QFileDialog& dialog, const QString& folder, int count) {
    std::map<QString, QString> types;
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return types;
    QElapsedTimer t;
    t.start();
    const QModelIndex root = model->index(folder);
    while (model->rowCount(root) < count && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    for (int row = 0; row < model->rowCount(root); ++row)
        types[model->index(row, 0, root).data().toString()] = model->index(row, 2, root).data().toString();
    return types;
}

}  // namespace

// The dialogs' file list names a file's type from its name and opens none of the files it lists,
// on every dialog the program makes and whether the folder is listed or a path into it is typed
// (the name box looks the path up at once): a file that says it is regular and blocks its reader
// cannot hold the window. The files below hold pictures their names do not tell.
TEST_F(FileDialog, TheListNamesTypesByNameAndOpensNoFile) {
    const QString listed = folder + "/listed";
    QDir(folder).mkdir("listed");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(listed + "/notes", "PNG");
    picture.save(listed + "/scan", "JPG");
    picture.save(listed + "/photo.png", "JPG");
    const QStringList names = {"notes", "scan", "photo.png"};
    // The preview reads the picture a typed name selects; it is off here.
    panel->chkPreview->setChecked(false);
    const QMimeDatabase mimes;
    struct Road {
        const char* name;
        std::function<void()> open;
    };
    int32_t index = 2, owner = -1, flags = 0;
    QString fileName, fileTitle, filter = "Pictures|*.png|All files|*.*", initial, title = "Save As",
                                 extension;
    bool overwrite = true;
    const Road roads[] = {
        {"Open",
         [&] {
             int i = 2;
             mDialogEx::ShowFileDialog("", "Pictures|*.png|All files|*.*", i, "Open", true, panel.get());
         }},
        {"Save as",
         [&] {
             int i = 2;
             mDialogEx::ShowFileDialog("", "Pictures|*.png|All files|*.*", i, "Save as", false, panel.get());
         }},
        {"plain Save As",
         [&] {
             mCommonDialog::ShowSaveDialog(fileName, fileTitle, overwrite, filter, index, initial, title,
                                           extension, owner, flags);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each road lists a folder of its own, which no dialog has read yet.
        const QString copy = folder + "/" + road.name;
        QDir(folder).mkdir(road.name);
        for (const QString& name : names) QFile::copy(listed + "/" + name, copy + "/" + name);
        OpenedFiles opened(copy);
        ASSERT_TRUE(opened.watching());
        std::map<QString, QString> types;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            // A path typed into a folder not listed yet, then the folder listed.
            NameBox(d)->setText(copy + "/notes");
            AsFileDialog(d).setDirectory(copy);
            types = ListedTypes(AsFileDialog(d), copy, int(names.size()));
            d.reject();
            return d.result();
        });
        road.open();
        EXPECT_EQ(opened.Take(), std::set<std::string>{});
        ASSERT_EQ(types.size(), names.size());
        for (const QString& name : names)
            EXPECT_EQ(types[name].toStdString(),
                      mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment().toStdString())
                << name.toStdString();
    }
}

// Each file dialog opens over the window that opens it, the main window or another, centred on it
// as far as the screen's available area allows and wholly inside that area, even where the Save
// dialog with its panel is larger than the screen leaves room for (the offscreen screen is
// 800 x 600).
TEST_F(FileDialog, OpensOverItsOpenerWhollyOnTheScreen) {
    QWidget opener;
    opener.setGeometry(560, 420, 200, 150);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    struct Road {
        const char* name;
        bool open;
        fDialogEx* panel;
    };
    const Road roads[] = {{"Save as with its panel", false, panel.get()},
                          {"Save as with its panel again", false, panel.get()},
                          {"Open without a panel", true, nullptr}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QRect shown;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            shown = d.frameGeometry();
            d.reject();
            return d.result();
        });
        int index = 0;
        mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", road.open,
                                  road.panel);
        const QRect area = opener.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(shown))
            << testsupport::SizeText(shown.size()) << " at " << shown.x() << "," << shown.y();
        QRect expected(QPoint(), shown.size());
        expected.moveCenter(opener.frameGeometry().center());
        expected.moveLeft(std::clamp(expected.left(), area.left(), area.right() + 1 - expected.width()));
        expected.moveTop(std::clamp(expected.top(), area.top(), area.bottom() + 1 - expected.height()));
        EXPECT_LE((shown.topLeft() - expected.topLeft()).manhattanLength(), 4)
            << shown.x() << "," << shown.y() << " instead of " << expected.x() << "," << expected.y();
    }
}

// Both Save dialogs take the name of a named pipe, a socket or a device, or of a link to one, at
// once, without asking whether to replace it, as they take a folder's: the save refuses it with
// its own message.
TEST_F(FileDialog, SaveTakesANodeThatIsNoFileWithoutAQuestion) {
    const std::string at = pics.path().string() + "/";
    ASSERT_TRUE(testsupport::MakePipe(at + "pipe.jpg"));
    ASSERT_TRUE(testsupport::MakeSocket(at + "socket.jpg"));
    std::vector<QString> nodes = {"pipe.jpg", "socket.jpg", "to-pipe.jpg"};
    std::filesystem::create_symlink("pipe.jpg", at + "to-pipe.jpg");
    if (testsupport::MakeDevice(at + "zero.jpg", 1, 5)) nodes.push_back("zero.jpg");
    struct Road {
        const char* name;
        std::function<QString()> save;
    };
    const Road roads[] = {
        {"Save as",
         [&] {
             int index = 0;
             return mDialogEx::ShowFileDialog(folder + "/photo.jpg", kSaveFilter, index, "Save as", false,
                                              panel.get());
         }},
        {"plain Save As with the replace question",
         [&] {
             QString name, fileTitle, filter = kSaveFilter, initial = folder, title = "Save As", extension;
             bool overwrite = true;
             int32_t index = 3, owner = -1, flags = 0;
             mCommonDialog::ShowSaveDialog(name, fileTitle, overwrite, filter, index, initial, title,
                                           extension, owner, flags);
             return name;
         }},
    };
    for (const Road& road : roads) {
        for (const QString& node : nodes) {
            SCOPED_TRACE(std::string(road.name) + ": " + node.toStdString());
            QuestionService::instance().clear();
            bool closedAtOnce = false;
            QuestionService::instance().queueDialog([&](QDialog& d) {
                AsFileDialog(d).setDirectory(folder);
                NameBox(d)->setText(node);
                d.accept();
                closedAtOnce = d.result() == QDialog::Accepted;
                if (!closedAtOnce) d.reject();
                return d.result();
            });
            const QString chosen = road.save();
            EXPECT_TRUE(closedAtOnce);
            EXPECT_EQ(chosen.toStdString(), (folder + "/" + node).toStdString());
            for (const auto& record : QuestionService::instance().history())
                EXPECT_NE(record.kind.toStdString(), "MsgBox") << record.text.toStdString();
        }
    }
}

// A file the preview cannot read clears the picture before it and says so; the next good file
// shows again.
TEST_F(FileDialog, OpenPreviewOfADamagedFileClearsThePictureAndSaysSo) {
    testsupport::writeFile(pics.path() / "empty.jpg", "");
    testsupport::writeFile(pics.path() / "noise.png",
                           std::string("\x13\x9f\x02\xee random bytes \x7f\x80", 20));
    struct Seen {
        QString size;
        bool empty = false;
    };
    std::vector<Seen> seen;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        for (const char* name : {"photo.jpg", "empty.jpg", "other.png", "noise.png", "photo.jpg"}) {
            fd.selectFile(folder + "/" + name);
            seen.push_back({panel->lblSize->text(), panel->Preview->image().isNull()});
        }
        d.reject();
        return d.result();
    });
    int index = 0;
    mDialogEx::ShowFileDialog(folder + "/photo.jpg", kOpenFilter, index, "Open", true, panel.get());
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].size, "Size: 64x48");
    EXPECT_FALSE(seen[0].empty);
    for (size_t damaged : {1u, 3u}) {
        EXPECT_EQ(seen[damaged].size, "Cannot read this file") << damaged;
        EXPECT_TRUE(seen[damaged].empty) << damaged;
    }
    EXPECT_EQ(seen[2].size, "Size: 30x20");
    EXPECT_FALSE(seen[2].empty);
    EXPECT_EQ(seen[4].size, "Size: 64x48");
    EXPECT_FALSE(seen[4].empty);
}

// The dialog's preview, fitting a picture one pixel thin, shows it as a line one pixel across;
// a single pixel grows to fill the view as every fitted picture does.
TEST(PreviewCanvasFit, PicturesOnePixelThinShowAsALine) {
    PreviewCanvas preview;
    preview.resize(166, 124);
    preview.show();
    struct Case {
        int w, h;
        QSize shown;
    };
    for (const Case& c : {Case{1, 5000, {1, 124}}, Case{5000, 1, {166, 1}}, Case{1, 1, {124, 124}}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const QRgb v = testsupport::kVivid;
        ASSERT_TRUE(preview.SetPicture(testsupport::SolidPicture(c.w, c.h, qRed(v), qGreen(v), qBlue(v))));
        const testsupport::ColourArea area = testsupport::FindColour(preview.grab().toImage(), v);
        EXPECT_EQ(testsupport::SizeText(area.box.size()), testsupport::SizeText(c.shown));
        EXPECT_TRUE(area.solid());
    }
}
