// Adding pictures to the wizard's list: the loading window of the folder page's Next with its
// Cancel buttons, the Add button with its adding window, and the session's preview copies.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "WizardDriver.h"
#include "batch/FrmMultiAdd.h"
#include "batch/FrmMultiEditWizAdd.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/QuestionService.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Messages;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// A one-colour picture; the red channel tells pictures apart.
void Photo(const fs::path& path, int w, int h, uint8_t red) {
    const Picture p = testsupport::SolidPicture(w, h, red, 40, 90);
    const PixelView v{p.width, p.height, p.bits.data()};
    const GpStatus s =
        path.extension() == ".png" ? codec::SavePng(path.string(), v) : codec::SaveJpeg(path.string(), v, 90);
    ASSERT_EQ(s, GpStatus::Ok) << path;
}

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.jpg", i);
    return name;
}

std::vector<std::string> Rows(const frmMultiEditWiz& w, int column = 0) {
    std::vector<std::string> rows;
    for (int i = 0; i < w.lvDragDrop->topLevelItemCount(); ++i)
        rows.push_back(w.lvDragDrop->topLevelItem(i)->text(column).toStdString());
    return rows;
}

std::vector<std::string> Offered() {
    std::vector<std::string> rows;
    if (FrmMultiEditWizAdd* adding = FrmMultiEditWizAdd::Instance())
        for (int i = 0; i < adding->lstFiles->topLevelItemCount(); ++i)
            rows.push_back(adding->lstFiles->topLevelItem(i)->text(0).toStdString());
    return rows;
}

void Select(QTreeWidget* list, const std::vector<int>& rows) {
    list->clearSelection();
    list->setCurrentItem(nullptr);
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
}

void DeleteLater() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WizardAddingTest : public ::testing::Test, protected wizardtest::TestFolders {
protected:
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        oldWork = gWorkFolder;
        gWorkFolder.clear();
    }
    void TearDown() override {
        wizardtest::Close();
        DeleteLater();
        QuestionService::instance().clear();
        gWorkFolder = oldWork;
    }

    // The folders page of a "Resize" wizard with the folders typed.
    frmMultiEditWiz& ToFolders() { return wizardtest::ToFolders(src, out); }
    // Next on the folders page, which gathers the pictures and opens the pictures page.
    frmMultiEditWiz& ToPictures() {
        frmMultiEditWiz& w = ToFolders();
        LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, Page::Pictures);
        return w;
    }

    std::string oldWork;
};

// Either Cancel of the loading window, pressed while the third of ten pictures loads: that
// picture still enters the list, no further one does, and the wizard opens the pictures page.
TEST_F(WizardAddingTest, CancelWhileTheThirdOfTenLoadsKeepsThreeRows) {
    for (int i = 0; i < 10; ++i) Photo(src / Name(i), 40 + i, 30, uint8_t(20 * i));
    for (const char* button : {"Cancel", "btnCancel"}) {
        SCOPED_TRACE(button);
        frmMultiEditWiz& w = ToFolders();
        FrmMultiAdd& loading = FrmMultiAdd::Load(w);
        std::vector<std::string> shown;
        QObject::connect(loading.lblFileName, &VbLabel::Change, &loading, [&] {
            shown.push_back(loading.lblFileName->text().toStdString());
            if (shown.size() == 3) LeftClick(loading.findChild<QWidget*>(button));
        });
        LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, Page::Pictures);
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"p00.jpg", "p01.jpg", "p02.jpg"}));
        EXPECT_EQ(shown, Rows(w)) << "names shown in list order, one a picture";
        EXPECT_FALSE(w.CancelAdding);
        // The skinned Cancel unloads the window; the plain one leaves it to the loop, which hides it.
        if (std::string(button) == "Cancel")
            EXPECT_EQ(FrmMultiAdd::Instance(), nullptr);
        else
            EXPECT_FALSE(loading.isVisible());
        for (int i = 0; i < 3; ++i) {
            Picture copy;
            ASSERT_EQ(codec::LoadPicture(w.PreviewCopies().PathFor((src / Name(i)).string()), copy),
                      GpStatus::Ok);
            EXPECT_EQ(copy.width, 40 + i);
        }
        wizardtest::Close();
        DeleteLater();
    }
}

