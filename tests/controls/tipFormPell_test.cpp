// The tip-of-the-day window: its cut-out shape, random tips, the missing-file text, the
// start-up check box and its picture buttons.
#include "controls/tipFormPell.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSet>
#include <filesystem>

#include "ControlsTestUtil.h"
#include "controls/Transp.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/NodeFiles.h"
#include "support/TestSupport.h"

using namespace controlstest;
namespace fs = std::filesystem;

namespace {

// Every test gets its own data folder and its own settings folder through XDG_CONFIG_HOME, so tips
// files and saved options don't leak between tests. config is declared before configHome because
// its path feeds that initialiser.
class TipWindow : public ::testing::Test {
protected:
    testsupport::TempDir data;
    testsupport::TempDir config;
    testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().string()};
    // Taken while the fixture is constructed, before SetUp redirects the global, so TearDown can
    // put the earlier value back.
    std::string savedData = gDataFolder;

    void SetUp() override { gDataFolder = data.folder(); }
    // Closes a window that a test left loaded, then runs the pending deletions by hand because no
    // event loop is running here. This happens before the folder is restored, so the window goes
    // while its data folder is still the test's own.
    void TearDown() override {
        if (tipFormPell* t = tipFormPell::IfLoaded()) tipFormPell::Unload(t);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDataFolder = savedData;
    }
    void WriteTips(const std::string& text) { testsupport::writeFile(data.path() / "TIPOFDAY.TXT", text); }
    // The default "-" differs from both stored values, "0" and "1", so an absent entry can't pass
    // for either.
    std::string Stored() {
        return settings::GetSetting(settings::kAppName, "Options", "Show Tips at Startup", "-");
    }
    void Click(QWidget* w) {
        press(w, QPoint(5, 5));
        release(w, QPoint(5, 5));
    }
};

TEST_F(TipWindow, WhiteSurroundIsCutAwayAndThePanelKept) {
    WriteTips("one\n");
    tipFormPell* tip = tipFormPell::Get();
    const QRegion shape = tip->mask();
    // A region without points contains nothing, so the checks on outside points would pass with no
    // mask at all.
    ASSERT_FALSE(shape.isEmpty());
    // On row 143 the edge of the shape must fall between x 3, which is cut away, and x 20, which
    // is kept.
    for (QPoint outside : {QPoint(0, 0), QPoint(399, 285), QPoint(3, 143), QPoint(12, 12)})
        EXPECT_FALSE(shape.contains(outside)) << outside.x() << "," << outside.y();
    for (QPoint inside : {QPoint(200, 143), QPoint(20, 143), QPoint(200, 20), QPoint(60, 230)})
        EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
}

TEST_F(TipWindow, MaskFollowsAnyColourOfAPlainWindow) {
    QWidget w;
    w.resize(20, 10);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    w.setPalette(p);
    w.setAutoFillBackground(true);
    Transp::MakeWindowRegion(&w, 0xFF0000);  // blue as 0x00BBGGRR
    // Each pixel of the window has the cut colour, so nothing is left in the region.
    EXPECT_TRUE(w.mask().isEmpty());
    Transp::MakeWindowRegion(&w, 0x0000FF);  // red: nothing to cut
    // The second call replaces the mask of the first: with no red pixel to remove, the full 20 x
    // 10 rectangle remains.
    EXPECT_EQ(w.mask(), QRegion(0, 0, 20, 10));
}

TEST_F(TipWindow, TipsComeAtRandomFromTheFileWithASeededGenerator) {
    // The second line ends in CR LF; a CR left in the text would make it miss the set below.
    WriteTips("first tip\nsecond tip\r\nthird tip\n");
    const QSet<QString> lines{"first tip", "second tip", "third tip"};
    auto sequence = [&](unsigned seed) {
        tipFormPell* tip = tipFormPell::Get();
        // Seeded after Get(), because a newly loaded window already shows a tip. LoadTips and the
        // 30 clicks then start from the same generator state in both runs and give 31 texts.
        tipFormPell::Generator().seed(seed);
        tip->LoadTips(QString::fromStdString(gDataFolder) + "TIPOFDAY.TXT");
        QStringList shown{tip->lbltiptext->text()};
        for (int i = 0; i < 30; ++i) {
            Click(tip->Image2);
            shown << tip->lbltiptext->text();
        }
        return shown;
    };
    const QStringList first = sequence(11);
    // The file has been read more than once by now, so a size of 3 also shows that loading
    // replaces the list and doesn't append to it.
    EXPECT_EQ(tipFormPell::Get()->TipLines.size(), 3);
    for (const QString& s : first) EXPECT_TRUE(lines.contains(s)) << s.toStdString();
    // The fixed seed makes this repeatable: whether all three tips turn up in 31 draws isn't left
    // to chance on each run.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()), lines);
    EXPECT_EQ(sequence(11), first);

    tipFormPell* tip = tipFormPell::Get();
    // TipIndex counts from 1. Going back from 2 gives 1, going back from 1 stays there, and 9,
    // beyond the three tips, also lands on the first.
    for (int index : {1, 2, 9}) {
        SCOPED_TRACE(index);
        tip->TipIndex = index;
        tip->doprevioustip();
        EXPECT_EQ(tip->TipIndex, 1);
        EXPECT_EQ(tip->lbltiptext->text(), "first tip");
    }
}

