// The picture page's rotation and effect choices, its preview canvas and the row click, driven
// on the real wizard: rows clicked in the list, options and boxes clicked, the canvas's picture
// and the run's files read back as pixels; pictures one pixel thin in every view the wizard has.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "WizardDriver.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "support/Joined.h"
#include "support/OrientedTiff.h"
#include "support/QuestionHistory.h"
#include "support/ShownColour.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ExpectShown;
using testsupport::FindColour;
using testsupport::kThin;
using testsupport::kVivid;
using testsupport::Messages;
using testsupport::SizeText;
using testsupport::Thin;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// From the pictures page: Next, "Original Size" as PNG, and Next twice, which runs the wizard.
void RunAtOriginalSizeAsPng(frmMultiEditWiz& w) {
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::SizeAndType);
    w.lsvQuickSize->setCurrentItem(w.lsvQuickSize->findItems("Original Size", Qt::MatchExactly).value(0));
    w.cboImageType->setCurrentText("PNG (*.png)");
    LeftClick(w.cmdNext);
    LeftClick(w.cmdNext);
}

struct Rgb {
    int r, g, b;
};

// A w x h picture in four quadrants: black top left, white top right, red bottom left, blue
// bottom right, so that a turn, a flip and a mirror each leave their own order, and the black
// and white edge shows how sharp the picture is.
Picture Quadrants(int w, int h) {
    Picture p = testsupport::SolidPicture(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const Rgb c = !bottom ? (right ? Rgb{255, 255, 255} : Rgb{0, 0, 0})
                                  : (right ? Rgb{0, 0, 255} : Rgb{255, 0, 0});
            uint8_t* px = &p.bits[(size_t(h - 1 - y) * w + x) * 4];  // bottom-up rows
            px[0] = uint8_t(c.b);
            px[1] = uint8_t(c.g);
            px[2] = uint8_t(c.r);
        }
    return p;
}

void Save(const fs::path& path, const Picture& p) {
    const PixelView v{p.width, p.height, p.bits.data()};
    const GpStatus s =
        path.extension() == ".png" ? codec::SavePng(path.string(), v) : codec::SaveJpeg(path.string(), v, 95);
    ASSERT_EQ(s, GpStatus::Ok) << path;
}

Rgb At(const PixelView& v, int x, int yFromTop) {
    const uint8_t* px = v.bits + (size_t(v.height - 1 - yFromTop) * v.width + x) * 4;
    return {px[2], px[1], px[0]};
}

// The quadrant colours (top left, top right, bottom left, bottom right) as letters K, W, R, B.
std::string Order(const PixelView& v) {
    std::string out;
    for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const Rgb c = At(v, v.width * fx / 4, v.height * fy / 4);
        out += c.g > 128 ? 'W' : c.r > 128 ? 'R' : c.b > 128 ? 'B' : 'K';
    }
    return out;
}

// The largest change of green between two neighbours across the middle of the rows a quarter
// from the top and from the bottom, where black meets white: a blurred edge changes in small
// steps.
int EdgeStep(const PixelView& v) {
    int most = 0;
    for (const int y : {v.height / 4, v.height * 3 / 4})
        for (int x = v.width / 2 - 6; x < v.width / 2 + 6; ++x)
            most = std::max(most, std::abs(At(v, x + 1, y).g - At(v, x, y).g));
    return most;
}

struct Shown {
    int width = 0, height = 0;
    std::string order;
    int edge = 0;
    std::vector<uint8_t> bits;
};

Shown Read(const PixelView& v) {
    if (!v.bits) return {};
    return {v.width, v.height, Order(v), EdgeStep(v),
            std::vector<uint8_t>(v.bits, v.bits + size_t(v.width) * v.height * 4)};
}

Shown ReadFile(const fs::path& path) {
    Picture p;
    EXPECT_EQ(codec::LoadPicture(path.string(), p), GpStatus::Ok) << path;
    return Read(PixelView{p.width, p.height, p.bits.data()});
}