// While the folder page's Next loads the pictures, the loading window stands over the wizard
// that owns it, wherever the wizard is, and offers one Cancel.
TEST_F(WizardAddingTest, TheLoadingWindowOpensOverTheWizardWithOneCancel) {
    for (int i = 0; i < 3; ++i) Photo(src / Name(i), 30, 20, uint8_t(40 * i));
    for (const QPoint at : {QPoint(0, 0), QPoint(60, 40)}) {
        SCOPED_TRACE(at.x());
        frmMultiEditWiz& w = ToFolders();
        w.move(at);
        FrmMultiAdd& loading = FrmMultiAdd::Load(w);
        bool seen = false;
        QObject::connect(loading.lblFileName, &VbLabel::Change, &loading, [&] {
            if (seen) return;
            seen = true;
            ASSERT_TRUE(loading.isVisible());
            EXPECT_EQ(loading.parentWidget(), &w);
            ASSERT_TRUE(loading.windowHandle());
            EXPECT_EQ(loading.windowHandle()->transientParent(), w.windowHandle());
            const QRect wizard = w.frameGeometry(), shown = loading.frameGeometry();
            EXPECT_TRUE(wizard.contains(shown)) << "at " << shown.x() << "," << shown.y();
            EXPECT_LE((wizard.center() - shown.center()).manhattanLength(), 2);
            std::vector<std::string> cancels;
            for (QWidget* b : loading.findChildren<QWidget*>()) {
                const auto* plain = qobject_cast<QPushButton*>(b);
                const auto* skinned = qobject_cast<CandyButton*>(b);
                const QString caption = plain ? plain->text() : skinned ? skinned->Caption() : QString();
                if (caption == "Cancel" && b->isVisibleTo(&loading))
                    cancels.push_back(b->objectName().toStdString());
            }
            EXPECT_EQ(cancels, std::vector<std::string>{"Cancel"});
        });
        LeftClick(w.cmdNext);
        EXPECT_TRUE(seen);
        EXPECT_EQ(Rows(w).size(), 3u);
        wizardtest::Close();
        DeleteLater();
    }
}

// A wizard opened while the one before is still on its way out (unloaded inside an event
// handler, so not yet deleted) gets a loading window of its own, whose Cancel stops its own
// adding.
TEST_F(WizardAddingTest, ANewWizardGetsItsOwnLoadingWindow) {
    QEventLoop handler;
    QTimer::singleShot(0, &handler, [&] {
        frmMultiEditWiz& first = ToFolders();
        QPointer<frmMultiEditWiz> going = &first;
        FrmMultiAdd::Load(first);
        frmMultiEditWiz::Unload();
        frmMultiEditWiz& second = ToFolders();
        EXPECT_TRUE(going) << "the first wizard is still there";
        FrmMultiAdd& loading = FrmMultiAdd::Load(second);
        EXPECT_EQ(loading.parentWidget(), &second);
        second.CancelAdding = false;
        LeftClick(loading.Cancel);
        EXPECT_TRUE(second.CancelAdding);
        second.CancelAdding = false;
        handler.quit();
    });
    handler.exec();
}

// A picture removed from the list after Next on the pictures page is offered again by Add, with
// pictures that joined the folder since; added while the second of five rows is selected, the
// chosen ones become rows 2 to 4 with the page's rotation and effect for all.
TEST_F(WizardAddingTest, AddOffersAFreshListingAndInsertsBeforeTheSelectedRow) {
    for (int i = 0; i < 6; ++i) Photo(src / Name(i), 30, 20 + i, uint8_t(30 * i));
    frmMultiEditWiz& w = ToPictures();
    ASSERT_EQ(w.lvDragDrop->topLevelItemCount(), 6);
    delete w.lvDragDrop->topLevelItem(5);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::SizeAndType);
    LeftClick(w.cmdBack);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    for (int i = 6; i < 8; ++i) Photo(src / Name(i), 30, 20 + i, uint8_t(30 * i));
    Select(w.lvDragDrop, {1});
    {
        // The choices are set without their handlers, which would also write them into every
        // listed row: here only the added rows are to read them.
        const QSignalBlocker b1(w.chkRotateAll), b2(w.optRotatLeft), b3(w.Option1), b4(w.ChkEffectApplyAll);
        w.chkRotateAll->setChecked(true);
        w.optRotatLeft->setChecked(true);
        w.ChkEffectApplyAll->setChecked(true);
        w.cboEffect->setCurrentText("Soften");
    }

    LeftClick(w.cmdAdd);
    FrmMultiEditWizAdd* adding = FrmMultiEditWizAdd::Instance();
    ASSERT_TRUE(adding && adding->isVisible());
    EXPECT_EQ(Offered(), (std::vector<std::string>{"p05.jpg", "p06.jpg", "p07.jpg"}));
    EXPECT_EQ(adding->Canvas->DIB.Width(), 30) << "the first offered picture is previewed";
    EXPECT_EQ(adding->Canvas->DIB.Height(), 25);
    adding->LoadImage(QString::fromStdString((src / "missing.jpg").string()));
    EXPECT_EQ(adding->Canvas->DIB.hDIB(), 0) << "an unreadable picture leaves the preview empty";
    EXPECT_FALSE(adding->imgOriginal->HasPicture());
    // A second Add while the window is open lists nothing twice.
    LeftClick(w.cmdAdd);
    EXPECT_EQ(Offered().size(), 3u);

    LeftClick(adding->btnSelectAll);
    LeftClick(adding->btnAdd);
    DeleteLater();
    EXPECT_EQ(FrmMultiEditWizAdd::Instance(), nullptr);
    EXPECT_EQ(FrmMultiAdd::Instance(), nullptr);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"p00.jpg", "p05.jpg", "p06.jpg", "p07.jpg", "p01.jpg",
                                                 "p02.jpg", "p03.jpg", "p04.jpg"}));
    EXPECT_EQ(Rows(w, 1), (std::vector<std::string>{"None", "Rotate Left", "Rotate Left", "Rotate Left",
                                                    "None", "None", "None", "None"}));
    EXPECT_EQ(Rows(w, 2), (std::vector<std::string>{"None", "Soften", "Soften", "Soften", "None", "None",
                                                    "None", "None"}));
    EXPECT_TRUE(w.lvDragDrop->topLevelItem(4)->isSelected());
    EXPECT_TRUE(fs::exists(w.PreviewCopies().PathFor((src / "p07.jpg").string())));
    EXPECT_TRUE(w.cmdAdd->isVisible());

    LeftClick(w.cmdAdd);
    EXPECT_EQ(Messages().back(), "All Pictures from folder are already added.");
    EXPECT_EQ(FrmMultiEditWizAdd::Instance() ? FrmMultiEditWizAdd::Instance()->isVisible() : false, false);
}

