/*
 * Tests built on this fixture steer the runs through global folder paths and three replaceable
 * hooks: the registered host, the URL opener and the browser finder. Setup saves the paths, points
 * the data folder at a temporary copy and installs the hooks; teardown takes the hooks out before
 * it unloads windows and puts the paths back. The fake host answers from public fields that a test
 * fills beforehand, and opened addresses land in a list instead of reaching the desktop. The input
 * helpers deliver events synchronously, so a widget's handlers have run when a helper returns.
 */
#pragma once
// A data folder with the shipped slide-show files, a folder of three pictures as the strip, a
// main window stand-in answering the runs, and mouse and key presses sent to step windows.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "SlideShowFixture.h"
#include "batch/AltRuns.h"
#include "batch/SlideShowView.h"
#include "batch/StepWindow.h"
#include "platform/qt/Desktop.h"
#include "shell/OpenUrl.h"

namespace alttest {

// What the runs read of the main window, with a log of the calls.
class FakeHost : public altruns::AltRunHost {
public:
    bool onShow = true;
    std::string folder;
    std::vector<std::string> names;
    std::string chosenFolder;  // empty: the folder question is cancelled
    std::vector<slideshow::Slide> handOver;
    // Only PictureOnShow, ChooseOutputFolder and HandOverList add entries, in call order; the
    // other overrides leave no trace here.
    std::vector<std::string> calls;

    bool PictureOnShow() override {
        calls.push_back("PictureOnShow");
        return onShow;
    }
    void RefreshSizeFields() override {}
    std::string StripFolder() override { return folder; }
    std::vector<std::string> StripNames() override { return names; }
    // Logged even when cancelled, but gOutputFolder changes only on success.
    bool ChooseOutputFolder() override {
        calls.push_back("ChooseOutputFolder");
        if (chosenFolder.empty()) return false;
        gOutputFolder = chosenFolder;
        return true;
    }
    // Half the picture's size, as a frame half its size would fit it.
    QSize FitPicture(const Picture& picture, QSize) override {
        // Integer division rounds down: 50 x 20 gives 25 x 10, and a side of 1 would give 0. The
        // frame size passed in is ignored.
        return {picture.width / 2, picture.height / 2};
    }
    void StretchMainPicture() override {}
    int WizardQuality() override { return 90; }
    QSize WizardTargetSize() override { return {100, 100}; }
    std::vector<slideshow::Slide> HandOverList() override {
        calls.push_back("HandOverList");
        return handOver;
    }
    batch::BatchSettings SaveSettings() override {
        batch::BatchSettings s;
        s.width = 100;
        s.height = 100;
        return s;
    }
};

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    // Qt tells the button that caused an event from those held after it: a move has no cause but
    // counts as a drag with the left button down, and a release names the left button while none
    // is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w) {
    Mouse(w, QEvent::MouseButtonPress, {2, 2});
    Mouse(w, QEvent::MouseButtonRelease, {2, 2});
}

inline void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // Both cases of a letter give one key code ('c' and 'C' give Key_C) while the text keeps
        // the case; other characters serve as their own code, as '7' is Key_7.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

inline void UnloadStepWindows() {
    for (auto kind : {StepWindow::Kind::Form1, StepWindow::Kind::MultiEmail, StepWindow::Kind::SlideViewer})
        StepWindow::Unload(StepWindow::IfLoaded(kind));
    // Deletes requested with deleteLater otherwise wait for an event loop, so they are delivered
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AltRunTest : public slidetest::SlideShowTest {
protected:
    void SetUp() override {
        SlideShowTest::SetUp();
        UnloadStepWindows();
        // TearDown restores by index, so this order must match the one there.
        saved_ = {gDataFolder, gOutputFolder, gTargetFolder, gImageFolder, gCurrentFile};
        gDataFolder = data.folder();
        for (const char* name : {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js", "autorun.inf"})
            std::filesystem::copy_file(shipped + name, data.file(name));
        // The strip: three pictures of different sizes.
        host.folder = pictures.folder();
        host.names = {"a.png", "b c.png", "d.png"};
        const int sizes[3][2] = {{40, 30}, {24, 36}, {50, 20}};
        for (size_t i = 0; i < 3; ++i) {
            const Picture p =
                slidetest::Plain(sizes[i][0], sizes[i][1], static_cast<uint8_t>(60 * i), 120, 200);
            EXPECT_EQ(
                codec::SavePng(pictures.file(host.names[i]), PixelView{p.width, p.height, p.bits.data()}),
                GpStatus::Ok);
        }
        // The lambda captures this fixture, so TearDown must replace it before the fixture is
        // destroyed.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        weblaunch::SetBrowserFinderForTests([] { return true; });
        altruns::Register(&host);
    }
    void TearDown() override {
        altruns::Register(nullptr);
        desktop::SetOpenerForTests({});
        weblaunch::SetBrowserFinderForTests({});
        UnloadStepWindows();
        if (frmSlideShowView* v = frmSlideShowView::IfLoaded()) frmSlideShowView::Unload(v);
        // Needed again because the view is unloaded after the flush inside UnloadStepWindows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDataFolder = saved_[0];
        gOutputFolder = saved_[1];
        gTargetFolder = saved_[2];
        gImageFolder = saved_[3];
        gCurrentFile = saved_[4];
        SlideShowTest::TearDown();
    }
    // The modal windows the question service was asked to show, by object name.
    static std::vector<QString> Dialogs() {
        std::vector<QString> out;
        for (const auto& r : QuestionService::instance().history())
            if (r.kind != "MsgBox") out.push_back(r.kind);
        return out;
    }
    static Picture Read(const std::string& path) {
        Picture p;
        // A failed load marks the test as failed but does not stop it; the caller still gets the
        // picture object.
        EXPECT_EQ(codec::LoadPicture(path, p), GpStatus::Ok) << path;
        return p;
    }

    testsupport::TempDir data;
    testsupport::TempDir pictures;
    FakeHost host;
    std::vector<QUrl> opened;

private:
    std::vector<std::string> saved_;
};

}  // namespace alttest