// A left click on a row of a list, in its viewport, as the mouse gives it.
void ClickRow(QTreeWidget* list, int index) {
    QTreeWidgetItem* row = list->topLevelItem(index);
    ASSERT_NE(row, nullptr);
    list->scrollToItem(row);
    testsupport::LeftClickAt(list->viewport(), QRectF(list->visualItemRect(row)).center());
    ASSERT_EQ(list->currentItem(), row);
}

// A user's choice in a drop-down list: the item taken and the list's choice reported.
void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

std::vector<std::string> Column(QTreeWidget* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(column).toStdString());
    return out;
}

using Texts = std::vector<std::string>;

class WizardPreviewTest : public ::testing::Test, protected wizardtest::TestFolders {
protected:
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
    }
    void TearDown() override {
        wizardtest::Close();
        QuestionService::instance().clear();
    }

    // The wizard on its pictures page over `src`; gathering made every picture's preview copy.
    frmMultiEditWiz& ToPictures() {
        frmMultiEditWiz& w = wizardtest::ToFolders(src, out);
        LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, Page::Pictures)
            << (Messages().empty() ? "" : Messages().back().toStdString());
        for (int i = 0; i < w.lvDragDrop->topLevelItemCount(); ++i) {
            const std::string name = w.lvDragDrop->topLevelItem(i)->text(0).toStdString();
            EXPECT_TRUE(fs::exists(w.PreviewCopies().PathFor((src / name).string()))) << name;
        }
        return w;
    }
    Shown Canvas(frmMultiEditWiz& w) { return Read(w.Canvas->DIB.View()); }
};

TEST_F(WizardPreviewTest, TheRunAndThePreviewShowEachRowsTurnAndEffectAlike) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) Save(src / name, Quadrants(300, 200));
    frmMultiEditWiz& w = ToPictures();
    ASSERT_EQ(Column(w.lvDragDrop, 0), (Texts{"a.png", "b.png", "c.png", "d.png"}));

    ClickRow(w.lvDragDrop, 0);
    w.OptFlipImage->click();
    Choose(w.cboEffect, "Blur");
    ClickRow(w.lvDragDrop, 1);
    w.optRotatLeft->click();
    // The hidden option is only ever set from code; it mirrors left to right.
    ClickRow(w.lvDragDrop, 3);
    w.optFlipHorizontal->setChecked(true);
    EXPECT_EQ(Column(w.lvDragDrop, 1), (Texts{"Flip", "Rotate Left", "None", "Horizontal"}));
    EXPECT_EQ(Column(w.lvDragDrop, 2), (Texts{"Blur", "None", "None", "None"}));

    std::vector<Shown> preview;
    for (int i = 0; i < 4; ++i) {
        ClickRow(w.lvDragDrop, i);
        preview.push_back(Canvas(w));
    }
    // Upside down (not mirrored) and blurred; a quarter turn counter-clockwise; untouched;
    // mirrored.
    EXPECT_EQ(preview[0].order, "RBKW");
    EXPECT_EQ(preview[1].order, "WBKR");
    EXPECT_EQ(preview[2].order, "KWRB");
    EXPECT_EQ(preview[3].order, "WKBR");
    EXPECT_EQ(QSize(preview[1].width, preview[1].height), QSize(200, 300));
    EXPECT_EQ(QSize(preview[2].width, preview[2].height), QSize(300, 200));
    EXPECT_LT(preview[0].edge * 2, preview[2].edge) << "the flipped row is not blurred";
    EXPECT_GT(preview[3].edge * 2, preview[2].edge) << "a row without an effect is blurred";

    RunAtOriginalSizeAsPng(w);
    ASSERT_EQ(w.CurrentStep, Page::Finish) << (Messages().empty() ? "" : Messages().back().toStdString());
    const char* names[] = {"a.png", "b.png", "c.png", "d.png"};
    for (int i = 0; i < 4; ++i) {
        const Shown written = ReadFile(out / names[i]);
        EXPECT_EQ(written.order, preview[size_t(i)].order) << names[i];
        EXPECT_EQ(QSize(written.width, written.height),
                  QSize(preview[size_t(i)].width, preview[size_t(i)].height))
            << names[i];
    }
    EXPECT_LT(ReadFile(out / "a.png").edge * 2, ReadFile(out / "c.png").edge);
    EXPECT_EQ(ReadFile(out / "c.png").edge, 255);
}