// Choosing by hand: Next opens the adding window on the whole folder and leaves the list empty.
// One offered picture left out keeps Add on the page; once it is added Add goes.
TEST_F(WizardAddingTest, ChoosingByHandAndTheAddButtonsRule) {
    Photo(src / "only.jpg", 24, 16, 200);
    frmMultiEditWiz& w = ToFolders();
    w.chkAutoLoad->setChecked(false);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    EXPECT_TRUE(Rows(w).empty());
    ASSERT_EQ(Offered(), (std::vector<std::string>{"only.jpg"}));

    LeftClick(FrmMultiEditWizAdd::Instance()->CandyButton1);
    LeftClick(FrmMultiEditWizAdd::Instance()->btnAdd);
    DeleteLater();
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_TRUE(w.cmdAdd->isVisible()) << "the picture not added can still be added";

    LeftClick(w.cmdAdd);
    ASSERT_EQ(Offered(), (std::vector<std::string>{"only.jpg"}));
    LeftClick(FrmMultiEditWizAdd::Instance()->btnSelectAll);
    LeftClick(FrmMultiEditWizAdd::Instance()->btnAdd);
    DeleteLater();
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"only.jpg"}));
    EXPECT_FALSE(w.cmdAdd->isVisible());

    // The adding window's Cancel adds nothing.
    Photo(src / "later.jpg", 24, 16, 20);
    LeftClick(w.cmdAdd);
    LeftClick(FrmMultiEditWizAdd::Instance()->btnCancel);
    DeleteLater();
    EXPECT_EQ(FrmMultiEditWizAdd::Instance(), nullptr);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"only.jpg"}));

    // An adding window left open goes with the wizard.
    LeftClick(w.cmdAdd);
    ASSERT_NE(FrmMultiEditWizAdd::Instance(), nullptr);
    wizardtest::Close();
    EXPECT_EQ(FrmMultiEditWizAdd::Instance(), nullptr);
}

// Each picture has its own copy, also beside one of the same base name; the session's copies
// go with the wizard, also when it is cancelled while it gathers.
TEST_F(WizardAddingTest, PreviewCopiesArePerPathAndGoWithTheWizard) {
    Photo(src / "beach.jpg", 20, 20, 250);
    Photo(src / "beach.png", 20, 20, 10);
    for (int i = 0; i < 6; ++i) Photo(src / Name(i), 20, 20, 0);
    for (const bool duringGathering : {false, true}) {
        SCOPED_TRACE(duringGathering ? "cancelled while gathering" : "closed afterwards");
        frmMultiEditWiz& w = ToFolders();
        QPointer<frmMultiEditWiz> alive = &w;
        const std::string folder = w.PreviewCopies().Folder();
        FrmMultiAdd& loading = FrmMultiAdd::Load(w);
        if (duringGathering)
            QObject::connect(loading.lblFileName, &VbLabel::Change, &loading, [&] {
                if (loading.lblFileName->text() == "p02.jpg") LeftClick(w.cmdCancel);
            });
        LeftClick(w.cmdNext);
        EXPECT_TRUE(fs::is_directory(folder));
        if (!duringGathering) {
            Picture jpg, png;
            ASSERT_EQ(codec::LoadPicture(w.PreviewCopies().PathFor((src / "beach.jpg").string()), jpg),
                      GpStatus::Ok);
            ASSERT_EQ(codec::LoadPicture(w.PreviewCopies().PathFor((src / "beach.png").string()), png),
                      GpStatus::Ok);
            EXPECT_GT(jpg.bits[2], 200);
            EXPECT_LT(png.bits[2], 60);
            wizardtest::Close();
        }
        DeleteLater();
        EXPECT_FALSE(alive);
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(FrmMultiAdd, LastThreeCharacters) {
    EXPECT_EQ(FrmMultiAdd::LastThree("photo.jpeg"), "peg");
    EXPECT_EQ(FrmMultiAdd::LastThree("ab"), "ab");
}

}  // namespace
