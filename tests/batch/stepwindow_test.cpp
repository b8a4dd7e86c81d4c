// The per-picture step window and its two copies, driven through their real controls.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

#include "AltRunFixture.h"
#include "imaging/cDIBSection.h"
#include "imaging/mIntelJPEGLibrary.h"
#include "platform/FileAccess.h"
#include "support/MemoryCap.h"
#include "support/NodeFiles.h"

using alttest::Mouse;
using Kind = StepWindow::Kind;

namespace {

class StepWindowTest : public alttest::AltRunTest {};

TEST_F(StepWindowTest, LoadsOnceWithItsDesignAndTheCopiesDifferences) {
    StepWindow& form1 = StepWindow::Get(Kind::Form1);
    EXPECT_EQ(&StepWindow::Get(Kind::Form1), &form1);
    EXPECT_FALSE(form1.isVisible());
    EXPECT_EQ(form1.Picture1->size(), QSize(201, 185));
    EXPECT_EQ(form1.Tag2(), "306x184");
    EXPECT_EQ(form1.imgClose()->pos(), QPoint(form1.width() - 25, 10));
    form1.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form1.imgClose()->pos(), QPoint(form1.width() - 25, 10));
    form1.hide();
    EXPECT_EQ(form1.windowTitle(), "Lumarind Web Slide Show 1.0");
    EXPECT_EQ(form1.txtQuality->text(), "90");
    EXPECT_EQ(form1.chkauto->text(), "Do Not stop and prompt on each picture");
    EXPECT_EQ(form1.Label11->property("Tag").toString(), "ButtonLabel");

    StepWindow& mail = StepWindow::Get(Kind::MultiEmail);
    EXPECT_EQ(mail.windowTitle(), "Send Multiple Pictures in an Email");
    EXPECT_EQ(mail.chkauto, nullptr);
    EXPECT_EQ(mail.txtCaption, nullptr);
    StepWindow& viewer = StepWindow::Get(Kind::SlideViewer);
    EXPECT_EQ(viewer.windowTitle(), "Lumarind Slide Viewer");
    EXPECT_EQ(viewer.chkauto->text(), "Check1");
}

TEST_F(StepWindowTest, HandleResizesThePictureKeepingItsCorner) {
    for (Kind kind : {Kind::Form1, Kind::SlideViewer}) {
        StepWindow& w = StepWindow::Get(kind);
        w.Image2->SetPicture(slidetest::Plain(80, 60, 1, 2, 3));
        w.Image2->move(24, 48);
        // A click on the picture places the frame 8 pixels around it and the handle at its corner.
        Mouse(w.Image2, QEvent::MouseButtonPress, {10, 10});
        Mouse(w.Image2, QEvent::MouseButtonRelease, {10, 10});
        ASSERT_FALSE(w.Shape1->isHidden());
        ASSERT_FALSE(w.Image3->isHidden());
        EXPECT_EQ(w.Shape1->geometry(), QRect(16, 40, 96, 76));
        EXPECT_EQ(w.Image3->pos(), QPoint(104, 108));

        // Positions are relative to the handle, which follows the pointer.
        Mouse(w.Image3, QEvent::MouseButtonPress, {4, 4});
        Mouse(w.Image3, QEvent::MouseMove, {24, 14});
        Mouse(w.Image3, QEvent::MouseMove, {24, 14});
        Mouse(w.Image3, QEvent::MouseButtonRelease, {4, 4});
        EXPECT_EQ(w.Image2->geometry(), QRect(24, 48, 120, 80));
        EXPECT_TRUE(w.Image2->Stretch());

        // A press on the background hides frame and handle; the picture keeps its size.
        Mouse(&w, QEvent::MouseButtonPress, {500, 200});
        Mouse(&w, QEvent::MouseButtonRelease, {500, 200});
        EXPECT_TRUE(w.Shape1->isHidden());
        EXPECT_TRUE(w.Image3->isHidden());
        EXPECT_EQ(w.Image2->size(), QSize(120, 80));
    }
}