TEST_F(WizardPreviewTest, ARowClickShowsItsPictureAlsoWhenSubfoldersRunUnprompted) {
    Save(src / "a.png", Quadrants(64, 48));
    Save(src / "b.png", Quadrants(48, 64));
    fs::create_directories(src / "A");
    frmMultiEditWiz& w = wizardtest::ToFolders(src, out);
    w.chkSubfoldersDo->setChecked(true);
    w.chkSubfolderPrompt->setChecked(false);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    ClickRow(w.lvDragDrop, 1);
    const Shown shown = Canvas(w);
    EXPECT_EQ(shown.width, 48);
    EXPECT_EQ(shown.height, 64);
    EXPECT_EQ(shown.order, "KWRB");
}

TEST_F(WizardPreviewTest, ARowsTurnCountsWhenSubfoldersRunUnprompted) {
    Save(src / "a.png", Quadrants(300, 200));
    Save(src / "b.png", Quadrants(300, 200));
    fs::create_directories(src / "A");
    Save(src / "A" / "c.png", Quadrants(300, 200));
    frmMultiEditWiz& w = wizardtest::ToFolders(src, out);
    w.chkSubfoldersDo->click();
    ASSERT_TRUE(w.chkSubfoldersDo->isChecked());
    if (w.chkSubfolderPrompt->isChecked()) w.chkSubfolderPrompt->click();
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    ASSERT_EQ(Column(w.lvDragDrop, 0), (Texts{"a.png", "b.png"}));

    // Row 1 turned right, row 2 blurred, as on the pictures page of a single folder.
    ClickRow(w.lvDragDrop, 0);
    w.optRotateRight->click();
    EXPECT_TRUE(w.optRotateRight->isChecked());
    EXPECT_EQ(Column(w.lvDragDrop, 1), (Texts{"Rotate Right", "None"}));
    const Shown turned = Canvas(w);
    EXPECT_EQ(turned.order, "RKBW");
    EXPECT_EQ(QSize(turned.width, turned.height), QSize(200, 300));
    ClickRow(w.lvDragDrop, 1);
    Choose(w.cboEffect, "Blur");
    EXPECT_EQ(Column(w.lvDragDrop, 2), (Texts{"None", "Blur"}));

    RunAtOriginalSizeAsPng(w);
    ASSERT_EQ(w.CurrentStep, Page::Finish) << (Messages().empty() ? "" : Messages().back().toStdString());
    const Shown a = ReadFile(out / "a.png");
    EXPECT_EQ(a.order, "RKBW");
    EXPECT_EQ(QSize(a.width, a.height), QSize(200, 300));
    const Shown b = ReadFile(out / "b.png");
    EXPECT_EQ(b.order, "KWRB");
    // The subfolder's picture takes the one turn for all, which is none.
    const Shown c = ReadFile(out / "A" / "c.png");
    EXPECT_EQ(c.order, "KWRB");
    EXPECT_LT(b.edge * 2, c.edge) << "the blurred row is not blurred";
}

