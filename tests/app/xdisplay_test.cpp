#include "app/XDisplay.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

bool ToolsMissing(std::string& missing) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            missing = tool;
            return true;
        }
    return false;
}

// Runs the X display driver in `mode` on `x` with fresh user folders; `out` gets what it printed.
void RunDriver(const testsupport::XDisplay& x, const char* mode, QString& out) {
    testsupport::TempDir home;
    const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
    fs::create_directories(config.parent_path());
    testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n");
    QProcessEnvironment env = x.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));

    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.start(LUMARIND_XDISPLAY_DRIVER, {mode});
    ASSERT_TRUE(driver.waitForStarted(10000)) << driver.errorString().toStdString();
    if (!driver.waitForFinished(270000)) {
        driver.kill();
        driver.waitForFinished(2000);
        FAIL() << "the driver did not end within 270 s\n" << driver.readAllStandardOutput().toStdString();
    }
    out = QString::fromUtf8(driver.readAllStandardOutput());
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(driver.exitCode(), 0) << err;
    out += QString::fromStdString(err);
}

// Each check's line of the driver's output says PASS.
void ExpectPassed(const QString& out, const QStringList& checks) {
    for (const QString& check : checks) {
        QString line;
        for (const QString& l : out.split('\n'))
            if (l.section(' ', 1).section(':', 0, 0) == check) line = l;
        EXPECT_TRUE(line.startsWith("PASS"))
            << check.toStdString() << ": " << (line.isEmpty() ? "not reported" : line.toStdString()) << "\n"
            << out.toStdString();
    }
}

// What the root window of `display` says of the window manager (_NET_SUPPORTING_WM_CHECK).
QString WindowManagerOn(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    QProcess xprop;
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    xprop.waitForFinished(30000);
    return QString::fromUtf8(xprop.readAllStandardOutput() + xprop.readAllStandardError()).trimmed();
}

}  // namespace