TEST_F(StepWindowTest, CopiesMoveTheirPictureWithThePointer) {
    StepWindow& w = StepWindow::Get(Kind::MultiEmail);
    w.Image2->SetPicture(slidetest::Plain(80, 60, 1, 2, 3));
    w.Image2->move(24, 48);
    Mouse(w.Image2, QEvent::MouseButtonPress, {10, 10});
    Mouse(w.Image2, QEvent::MouseMove, {15, 30});
    EXPECT_EQ(w.Image2->pos(), QPoint(29, 68));
    EXPECT_EQ(w.Image2->cursor().shape(), Qt::SizeAllCursor);
    Mouse(w.Image2, QEvent::MouseButtonRelease, {10, 10});

    // Form1's picture stays where it is.
    StepWindow& form1 = StepWindow::Get(Kind::Form1);
    form1.Image2->move(24, 48);
    Mouse(form1.Image2, QEvent::MouseButtonPress, {10, 10});
    Mouse(form1.Image2, QEvent::MouseMove, {15, 30});
    Mouse(form1.Image2, QEvent::MouseButtonRelease, {15, 30});
    EXPECT_EQ(form1.Image2->pos(), QPoint(24, 48));
}

TEST_F(StepWindowTest, QualityBoxTakesOnlyDigitsAndBackspace) {
    StepWindow& w = StepWindow::Get(Kind::Form1);
    w.txtQuality->clear();
    alttest::Type(w.txtQuality, "2a5x0!");
    EXPECT_EQ(w.txtQuality->text(), "250");
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    QCoreApplication::sendEvent(w.txtQuality, &backspace);
    EXPECT_EQ(w.txtQuality->text(), "25");
}

TEST_F(StepWindowTest, SkipLeavesTheCancelFlagAndEachCancelSetsIt) {
    StepWindow& w = StepWindow::Get(Kind::Form1);
    int adds = 0;
    w.AddStep = [&adds](StepWindow&) { ++adds; };
    w.show();
    gStepCancel = false;
    for (QWidget* skip : std::initializer_list<QWidget*>{w.Command2, w.Image1, w.Label10}) {
        w.show();
        skip == w.Command2 ? w.Command2->click() : alttest::Click(skip);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(gStepCancel);
    }
    EXPECT_EQ(adds, 0);
    for (QWidget* cancel :
         std::initializer_list<QWidget*>{w.Command3, w.imgApply, w.lblApply, w.imgClose()}) {
        gStepCancel = false;
        w.show();
        cancel == w.Command3 ? w.Command3->click() : alttest::Click(cancel);
        EXPECT_TRUE(gStepCancel) << cancel->objectName().toStdString();
        EXPECT_FALSE(w.isVisible());
    }
    // Form1 is never unloaded; Add runs the run's step and hides.
    EXPECT_EQ(StepWindow::IfLoaded(Kind::Form1), &w);
    w.show();
    alttest::Click(w.Label11);
    EXPECT_EQ(adds, 1);
    EXPECT_FALSE(w.isVisible());
    w.AddStep = nullptr;
    gStepCancel = false;
}

TEST_F(StepWindowTest, CopysCloseImageUnloadsItAndTheRunGoesOn) {
    for (Kind kind : {Kind::MultiEmail, Kind::SlideViewer}) {
        gStepCancel = false;
        QPointer<StepWindow> w = &StepWindow::Get(kind);
        w->show();
        alttest::Click(w->imgClose());
        EXPECT_FALSE(gStepCancel);
        EXPECT_EQ(StepWindow::IfLoaded(kind), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // The next use loads a fresh window with its load step.
        EXPECT_EQ(StepWindow::Get(kind).Tag2(), "306x184");
    }
    // The e-mail copy's Add label does nothing.
    StepWindow& mail = StepWindow::Get(Kind::MultiEmail);
    int adds = 0;
    mail.AddStep = [&adds](StepWindow&) { ++adds; };
    alttest::Click(mail.Label11);
    EXPECT_EQ(adds, 0);
    alttest::Click(mail.Image4);
    EXPECT_EQ(adds, 1);
    mail.AddStep = nullptr;
}

TEST_F(StepWindowTest, SlideShowPageOpensFromEachWindowsFolder) {
    gTargetFolder = "/target/";
    gOutputFolder = "/out put #1/";
    StepWindow::Get(Kind::Form1).OpenSlideShowPage();
    StepWindow::Get(Kind::SlideViewer).OpenSlideShowPage();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile(), "/target/slideshow.htm");
    EXPECT_EQ(opened[1].toLocalFile(), "/out put #1/slideshow.htm");
    // No work file is left behind.
    EXPECT_FALSE(std::filesystem::exists(data.file("temphtm.HTM")));
}