TEST_F(WizardPreviewTest, EachModeShowsItsPartOfTheRowAndChoicesNeverPileUp) {
    for (const char* name : {"a.png", "b.png"}) Save(src / name, Quadrants(300, 200));
    frmMultiEditWiz& w = ToPictures();
    ClickRow(w.lvDragDrop, 0);
    w.OptFlipImage->click();
    Choose(w.cboEffect, "Blur");
    const Shown both = Canvas(w);
    ASSERT_EQ(both.order, "RBKW");

    // A second effect replaces the first; choosing the first again gives the same picture, and
    // so does applying it to every row.
    Choose(w.cboEffect, "Sharpen");
    EXPECT_NE(Canvas(w).bits, both.bits);
    Choose(w.cboEffect, "Blur");
    EXPECT_EQ(Canvas(w).bits, both.bits);
    w.ChkEffectApplyAll->click();
    EXPECT_EQ(Canvas(w).bits, both.bits);
    EXPECT_EQ(Column(w.lvDragDrop, 2), (Texts{"Blur", "Blur"}));
    w.ChkEffectApplyAll->click();
    EXPECT_EQ(Column(w.lvDragDrop, 2), (Texts{"Blur", "Blur"}));

    struct Mode {
        const char* text;
        const char* order;  // "" for an empty canvas
        bool blurred;
        const char* effectShown;
    };
    const Mode modes[] = {
        {"Preview image only", "KWRB", false, "None"},
        {"Preview image and rotation only.", "RBKW", false, "None"},
        {"Preview image and effect only.", "KWRB", true, "Blur"},
        {"No Preview", "", false, "None"},
        {"Preview image, rotation and image effect.", "RBKW", true, "Blur"},
    };
    for (const Mode& m : modes) {
        w.cboPreviewMode->setCurrentText(m.text);
        const Shown shown = Canvas(w);
        EXPECT_EQ(shown.order, m.order) << m.text;
        if (*m.order) {
            EXPECT_EQ(shown.edge < 128, m.blurred) << m.text << " edge " << shown.edge;
        }
        EXPECT_EQ(w.cboEffect->currentText().toStdString(), m.effectShown) << m.text;
        // The list only shows the effect: the row keeps its own.
        EXPECT_EQ(w.lvDragDrop->topLevelItem(0)->text(2), "Blur") << m.text;
    }

    // A turn chosen in a mode without turns changes the row but not the preview.
    w.cboPreviewMode->setCurrentText("Preview image only");
    const Shown plain = Canvas(w);
    w.optRotateRight->click();
    EXPECT_EQ(w.lvDragDrop->topLevelItem(0)->text(1), "Rotate Right");
    EXPECT_EQ(Canvas(w).bits, plain.bits);
}

TEST_F(WizardPreviewTest, RotationChoicesWriteTheSelectedRowOrEveryRow) {
    for (const char* name : {"a.png", "b.png", "c.png"}) Save(src / name, Quadrants(40, 30));
    frmMultiEditWiz& w = ToPictures();
    QTreeWidget* list = w.lvDragDrop;

    ClickRow(list, 1);
    w.optRotateRight->click();
    EXPECT_EQ(Column(list, 1), (Texts{"None", "Rotate Right", "None"}));
    w.chkRotateAll->click();
    EXPECT_EQ(Column(list, 1), (Texts{"Rotate Right", "Rotate Right", "Rotate Right"}));
    w.optRotatLeft->click();
    EXPECT_EQ(Column(list, 1), (Texts{"Rotate Left", "Rotate Left", "Rotate Left"}));
    w.chkRotateAll->click();  // unticking changes no row
    EXPECT_EQ(Column(list, 1), (Texts{"Rotate Left", "Rotate Left", "Rotate Left"}));

    // With unattended subfolder passes the folder's own rows still take their own turn.
    w.chkSubfoldersDo->setChecked(true);
    EXPECT_TRUE(w.chkSubfolderPrompt->isEnabled());
    EXPECT_FALSE(w.chkSubfolderPrompt->isChecked());
    w.OptFlipImage->click();
    EXPECT_EQ(Column(list, 1), (Texts{"Rotate Left", "Flip", "Rotate Left"}));
    // The no-prompt "Right" checks the main option and applies it to every row.
    w.optNPRight->click();
    EXPECT_TRUE(w.optRotateRight->isChecked());
    EXPECT_TRUE(w.chkRotateAll->isChecked());
    EXPECT_EQ(Column(list, 1), (Texts{"Rotate Right", "Rotate Right", "Rotate Right"}));
    w.chkSubfoldersDo->setChecked(false);
    EXPECT_FALSE(w.chkSubfolderPrompt->isEnabled());
    EXPECT_TRUE(w.chkSubfolderPrompt->isChecked());
    w.chkRotateAll->click();

    // A row click brings the options and the effect list in line with the row, fits the
    // preview again and leaves the caption button disabled.
    list->topLevelItem(0)->setText(1, "Horizontal");
    list->topLevelItem(0)->setText(2, "Pixalate");
    list->topLevelItem(2)->setText(1, "Flip");
    list->topLevelItem(2)->setText(2, "Despeckle More");
    w.chkBestfit->setChecked(false);
    w.btnAddCaption->setEnabled(true);
    ClickRow(list, 0);
    EXPECT_TRUE(w.optFlipHorizontal->isChecked());
    EXPECT_EQ(w.cboEffect->currentText(), "Pixalate");
    EXPECT_TRUE(w.chkBestfit->isChecked());
    EXPECT_TRUE(w.Canvas->FitMode());
    EXPECT_FALSE(w.btnAddCaption->isEnabled());
    ClickRow(list, 2);
    EXPECT_TRUE(w.OptFlipImage->isChecked());
    EXPECT_EQ(w.cboEffect->currentText(), "Despeckle More");
    EXPECT_EQ(Column(list, 1), (Texts{"Horizontal", "Rotate Right", "Flip"}));
    EXPECT_EQ(Column(list, 2), (Texts{"Pixalate", "None", "Despeckle More"}));
    // The effect shown is one the run knows: applying it to all rows pixelizes every picture.
    ClickRow(list, 0);
    w.ChkEffectApplyAll->click();
    EXPECT_EQ(Column(list, 2), (Texts{"Pixalate", "Pixalate", "Pixalate"}));
    // "None" resets the selected row's effect; with the box ticked, every row's.
    Choose(w.cboEffect, "None");
    EXPECT_EQ(Column(list, 2), (Texts{"None", "None", "None"}));
}