TEST_F(TipWindow, MissingFileNamesTheDataFolder) {
    // No tips file was written, so loading the window puts the explanation in the label.
    tipFormPell* tip = tipFormPell::Get();
    const QString text = tip->lbltiptext->text();
    EXPECT_TRUE(
        text.startsWith("That the TIPOFDAY.TXT file was not found? \n\nCreate a text file named "
                        "TIPOFDAY.TXT using a text editor"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(gDataFolder)));
    EXPECT_FALSE(tip->LoadTips(""));
    // A named pipe in the tips file's place is no file of tips, and is never waited on.
    const std::string pipe = (data.path() / "TIPOFDAY.TXT").string();
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    // Opening a pipe to read normally blocks until a writer appears, so the watchdog has to be in
    // place before LoadTips is called.
    testsupport::PipeWatchdog watchdog(pipe);
    EXPECT_FALSE(tip->LoadTips(QString::fromStdString(pipe)));
    EXPECT_TRUE(watchdog.Done()) << "the read waited for a writer";
}

// A tips file past its bound, or one of the system's that reads on without end, cannot be read:
// the window says so as it does for a missing file.
TEST_F(TipWindow, ATipsFileThatCannotBeReadNamesTheDataFolder) {
    const std::string file = (data.path() / "TIPOFDAY.TXT").string();
    for (const bool system : {false, true}) {
        SCOPED_TRACE(system ? "a link to /proc/self/pagemap" : "a file past the bound");
        // The second pass needs the name free, since create_symlink fails on an existing path. On
        // the first pass there is nothing to remove, which is no error.
        fs::remove(file);
        if (system) {
            fs::create_symlink("/proc/self/pagemap", file);
        } else {
            WriteTips("first tip\n");
            // Growing the file keeps its valid first line, so a reader that stopped at the bound
            // would show "first tip" and not the message.
            fs::resize_file(file, tipFormPell::kMaxTipFileBytes + 1);
        }
        tipFormPell* tip = tipFormPell::Get();
        EXPECT_TRUE(tip->lbltiptext->text().startsWith("That the TIPOFDAY.TXT file was not found?"))
            << tip->lbltiptext->text().toStdString();
        EXPECT_FALSE(tip->LoadTips(QString::fromStdString(file)));
        // The window must really be gone before the next pass, or Get() would return this one with
        // its text already set.
        tipFormPell::Unload(tip);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TipWindow, CheckBoxShowsAndStoresTheSettingAndTheWindowStays) {
    WriteTips("only tip\n");
    // Stored before Get(), because the check box takes its state while the window loads.
    settings::SaveSetting(settings::kAppName, "Options", "Show Tips at Startup", "1");
    tipFormPell* tip = tipFormPell::Get();
    tip->show();
    // Had showing the window scheduled its deletion, this would carry it out and the next check
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tipFormPell::IfLoaded(), tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->lbltiptext->text(), "only tip");
    EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());
    EXPECT_EQ(Stored(), "1");  // loading writes nothing

    tip->chkLoadTipsAtStartup->click();
    EXPECT_EQ(Stored(), "0");
    tip->chkLoadTipsAtStartup->click();
    EXPECT_EQ(Stored(), "1");

    // A fresh window is needed to see the changed setting, as the loaded one has already read it.
    tipFormPell::Unload(tip);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settings::SaveSetting(settings::kAppName, "Options", "Show Tips at Startup", "0");
    EXPECT_FALSE(tipFormPell::Get()->chkLoadTipsAtStartup->isChecked());
}

TEST_F(TipWindow, PictureButtonsHoverAndCloseAndLabelsMoveTheWindow) {
    WriteTips("a\nb\n");
    tipFormPell* tip = tipFormPell::Get();
    tip->show();
    // Both pictures are taken before any pointer move and serve as the idle state to compare with.
    const QImage next = tip->Image2->pixmap().toImage();
    const QImage close = tip->Image1->pixmap().toImage();
    ASSERT_FALSE(next.isNull());

    move(tip->Image2, QPoint(5, 5), Qt::NoButton);
    EXPECT_NE(tip->Image2->pixmap().toImage(), next);
    EXPECT_EQ(tip->Image1->pixmap().toImage(), close);
    move(tip->Image1, QPoint(5, 5), Qt::NoButton);
    EXPECT_NE(tip->Image1->pixmap().toImage(), close);
    // A move over the window itself, away from both buttons, brings back the idle pictures.
    move(tip, QPoint(200, 20), Qt::NoButton);
    EXPECT_EQ(tip->Image2->pixmap().toImage(), next);
    EXPECT_EQ(tip->Image1->pixmap().toImage(), close);

    for (QLabel* label : {tip->Label1, tip->Label3}) {
        press(label, QPoint(3, 3));
        // Pressing a label hands the mouse to the window, which is why the release is sent to the
        // window and not to the label.
        EXPECT_EQ(QWidget::mouseGrabber(), tip) << label->objectName().toStdString();
        release(tip, QPoint(3, 3));
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    Click(tip->Image1);
    // Closing deletes the window later, so the pending deletion is run before asking whether it is
    // still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tipFormPell::IfLoaded(), nullptr);
}

}  // namespace