TEST_F(StepWindowTest, JpegRoutinesRoundTripTheWindowsPicture) {
    StepWindow& w = StepWindow::Get(Kind::Form1);
    w.Dib().CreateFromPicture(slidetest::Plain(32, 16, 40, 90, 200));
    ASSERT_TRUE(w.JpegBufferRoundTrip());
    EXPECT_EQ(w.Dib().Width(), 32);
    EXPECT_EQ(w.Dib().Height(), 16);
    EXPECT_NEAR(w.Dib().DIBSectionBitsPtr()[2], 200, 4);

    // An empty box falls back on the wizard's quality and shows it.
    w.FallbackQuality = [] { return 65; };
    w.txtQuality->clear();
    EXPECT_EQ(w.QualityFromBox(), 65);
    EXPECT_EQ(w.txtQuality->text(), "65");
    w.FallbackQuality = nullptr;
    w.txtQuality->setText("90");

    // A missing test file is reported with its name.
    EXPECT_FALSE(w.LoadJpegBytes());
    ASSERT_FALSE(slidetest::Messages().empty());
    EXPECT_EQ(slidetest::Messages().back().toStdString(),
              "Failed to load from the file '" + data.file("test.jpg"));
    // So is a named pipe in its place, at once.
    ASSERT_TRUE(testsupport::MakePipe(data.file("test.jpg")));
    const size_t told = slidetest::Messages().size();
    {
        testsupport::PipeWatchdog watchdog(data.file("test.jpg"));
        EXPECT_FALSE(w.LoadJpegBytes());
        EXPECT_TRUE(watchdog.Done()) << "the load waited for a writer";
    }
    ASSERT_EQ(slidetest::Messages().size(), told + 1);
    EXPECT_EQ(slidetest::Messages().back().toStdString(),
              "Failed to load from the file '" + data.file("test.jpg"));

    // The picture is fitted into the frame box keeping its aspect ratio, centred.
    w.Image2->SetPicture(slidetest::Plain(400, 100, 1, 2, 3));
    w.FitPicture();
    EXPECT_EQ(w.Image2->size(), QSize(201, 50));
    EXPECT_EQ(w.Image2->pos(), QPoint(w.Picture1->x(), w.Picture1->y() + 67));
}

// The bytes this process has read so far, as the system counts them (/proc/self/io, rchar).
uint64_t BytesRead() {
    std::FILE* io = std::fopen("/proc/self/io", "re");
    unsigned long long rchar = 0;
    const bool known = io && std::fscanf(io, "rchar: %llu", &rchar) == 1;
    if (io) std::fclose(io);
    EXPECT_TRUE(known) << "no /proc/self/io";
    return rchar;
}

// The trial picture is read whole up to what a trial JPEG may hold, past the bound of a read that
// names none; one longer than that is told as one that cannot be read without its bytes being
// read (a photo followed by a 2 GiB sparse tail costs no 2 GB), and so is a file of the system's
// that reads on without end, in a child whose memory is capped so that a read that does not stop
// fails the test at the cap.
TEST_F(StepWindowTest, TheTrialPictureIsReadWholeUpToWhatATrialPictureHolds) {
    StepWindow& w = StepWindow::Get(Kind::Form1);
    const std::string trial = data.file("test.jpg");
    w.Dib().CreateFromPicture(slidetest::Plain(32, 16, 40, 90, 200));
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(w.Dib(), trial, 90));
    w.Dib().ClearUp();
    // Bytes after the picture's end are no part of it.
    std::filesystem::resize_file(trial, fileaccess::kMaxWholeFileBytes + 1);
    ASSERT_TRUE(w.LoadJpegBytes());
    EXPECT_EQ(w.Dib().Width(), 32);
    EXPECT_NEAR(w.Dib().DIBSectionBitsPtr()[2], 200, 4);

    const std::string refusal = "Failed to load from the file '" + trial;
    std::filesystem::resize_file(trial, uint64_t(INT32_MAX));
    const uint64_t before = BytesRead();
    EXPECT_FALSE(w.LoadJpegBytes());
    EXPECT_LT(BytesRead() - before, uint64_t(1) << 20) << "the 2 GiB file was read";
    ASSERT_EQ(slidetest::Messages().size(), 1u);
    EXPECT_EQ(slidetest::Messages().back().toStdString(), refusal);

    std::filesystem::remove(trial);
    std::filesystem::create_symlink("/proc/self/pagemap", trial);
    EXPECT_TRUE(testsupport::WithinMemory(uint64_t(256) << 20, [&] {
        const bool loaded = w.LoadJpegBytes();
        const auto messages = slidetest::Messages();
        return !loaded && messages.size() == 2 && messages.back().toStdString() == refusal;
    }));
}

}  // namespace