TEST_F(WizardPreviewTest, RenameAndSubfolderBoxesSwitchTheirCompanions) {
    settings::SaveSetting(settings::kAppName, "Settings", "Rename Name", "Holiday");
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    LeftClick(w.cmdNext);
    EXPECT_FALSE(w.txtRenameFiles->isEnabled());
    w.chkRename->click();
    EXPECT_EQ(w.txtRenameFiles->text(), "Holiday");
    EXPECT_TRUE(w.txtRenameFiles->isEnabled());
    EXPECT_TRUE(w.chkSubfolder->isEnabled());
    w.chkSubfolder->setChecked(true);
    w.chkSubfoldersDo->click();
    EXPECT_FALSE(w.chkSubfolder->isChecked());
    EXPECT_FALSE(w.chkSubfolder->isEnabled());
    w.chkSubfoldersDo->click();  // unticking does not enable it again
    EXPECT_FALSE(w.chkSubfolder->isEnabled());
    w.chkRename->click();
    EXPECT_EQ(w.txtRenameFiles->text(), "");
    EXPECT_FALSE(w.txtRenameFiles->isEnabled());
    w.chkRename->click();  // ticking the rename box does
    EXPECT_TRUE(w.chkSubfolder->isEnabled());
    EXPECT_EQ(w.txtRenameFiles->text(), "Holiday");
}