// Another X server that takes the display number a display is about to start on, at that very
// moment, as a test running beside this one does: the display starts on another number with its
// window manager, and leaves the other server alone.
TEST(XDisplay, StartsOnAnotherNumberWhenAnotherServerTakesItsNumber) {
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    struct Server {
        pid_t pid = -1;
        ~Server() {
            if (pid <= 0) return;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } other;
    QString taken;
    std::string why;
    testsupport::XDisplay x(1024, 768, [&](int number) {
        if (other.pid > 0) return;
        taken = QString(":%1").arg(number);
        other.pid = testsupport::XDisplay::StartServer(number, "640x480x24", why);
    });
    ASSERT_GT(other.pid, 0) << why;
    ASSERT_TRUE(x.ready()) << x.Why();
    const QString display = x.Environment().value("DISPLAY");
    EXPECT_NE(display, taken);
    EXPECT_TRUE(WindowManagerOn(display).contains("window id")) << WindowManagerOn(display).toStdString();
    EXPECT_EQ(::waitpid(other.pid, nullptr, WNOHANG), 0) << "the other server ended";
    EXPECT_FALSE(WindowManagerOn(taken).contains("window id")) << "openbox went onto the other server";
}

// The program's windows as a window manager places, stacks and moves them: the main window
// appears, Make It Fit opens in front of it, centred on it and inside the screen, a click on its
// background does not leave it following the pointer, the Save dialog opens, each question takes
// the keyboard with the focus on its default button and answers Esc, the paint editor is in front
// and active after the questions around its opening and its hand-back and after a message of its
// own, Alt+F4 on the main window asks the editor's save question over it while it holds unsaved
// drawing and Cancel keeps both windows, after File > Exit and Yes at that question the Save As
// dialog opens over the editor, owned by it, with the editor in front of the main window, and the
// name of a folder typed there with Return enters the folder and saves nothing, the
// sidebar keeps its place in the maximised window, and the program ends cleanly.
TEST(XDisplay, WindowsOpenInFrontAndStayPut) {
    std::string missing;
    if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
    testsupport::XDisplay x;
    ASSERT_TRUE(x.ready()) << x.Why();
    QString out;
    ASSERT_NO_FATAL_FAILURE(RunDriver(x, "smoke", out));

    QStringList checks = {
        "main window appears",
        "Make It Fit in front of the main window",
        "Make It Fit centred on the main window",
        "Make It Fit inside the screen",
        "Make It Fit stays put after a click",
        "the Save dialog opens",
        "Esc on a double-click's question keeps the picture and opens nothing",
        "a double-click on a thumbnail asks once and opens the editor on its picture",
        "the editor opens in front after the main window's save question",
        "the editor stays in front after its own question at a second opening",
        "the editor stays in front after its hand-back questions",
        "the editor stays in front and active after its message",
        "the program's close asks the editor's save question over the editor",
        "Cancel at the editor's question keeps the program, the editor and its drawing",
        "Yes at the editor's question at the close opens the Save As dialog over the editor",
        "the editor stays in front of the main window under its Save As dialog",
        "a folder's name typed in the editor's Save As dialog and Return enter the folder",
        "Cancel at the Save As dialog keeps the program, the editor and its drawing",
        "the sidebar keeps its place when maximised",
        "the program closes cleanly"};
    for (const char* question :
         {"the close question", "the editor's question at the close", "the replace question",
          "the overwrite question", "the TIFF filter message", "the size warning", "Make It Fit"})
        checks << QString(question) + " opens with the focus on its default button"
               << QString(question) + " answers Esc";
    ExpectPassed(out, checks);
}

// The wizard on the smallest screen the program is made for (1024 x 768), where the program puts
// it: in each mode it opens centred on the main window and lies within the screen at every page;
// the file filter, the numbering note, the adding window, each page check's message and the
// question about numbered names stand over it. The loading window stands over the wizard at
// every gathering (the first, a second one, one in a wizard shown again, one for a subfolder) with
// its labels whole and its picture over none of them; the question that the disc image was
// written stands over the wizard; and a run's message naming 200 pictures that were not saved
// fits the screen, with every one of them in its details.
TEST(XDisplay, TheWizardsWindowsOpenOverItAndFitTheSmallestScreen) {
    std::string missing;
    if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
    if (QStandardPaths::findExecutable("xorriso").isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    testsupport::XDisplay x(1024, 768);
    ASSERT_TRUE(x.ready()) << x.Why();
    QString out;
    ASSERT_NO_FATAL_FAILURE(RunDriver(x, "wizard", out));
    QStringList checks = {"the disc image question centred on the wizard",
                          "the failure list fits the screen",
                          "the failure list's details name every failure",
                          "the file filter over the wizard",
                          "the numbering note over the wizard",
                          "the adding window over the wizard"};
    for (const char* mode : {"Resize", "Web", "CD", "Email"})
        checks << QString("the %1 wizard opens centred on the main window").arg(mode)
               << QString("the %1 wizard within the screen at every page").arg(mode);
    for (const char* asked :
         {"the message that the source folder does not exist",
          "the message that the target folder does not exist", "the message that the new name is missing",
          "the message that the new name cannot name a file",
          "the question whether to write into the source folder",
          "the message that the folder holds no pictures", "the question about numbered names",
          "the message that the picture list is empty", "the message that the width is not a number",
          "the message that the JPEG quality is out of range"})
        checks << QString(asked) + " centred on the wizard";
    for (const char* when : {"at the first gathering", "at a second gathering",
                             "in a wizard shown again after its e-mail", "for the next subfolder"})
        checks << QString("the loading window over the wizard ") + when
               << QString("the loading window's labels whole ") + when;
    ExpectPassed(out, checks);
}

// On the smallest screen (1024 x 768), where the program puts them: the Save as dialog that the
// question whether to save a changed picture opens, the one the Save button opens and the Open
// dialog each lie wholly within the screen over the main window, with their buttons and type list;
// the wizard is owned by the main window, stays above it after a click on it, and F9 brings it
// back in front and active.
TEST(XDisplay, FileDialogsFitTheSmallestScreenAndTheWizardStaysAboveItsOwner) {
    std::string missing;
    if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
    testsupport::XDisplay x(1024, 768);
    ASSERT_TRUE(x.ready()) << x.Why();
    QString out;
    ASSERT_NO_FATAL_FAILURE(RunDriver(x, "dialogs", out));
    ExpectPassed(
        out,
        {"the Save as dialog from the save-changes question within the screen over the main window",
         "the Save as dialog from the Save button within the screen over the main window",
         "the Open dialog within the screen over the main window", "the wizard is owned by the main window",
         "the wizard stays above the main window after a click on it",
         "F9 brings the wizard back in front and active"});
}

// The wizard's Finish with "Open the newly resized pictures" over a changed picture on the main
// window (a quick size other than "Original Size", then Quick Sharpen), with real clicks and a real
// Esc, where the program puts the windows: the main window's save question opens over the wizard,
// in front and active with the focus on its default button; Esc answers it and leaves the main
// window's picture (still changed), its file, the folder of its file list, its status bar and its
// quick size as they were, and the main window active again.
TEST(XDisplay, EscAtTheMainWindowsQuestionAfterTheWizardsFinishKeepsTheWindowAsItWas) {
    std::string missing;
    if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
    testsupport::XDisplay x;
    ASSERT_TRUE(x.ready()) << x.Why();
    QString out;
    ASSERT_NO_FATAL_FAILURE(RunDriver(x, "finish-question", out));
    const QString question = "the save question after the wizard's Finish";
    ExpectPassed(out, {question + " opens over the wizard, in front and active",
                       question + " opens with the focus on its default button", question + " answers Esc",
                       "Esc at " + question + " keeps the main window as it was",
                       "the main window is active again after Esc at " + question});
}
