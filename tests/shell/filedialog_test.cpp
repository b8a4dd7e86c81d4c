#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <functional>
#include <memory>

#include "MainWindowStandIn.h"
#include "platform/PictureFormats.h"
#include "shell/PreviewCanvas.h"
#include "shell/fDialogEx.h"
#include "shell/mDialogEx.h"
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

}  // namespace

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