TEST_F(WizardPreviewTest, ZoomStaysWithinItsRangeAndTheTypeListHidesTheQualityControls) {
    Save(src / "a.png", Quadrants(300, 200));
    frmMultiEditWiz& w = ToPictures();
    ClickRow(w.lvDragDrop, 0);
    ASSERT_TRUE(w.Canvas->FitMode());

    // The first "+" while fitting only stops fitting.
    LeftClick(w.CandyButton2);
    EXPECT_FALSE(w.chkBestfit->isChecked());
    EXPECT_FALSE(w.Canvas->FitMode());
    EXPECT_EQ(w.Canvas->Zoom(), 1);
    for (int i = 0; i < 30; ++i) LeftClick(w.CandyButton2);
    EXPECT_EQ(w.Canvas->Zoom(), 25);
    LeftClick(w.CandyButton1);
    EXPECT_EQ(w.Canvas->Zoom(), 24);
    LeftClick(w.CandyButton3);
    EXPECT_EQ(w.Canvas->Zoom(), 1);
    LeftClick(w.CandyButton1);
    EXPECT_EQ(w.Canvas->Zoom(), 1);
    // Loading a picture fits it whatever the box says; the box stays as it was.
    w.LoadImage(QString::fromStdString((src / "a.png").string()));
    EXPECT_TRUE(w.Canvas->FitMode());
    EXPECT_FALSE(w.chkBestfit->isChecked());
    w.chkBestfit->click();
    LeftClick(w.CandyButton1);  // the first "-" while fitting only stops fitting too
    EXPECT_FALSE(w.Canvas->FitMode());
    EXPECT_EQ(w.Canvas->Zoom(), 1);

    auto* lblJPEG = w.findChild<QLabel*>("lblQuality");
    ASSERT_NE(lblJPEG, nullptr);
    // The quality shows for each type written with a quality, and for a kept type, which may be one.
    const int types = w.cboImageType->count();
    for (int k = 1; k <= types; ++k) {
        const QString text = w.cboImageType->itemText(k % types);
        const pictureformats::PictureFormat* format = pictureformats::OfWizardType(text.toStdString());
        const bool quality = format ? format->hasQuality : text == "Keep Original File Type";
        w.cboImageType->setCurrentIndex(k % types);
        for (QWidget* c : std::initializer_list<QWidget*>{w.cboQuality, lblJPEG, w.txtJPEGVal})
            EXPECT_EQ(!c->isHidden(), quality) << text.toStdString() << " " << c->objectName().toStdString();
    }
}

TEST_F(WizardPreviewTest, PicturesOfOneNameHaveTheirOwnPreviewAndOneNoLongerReadableShowsNone) {
    Save(src / "beach.png", testsupport::SolidPicture(60, 40, 255, 0, 0));
    Save(src / "beach.jpg", testsupport::SolidPicture(60, 40, 0, 0, 255));
    Save(src / "cliff.png", testsupport::SolidPicture(60, 40, 0, 255, 0));
    frmMultiEditWiz& w = ToPictures();
    ASSERT_EQ(Column(w.lvDragDrop, 0), (Texts{"beach.jpg", "beach.png", "cliff.png"}));
    ClickRow(w.lvDragDrop, 1);
    const Rgb png = At(w.Canvas->DIB.View(), 30, 20);
    ClickRow(w.lvDragDrop, 0);
    const Rgb jpg = At(w.Canvas->DIB.View(), 30, 20);
    EXPECT_GT(png.r, 200);
    EXPECT_LT(png.b, 60);
    EXPECT_GT(jpg.b, 200);
    EXPECT_LT(jpg.r, 60);
    // The arrow keys move the preview along with the row.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(w.lvDragDrop, &key);
    }
    ASSERT_EQ(w.lvDragDrop->currentItem(), w.lvDragDrop->topLevelItem(1));
    EXPECT_GT(At(w.Canvas->DIB.View(), 30, 20).r, 200);
    // Without its copy (removed here), and no longer readable to make one, cliff.png shows no
    // picture rather than the row before's, and says why.
    fs::remove(w.PreviewCopies().PathFor((src / "cliff.png").string()));
    testsupport::writeFile(src / "cliff.png", "no longer a picture");
    ClickRow(w.lvDragDrop, 2);
    EXPECT_EQ(w.Canvas->DIB.hDIB(), 0);
    EXPECT_EQ(w.lblPreviewInfo->text().toStdString(), "Cannot read this file");
}

TEST_F(WizardPreviewTest, LoadMultiImageFitsTheThumbnailIntoItsFrame) {
    Save(src / "tall.png", Quadrants(200, 600));
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    w.LoadMultiImage(QString::fromStdString((src / "tall.png").string()), true);
    auto* frame = w.findChild<QFrame*>("Picture3");
    auto* thumb = w.findChild<PictureBox*>("imgResizing");
    auto* original = w.findChild<PictureBox*>("picOriginal");
    ASSERT_TRUE(frame && thumb && original);
    EXPECT_LE(thumb->height(), frame->height());
    EXPECT_GT(thumb->height(), 0);
    EXPECT_NEAR(double(thumb->width()) / thumb->height(), 200.0 / 600.0, 0.02);
    EXPECT_FALSE(thumb->isHidden());
    EXPECT_EQ(original->GetPicture().width, 200);
    EXPECT_EQ(original->GetPicture().height, 600);
    EXPECT_TRUE(original->isHidden());
    EXPECT_EQ(w.Canvas2->DIB.Width(), 200);
    EXPECT_TRUE(w.Canvas2->FitMode());
    // Not shown when asked not to; a file that cannot be read changes nothing of the canvas.
    w.LoadMultiImage(QString::fromStdString((src / "missing.png").string()), false);
    EXPECT_TRUE(thumb->isHidden());
    EXPECT_EQ(w.Canvas2->DIB.Width(), 200);
}

// The mean difference of blue, green and red between two pictures of one size.
double MeanDifference(const PixelView& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0, n = size_t(a.width) * a.height * 4; i < n; ++i)
        if (i % 4 != 3) sum += std::abs(int(a.bits[i]) - int(b.bits[i]));
    return sum / (3.0 * a.width * a.height);
}

TEST_F(WizardPreviewTest, TiffsShowAndRunTurnedAsTheirOrientationTagSays) {
    const Picture stored = orientedtiff::Asymmetric(97, 61);
    Texts names;
    for (int o = 1; o <= 8; ++o) {
        names.push_back(testsupport::Joined("o", o, ".tif"));
        orientedtiff::Write((src / names.back()).string(), stored, o, false);
    }
    frmMultiEditWiz& w = ToPictures();
    ASSERT_EQ(Column(w.lvDragDrop, 0), names);

    // The preview is a lossy copy: it must lie nearest the picture its own tag shows.
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(names[size_t(o - 1)]);
        ClickRow(w.lvDragDrop, o - 1);
        const PixelView canvas = w.Canvas->DIB.View();
        const Picture expected = orientedtiff::Shown(stored, o);
        ASSERT_EQ(QSize(canvas.width, canvas.height), QSize(expected.width, expected.height));
        int nearest = 0;
        double least = 1e9;
        for (int other = 1; other <= 8; ++other) {
            const Picture shown = orientedtiff::Shown(stored, other);
            if (shown.width != canvas.width) continue;
            const double d = MeanDifference(canvas, shown);
            if (d < least) nearest = other, least = d;
        }
        EXPECT_EQ(nearest, o);
        EXPECT_LT(least, 4.0);
    }

    RunAtOriginalSizeAsPng(w);
    ASSERT_EQ(w.CurrentStep, Page::Finish) << (Messages().empty() ? "" : Messages().back().toStdString());
    for (int o = 1; o <= 8; ++o) {
        const fs::path written = out / testsupport::Joined("o", o, ".png");
        SCOPED_TRACE(written.filename().string());
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(written.string(), pic), GpStatus::Ok);
        const Picture expected = orientedtiff::Shown(stored, o);
        ASSERT_EQ(QSize(pic.width, pic.height), QSize(expected.width, expected.height));
        EXPECT_EQ(MeanDifference(PixelView{pic.width, pic.height, pic.bits.data()}, expected), 0.0);
    }
}

// The preview works on a JPEG copy, whose one colour comes back a few steps off.
constexpr int kJpegSteps = 12;

void SaveVivid(const fs::path& path, int w, int h) {
    Save(path, testsupport::SolidPicture(w, h, qRed(kVivid), qGreen(kVivid), qBlue(kVivid)));
}

TEST_F(WizardPreviewTest, ThePicturesPagePreviewShowsThemFittedAndAtEveryZoom) {
    for (const Thin& t : kThin) SaveVivid(src / t.name, t.w, t.h);
    frmMultiEditWiz& w = wizardtest::ToFolders(src, out);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    for (int i = 0; i < int(std::size(kThin)); ++i) {
        const Thin& t = kThin[i];
        SCOPED_TRACE(t.name);
        if (!w.chkBestfit->isChecked()) w.chkBestfit->click();
        ClickRow(w.lvDragDrop, i);
        ASSERT_EQ(w.lvDragDrop->currentItem()->text(0).toStdString(), t.name);
        ASSERT_TRUE(w.Canvas->FitMode());
        ExpectShown(w.Canvas, t.size(), 1, kJpegSteps);
        LeftClick(w.CandyButton2);  // "+": the first click only leaves the fit
        ASSERT_FALSE(w.Canvas->FitMode());
        ExpectShown(w.Canvas, t.size(), 1, kJpegSteps);
        while (w.Canvas->Zoom() < 25) {
            LeftClick(w.CandyButton2);
            ExpectShown(w.Canvas, t.size(), w.Canvas->Zoom(), kJpegSteps);
        }
    }
}

TEST_F(WizardPreviewTest, TheRunPagesThumbnailShowsThemInItsFrame) {
    for (const Thin& t : kThin) SaveVivid(src / t.name, t.w, t.h);
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    for (const Thin& t : kThin) {
        SCOPED_TRACE(t.name);
        w.LoadMultiImage(QString::fromStdString((src / t.name).string()), true);
        auto* frame = w.findChild<QFrame*>("Picture3");
        auto* thumb = w.findChild<PictureBox*>("imgResizing");
        ASSERT_TRUE(frame && thumb);
        EXPECT_FALSE(thumb->isHidden());
        EXPECT_LE(thumb->height(), frame->height());
        const testsupport::ColourArea shown = FindColour(thumb->grab().toImage(), kVivid);
        EXPECT_EQ(SizeText(shown.box.size()), SizeText(thumb->size()));
        EXPECT_TRUE(shown.solid());
        ExpectShown(w.Canvas2, t.size(), 1);
    }
}

TEST_F(WizardPreviewTest, ARunWritesThemAtLeastOnePixelThinAndShowsThem) {
    struct Case {
        Thin t;
        const char* size;
        QSize written, shown;
    };
    // "Email Large" is 640 x 480: the long side decides, the thin one rounds to nothing. At the
    // original size the run page shows a copy whose long side is reduced to 1024.
    const Case cases[] = {
        {kThin[0], "Email Large", {1, 480}, {1, 480}},
        {kThin[1], "Email Large", {640, 1}, {640, 1}},
        {kThin[0], "Original Size", {1, 5000}, {1, 1024}},
        {kThin[1], "Original Size", {5000, 1}, {1024, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t.name << " " << c.size);
        fs::remove_all(src);
        fs::remove_all(out);
        fs::create_directories(src);
        fs::create_directories(out);
        SaveVivid(src / c.t.name, c.t.w, c.t.h);
        frmMultiEditWiz& w = wizardtest::ToFolders(src, out);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Pictures);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::SizeAndType);
        w.cboImageType->setCurrentText("PNG (*.png)");
        w.lsvQuickSize->setCurrentItem(w.lsvQuickSize->findItems(c.size, Qt::MatchExactly).value(0));
        LeftClick(w.cmdNext);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Finish) << (Messages().empty() ? "" : Messages().back().toStdString());

        Picture written;
        ASSERT_EQ(codec::LoadPicture((out / c.t.name).string(), written), GpStatus::Ok);
        ASSERT_EQ(SizeText({written.width, written.height}), SizeText(c.written));
        const testsupport::ColourArea file = FindColour(
            QImage(written.bits.data(), written.width, written.height, QImage::Format_RGB32), kVivid);
        EXPECT_EQ(SizeText(file.box.size()), SizeText(c.written));
        EXPECT_TRUE(file.solid());
        EXPECT_EQ(SizeText({w.Canvas2->DIB.Width(), w.Canvas2->DIB.Height()}), SizeText(c.shown));
        ExpectShown(w.Canvas2, c.shown, 1);
        wizardtest::Close();
    }
}

}  // namespace
