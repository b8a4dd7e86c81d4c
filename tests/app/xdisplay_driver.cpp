// Drives the program's real windows on a real X display (the xcb platform under a window
// manager), as a user sees them.
//   lumarind_screenshots shots <folder>  saves one PNG of the screen per window and size
//   lumarind_screenshots smoke           checks stacking, placement, moves and the keyboard
//                                        focus and Esc of the questions; prints one line per
//                                        check: PASS or FAIL
//   lumarind_screenshots wizard          checks the wizard's own windows in the same way: where
//                                        the wizard, its windows and its questions open, and
//                                        that they fit the screen
//   lumarind_screenshots dialogs         checks where the file dialogs open on every road, and
//                                        that the wizard stays above the main window and comes
//                                        back active
//   lumarind_screenshots finish-question
//                                        checks Esc at the main window's save question that the
//                                        wizard's Finish asks: where it opens, and that the main
//                                        window stays as it was and active
//   lumarind_screenshots wizard-shots <folder>
//                                        saves the wizard's pages in its four modes, a page
//                                        check's message and the Save as dialog that the
//                                        save-changes question opens, where the program puts
//                                        them, for a small screen
// All expect fresh user folders (HOME, XDG_*) and write their own test picture there.
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "GradientPicture.h"
#include "batch/BatchEngine.h"
#include "batch/BatchProgressBar.h"
#include "batch/FrmMultiAdd.h"
#include "batch/FrmMultiEditWizAdd.h"
#include "batch/FrmNumberingNote.h"
#include "batch/frmMultiEditWiz.h"
#include "batch/frmWarningNewName.h"
#include "browsers/frmFileFilter.h"
#include "controls/CandyButton.h"
#include "controls/DibImage.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/frmCrop.h"
#include "editor/frmPaint.h"
#include "editor/frmZoom.h"
#include "effects/frmColorBal.h"
#include "effects/frmWarp.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmCustomAdd.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmWarningSizeChng.h"
#include "output/PictureBox.h"
#include "output/frmICO.h"
#include "output/frmMakeItFit.h"
#include "output/frmWarning.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/ProgramEnd.h"
#include "platform/qt/QuestionService.h"
#include "platform/qt/QueuedCall.h"
#include "shell/FileDialogQuestions.h"
#include "shell/basThumbsMain.h"
#include "shell/frmAbout.h"
#include "shell/frmMsgboxX.h"

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits (bounded) until the window manager has mapped the widget's window, then lets it paint.
bool WaitMapped(QWidget* w, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) {
            Wait(400);
            return true;
        }
        Wait(50);
    }
    return false;
}

// A 640 x 480 gradient PNG in the user's home folder.
QString WriteTestPicture() {
    const QString path = QDir::home().filePath("test-picture.png");
    testsupport::WriteGradientPicture(path, 640, 480);
    // A second picture, so that the thumbnail strip offers another one.
    testsupport::WriteGradientPicture(QDir::home().filePath("test-picture-2.png"), 640, 480);
    return path;
}

// A made-up landscape that looks like a photograph: a sky going from blue to the warm light
// over the horizon, with clouds and a low sun, two ranges of hills fading into the haze, a lake
// that mirrors them with ripples, a grassy shore, and a camera's grain. `variant` moves the sun
// and reshapes the hills, so that a folder of them fills the strip with pictures that differ.
void WritePhotoLikePicture(const QString& path, int w, int h, int variant) {
    // Smooth noise: a lattice of random values, blended with a smooth step, summed over octaves.
    const auto lattice = [variant](int x, int y) {
        uint32_t v = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(variant) * 2246822519u;
        v = (v ^ (v >> 13)) * 1274126177u;
        return double((v ^ (v >> 16)) & 0xFFFF) / 65535.0;
    };
    const auto smooth = [&](double x, double y) {
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
        const double bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
        return top + (bottom - top) * sy;
    };
    const auto fbm = [&](double x, double y, int octaves) {
        double sum = 0, amplitude = 0.5, scale = 1;
        for (int i = 0; i < octaves; ++i, amplitude *= 0.5, scale *= 2)
            sum += amplitude * smooth(x * scale, y * scale);
        return sum;
    };
    const auto mix = [](double a, double b, double t) { return a + (b - a) * std::clamp(t, 0.0, 1.0); };
    struct Rgb {
        double r, g, b;
    };
    const auto blend = [&](Rgb a, Rgb b, double t) {
        return Rgb{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
    };
    const double horizon = 0.58 * h;
    const double sunX = (0.55 + 0.12 * (variant % 3)) * w, sunY = horizon - (0.2 + 0.04 * (variant % 2)) * h;
    // The sky at a height above the horizon, with its clouds and the sun's glow.
    const auto sky = [&](double x, double y) {
        const double t = std::clamp(y / horizon, 0.0, 1.0);
        Rgb c = blend(Rgb{38, 74, 150}, Rgb{120, 150, 200}, t * 1.3);
        c = blend(c, Rgb{250, 178, 110}, std::pow(t, 3.0));
        const double d = std::hypot(x - sunX, (y - sunY) * 1.2) / w;
        const double glow = std::exp(-d * 9) * 0.75 + std::exp(-d * 40) * 0.5;
        c = blend(c, Rgb{255, 226, 170}, glow);
        const double cloud = fbm(x / w * 5, y / h * 14, 5);
        const double cover = std::clamp((cloud - 0.52) * 3.2, 0.0, 0.85) * (1 - t * 0.6);
        c = blend(c, blend(Rgb{245, 230, 222}, Rgb{150, 130, 150}, cloud - 0.4), cover);
        if (std::hypot(x - sunX, y - sunY) < 0.018 * w) c = Rgb{255, 248, 225};
        return c;
    };
    // The two ranges of hills, as the height of their ridge at a column: the far one rugged and
    // hazy, the near one rounder and wooded, its trees standing on its ridge.
    const auto ridged = [&](double x, double seed) {
        double sum = 0, amplitude = 0.5, scale = 1;
        for (int i = 0; i < 6; ++i, amplitude *= 0.5, scale *= 2) {
            const double n = 1 - std::abs(2 * smooth(x * scale + seed, seed) - 1);
            sum += amplitude * n * n;
        }
        return sum;
    };
    const auto farRidge = [&](double x) {
        return horizon - (0.05 + 0.2 * ridged(x / w * 2.5, 7 + variant)) * h;
    };
    const auto trees = [&](double x) {
        const double spacing = 0.011 * w;
        const double cell = std::floor(x / spacing), at = x / spacing - cell;
        const double tall = 0.4 + 0.6 * lattice(int(cell), 977);
        return tall * (1 - std::abs(2 * at - 1)) * 0.035 * h;
    };
    const auto nearRidge = [&](double x) {
        return horizon - (0.015 + 0.07 * fbm(x / w * 1.8 + 19, 3.5 + variant, 5)) * h - trees(x);
    };
    const auto land = [&](double x, double y) {
        if (y > nearRidge(x)) {
            const double shade = fbm(x / w * 40 + 3, y / h * 40, 4);
            const double lit = std::clamp((nearRidge(x) + 0.04 * h - y) / (0.04 * h), 0.0, 1.0);
            return blend(blend(Rgb{22, 38, 30}, Rgb{52, 72, 50}, shade * 1.6 - 0.3), Rgb{120, 96, 60},
                         lit * 0.35);
        }
        if (y > farRidge(x)) {
            const double shade = fbm(x / w * 14, y / h * 14, 5);
            const double haze = std::clamp((y - farRidge(x)) / (horizon - farRidge(x) + 1), 0.0, 1.0);
            return blend(Rgb{78 + 40 * shade, 84 + 30 * shade, 120 + 20 * shade}, Rgb{170, 150, 160},
                         haze * 0.6);
        }
        return sky(x, y);
    };
    const double shore = 0.8 * h;
    std::vector<uint8_t> bits(size_t(w) * size_t(h) * 4);
    uint32_t grain = 2463534242u + uint32_t(variant);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c;
            const double shoreLine = shore + 0.03 * h * (fbm(x / double(w) * 4 + 11, 1.5, 4) - 0.5);
            if (y < horizon) {
                c = land(x, y);
            } else if (y < shoreLine) {
                // The lake mirrors the land above its horizon, broken by ripples that grow nearer.
                const double depth = (y - horizon) / (shore - horizon);
                const double ripple =
                    (fbm(x / double(w) * 3, y / double(h) * 90, 4) - 0.5) * (4 + 30 * depth);
                const double mirrored = std::max(0.0, 2 * horizon - y + ripple * 0.3);
                c = land(std::clamp(x + ripple, 0.0, w - 1.0), mirrored);
                c = blend(c, Rgb{30, 52, 70}, 0.25 + 0.35 * depth);
                // The sun's path on the water: glints that spread as the water comes nearer.
                const double across = std::abs(x - sunX) / (w * (0.015 + 0.06 * depth));
                const double glint = fbm(x / double(w) * 40, y / double(h) * 200, 3);
                if (across < 1)
                    c = blend(c, Rgb{255, 220, 160}, (1 - across) * std::clamp((glint - 0.45) * 4, 0.0, 1.0));
            } else {
                // The shore: grass in the evening light, darker towards the bottom.
                const double near = (y - shoreLine) / (h - shoreLine);
                const double blades = fbm(x / double(w) * 160, y / double(h) * 30, 3);
                const double patches = fbm(x / double(w) * 6 + 5, y / double(h) * 4, 4);
                c = blend(Rgb{120, 128, 60}, Rgb{58, 84, 34}, patches * 1.5 - 0.3);
                c = blend(c, Rgb{28, 40, 20}, near * 0.7 + (blades - 0.5) * 0.8);
            }
            // The lens darkens the corners a little; the sensor adds grain.
            const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
            const double vignette = 1 - 0.35 * (dx * dx + dy * dy) * 2;
            grain ^= grain << 13, grain ^= grain >> 17, grain ^= grain << 5;
            const double noise = (double(grain & 0xFF) / 255.0 - 0.5) * 9;
            uint8_t* px = bits.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            px[0] = uint8_t(std::clamp(c.b * vignette + noise, 0.0, 255.0));
            px[1] = uint8_t(std::clamp(c.g * vignette + noise, 0.0, 255.0));
            px[2] = uint8_t(std::clamp(c.r * vignette + noise, 0.0, 255.0));
            px[3] = 0;
        }
    }
    codec::SaveJpeg(path.toStdString(), PixelView{w, h, bits.data()}, 90);
}

void Grab(const QString& folder, const QString& name) {
    Wait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString file = QDir(folder).filePath(name + ".png");
    const bool ok = screen && screen->grabWindow(0).save(file);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    std::fflush(stdout);
}

// The screen where `w` stands, its window manager's frame included, saved alone.
void GrabWindow(QWidget* w, const QString& folder, const QString& name) {
    Wait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = w->frameGeometry();
    const QString file = QDir(folder).filePath(name + ".png");
    const bool ok =
        screen && screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    std::fflush(stdout);
}

// The windows measured since the last check's verdict that the window manager had not placed by
// then (Settle notes them): the next verdict fails and names them.
QStringList gNotPlaced;

void Report(const char* verdict, const char* check, const QString& detail = QString()) {
    QString said = detail;
    if (!gNotPlaced.isEmpty()) {
        verdict = "FAIL";
        said += (said.isEmpty() ? "" : "; ") +
                QString("measured where the window manager had not placed it: ") + gNotPlaced.join("; ");
        gNotPlaced.clear();
    }
    std::printf("%s %s%s%s\n", verdict, check, said.isEmpty() ? "" : ": ", qPrintable(said));
    std::fflush(stdout);
}

// Runs an X tool to completion (bounded).
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

void ShowAndGrab(QWidget* w, const QString& folder, const QString& name) {
    w->show();
    w->raise();
    w->activateWindow();
    if (!WaitMapped(w)) std::printf("not mapped: %s\n", qPrintable(name));
    Grab(folder, name);
    w->hide();
    Wait(200);
}

// The batch wizard's folders, pictures and size pages over three copies of the test picture,
// and the small windows around them.
void WizardShots(const QString& folder) {
    const QDir home = QDir::home();
    home.mkpath("wizard-in");
    home.mkpath("wizard-out");
    for (const char* name : {"beach.png", "cliff.png", "harbour.png"})
        QFile::copy(home.filePath("test-picture.png"), home.filePath(QString("wizard-in/") + name));
    mdlGeneral::OpenMultiEditWizard("Resize");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return;
    WaitMapped(wizard);
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(home.filePath("wizard-in") + "/");
    wizard->txtTgtFolder->setText(home.filePath("wizard-out") + "/");
    Grab(folder, "wizard-folders");
    wizard->cmdNext_Click();
    Wait(1000);
    if (wizard->lvDragDrop->topLevelItemCount() > 0) {
        wizard->lvDragDrop->setCurrentItem(wizard->lvDragDrop->topLevelItem(0));
        wizard->lvDragDrop_ItemClick(wizard->lvDragDrop->topLevelItem(0));
    }
    Grab(folder, "wizard-pictures");
    // A row whose file went after it was listed, clicked with the wizard at its smallest: no
    // picture, and the message beside the zoom buttons.
    if (wizard->lvDragDrop->topLevelItemCount() > 1) {
        const QSize size = wizard->size();
        wizard->resize(wizard->minimumSizeHint().expandedTo(wizard->minimumSize()));
        QFile::remove(home.filePath("wizard-in/cliff.png"));
        wizard->lvDragDrop->setCurrentItem(wizard->lvDragDrop->topLevelItem(1));
        wizard->lvDragDrop_ItemClick(wizard->lvDragDrop->topLevelItem(1));
        Wait(300);
        Grab(folder, "wizard-pictures-unreadable-smallest");
        QFile::copy(home.filePath("test-picture.png"), home.filePath("wizard-in/cliff.png"));
        wizard->resize(size);
        wizard->lvDragDrop->setCurrentItem(wizard->lvDragDrop->topLevelItem(0));
        wizard->lvDragDrop_ItemClick(wizard->lvDragDrop->topLevelItem(0));
        Wait(300);
    }
    wizard->cmdNext_Click();
    Wait(300);
    Grab(folder, "wizard-size");
    wizard->cmdBack_Click();
    Wait(300);
    QFile::copy(home.filePath("test-picture.png"), home.filePath("wizard-in/lighthouse.png"));
    wizard->cmdAdd_Click();
    if (FrmMultiEditWizAdd* adding = FrmMultiEditWizAdd::Instance()) {
        WaitMapped(adding);
        Grab(folder, "wizard-adding");
        FrmMultiEditWizAdd::Unload();
    }
    frmWarningNewName question(wizard);
    ShowAndGrab(&question, folder, "wizard-newname");
    ShowAndGrab(&FrmNumberingNote::ShowNote(), folder, "wizard-numbering");
    ShowAndGrab(&frmFileFilter::Get(), folder, "wizard-filefilter");
    frmMultiEditWiz::Unload();
    Wait(300);
}

// The loading window over the wizard while the folder page's Next loads pictures, and the
// run page's progress bars with their percentages while a run goes on. The wizard is placed
// away from the screen's corner, so that a window placed at the corner shows as such.
void WizardLoadingAndRunShots(const QString& folder) {
    const QDir home = QDir::home();
    home.mkpath("wizard-run-in");
    home.mkpath("wizard-run-out");
    // Each picture of its own shape, from tall to wide, so the run page's canvas shows it change.
    for (int i = 0; i < 12; ++i)
        testsupport::WriteGradientPicture(home.filePath(QString("wizard-run-in/photo%1.png").arg(i)),
                                          320 + 40 * i, 600 - 30 * i);
    mdlGeneral::OpenMultiEditWizard("Resize");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return;
    WaitMapped(wizard);
    wizard->move(300, 200);
    for (int i = 0; i < 40 && wizard->frameGeometry().topLeft() != QPoint(300, 200); ++i) Wait(50);
    Wait(300);
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(home.filePath("wizard-run-in") + "/");
    wizard->txtTgtFolder->setText(home.filePath("wizard-run-out") + "/");
    FrmMultiAdd& loading = FrmMultiAdd::Load(*wizard);
    bool loadingShot = false;
    QObject::connect(loading.lblFileName, &VbLabel::Change, &loading, [&] {
        if (loadingShot) return;
        loadingShot = true;
        WaitMapped(&loading);
        Grab(folder, "wizard-loading");
    });
    wizard->cmdNext_Click();
    if (!loadingShot) std::printf("no loading window\n");
    Wait(300);
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    Wait(300);
    // Once the run has reached the fifth picture, the screen is saved once.
    QTimer look;
    bool runShot = false;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (runShot || wizard->PicProgress2->percent() < 30) return;
        runShot = true;
        look.stop();
        Grab(folder, "wizard-running");
    });
    look.start(20);
    wizard->cmdNext_Click();
    look.stop();
    if (!runShot) std::printf("no run page\n");
    Wait(300);
    frmMultiEditWiz::Unload();
    Wait(300);
}

// Runs `action`, which shows a message box, saves the screen once the box is on it, and closes
// the box with its first button.
void GrabMessage(const QString& folder, const QString& name, const std::function<void()>& action) {
    QTimer look;
    bool grabbed = false;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (grabbed || !box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        grabbed = true;
        look.stop();
        Wait(400);
        Grab(folder, name);
        auto* message = qobject_cast<QMessageBox*>(box);
        if (message && !message->buttons().isEmpty())
            message->buttons().first()->click();
        else
            box->close();
    });
    look.start(100);
    action();
    if (!grabbed) std::printf("no message: %s\n", qPrintable(name));
}

// The wizard's messages about a run: the file filter's notice on the folders page, a folder
// without pictures of the filter's types, an emptied picture list, and the pictures a run could
// not save, each with its reason.
void WizardMessageShots(const QString& folder) {
    const QDir home = QDir::home();
    home.mkpath("wizard-messages");
    home.mkpath("wizard-messages-out");
    QFile::copy(home.filePath("test-picture.png"), home.filePath("wizard-messages/harbour.png"));
    QFile damaged(home.filePath("wizard-messages/damaged.jpg"));
    if (damaged.open(QIODevice::WriteOnly))
        damaged.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(1020, 'x'));
    damaged.close();
    mdlGeneral::OpenMultiEditWizard("Resize");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return;
    WaitMapped(wizard);
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(home.filePath("wizard-messages") + "/");
    wizard->txtTgtFolder->setText(home.filePath("wizard-messages-out") + "/");
    frmFileFilter& filter = frmFileFilter::Get();
    filter.chkFileTypeUse->click();
    for (QCheckBox* box : {filter.chkBMP, filter.chkJPEG, filter.chkPNG, filter.chkTIFF}) box->click();
    filter.btnOK_Click();
    wizard->ShowFileFilterNotice();
    Grab(folder, "wizard-filter-notice");
    GrabMessage(folder, "wizard-no-pictures", [wizard] { wizard->cmdNext_Click(); });
    filter.btnCancel_Click();
    wizard->ShowFileFilterNotice();
    wizard->cmdNext_Click();
    Wait(500);
    wizard->lvDragDrop->clear();
    GrabMessage(folder, "wizard-empty-list", [wizard] { wizard->cmdNext_Click(); });
    wizard->cmdBack_Click();
    wizard->cmdNext_Click();
    Wait(500);
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    GrabMessage(folder, "wizard-not-saved", [wizard] { wizard->cmdNext_Click(); });
    frmMultiEditWiz::Unload();
    Wait(300);
}

// Runs `action`, closing with its first button each message box it shows meanwhile.
void DismissMessages(const std::function<void()>& action) {
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (message && message->isVisible() && !message->buttons().isEmpty())
            message->buttons().first()->click();
    });
    look.start(200);
    action();
}

// The finish pages of runs that did not make what was asked: no picture written (both are
// damaged), nothing to work on (the list emptied, and an empty subfolder), a CD slide show to
// burn with no disc writer on PATH, an e-mail with no mail program on PATH, and a web slide show
// whose page cannot be written (a folder has its name).
void WizardFinishShots(const QString& folder) {
    const QDir home = QDir::home();
    for (const char* name : {"finish-failed", "finish-empty", "finish-empty/A", "finish-burn", "finish-out",
                             "finish-web/slideshow.htm"})
        home.mkpath(name);
    for (const char* name : {"finish-failed/beach.jpg", "finish-failed/cliff.jpg"}) {
        QFile damaged(home.filePath(name));
        if (damaged.open(QIODevice::WriteOnly))
            damaged.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(1020, 'x'));
    }
    QFile::copy(home.filePath("test-picture.png"), home.filePath("finish-empty/harbour.png"));
    QFile::copy(home.filePath("test-picture.png"), home.filePath("finish-burn/harbour.png"));
    struct Run {
        const char* mode;
        const char* source;
        bool emptyList;
        bool noWriter;
        const char* shot;
        const char* target = "finish-out";
    };
    for (const Run& run :
         {Run{"Resize", "finish-failed", false, false, "wizard-finish-failed"},
          Run{"Resize", "finish-empty", true, false, "wizard-finish-empty"},
          Run{"CD", "finish-burn", false, true, "wizard-finish-no-writer"},
          Run{"Email", "finish-burn", false, true, "wizard-finish-no-mail"},
          Run{"Web", "finish-burn", false, false, "wizard-finish-show-unwritten", "finish-web"}}) {
        mdlGeneral::OpenMultiEditWizard(run.mode);
        frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
        if (!wizard) return;
        WaitMapped(wizard);
        wizard->cmdNext_Click();
        wizard->txtSrcFolder->setText(home.filePath(run.source) + "/");
        if (!run.noWriter) wizard->txtTgtFolder->setText(home.filePath(run.target) + "/");
        if (run.emptyList) {
            wizard->chkSubfoldersDo->setChecked(true);
            wizard->chkSubfolderPrompt->setChecked(false);
        }
        wizard->cmdNext_Click();
        Wait(500);
        if (run.emptyList) wizard->lvDragDrop->clear();
        wizard->cmdNext_Click();
        wizard->cmdNext_Click();
        const QByteArray path = qgetenv("PATH");
        if (run.noWriter) qputenv("PATH", home.filePath("finish-out").toLocal8Bit());
        DismissMessages([wizard] { wizard->cmdNext_Click(); });
        qputenv("PATH", path);
        Wait(300);
        Grab(folder, run.shot);
        frmMultiEditWiz::Unload();
        Wait(300);
    }
}

// ---- Where the window manager has a window, as the X server has it.

QString FrameText(const QRect& f) {
    return QString("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

// The driver's own connection to the X server, beside Qt's: it reads where the window manager has
// framed and placed a window, hears of each change to it, and asks the window manager a question
// that it answers only once it has dealt with everything asked of it before.
class XServer : public QObject {
public:
    // A window as the X server has it.
    struct Place {
        bool exists = false;
        bool viewable = false;
        bool framed = false;  // in a frame of the window manager's, with its frame extents set
        QRect client;         // the client area, in root coordinates
        QRect frame;          // the frame: the window's ancestor just below the root window
        QMargins extents;     // what the window manager says the frame adds around the client area
        xcb_window_t frameWindow = 0;
        bool operator==(const Place&) const = default;
    };

    static XServer& Get() {
        static QPointer<XServer> server;
        if (!server) server = new XServer(qApp);
        return *server;
    }

    bool Connected() const { return !xcb_connection_has_error(c_); }

    Place Read(xcb_window_t w) {
        const auto attributesAsked = xcb_get_window_attributes(c_, w);
        const auto geometryAsked = xcb_get_geometry(c_, w);
        const auto originAsked = xcb_translate_coordinates(c_, w, root_, 0, 0);
        const auto extentsAsked = xcb_get_property(c_, 0, w, extents_, XCB_ATOM_CARDINAL, 0, 4);
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, attributesAsked, nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, geometryAsked, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c_, originAsked, nullptr));
        const Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c_, extentsAsked, nullptr));
        Place p;
        p.frameWindow = w;
        for (;;) {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c_, xcb_query_tree(c_, p.frameWindow), nullptr));
            if (!tree) return {};
            if (tree->parent == root_ || tree->parent == XCB_NONE) break;
            p.frameWindow = tree->parent;
        }
        const Reply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, p.frameWindow), nullptr));
        if (!attributes || !geometry || !origin || !outer) return {};
        p.exists = true;
        p.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        p.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const int border = 2 * outer->border_width;
        p.frame = QRect(outer->x, outer->y, outer->width + border, outer->height + border);
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
            p.extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
            p.framed = p.frameWindow != w;
        }
        // A window the window manager leaves alone has no frame but itself.
        if (attributes->override_redirect) p.framed = true;
        return p;
    }

    // Hears from now on of each change to `w`: its map, its frame, its place and its properties.
    void Watch(xcb_window_t w) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    // Waits (until `limit`) for the window manager to have dealt with every request made so far,
    // Qt's included. Qt's come first: once its connection has a reply, the X server has carried
    // out all Qt sent before, and what the window manager is to handle of it is queued for it
    // ahead of the question asked here. The window manager answers a request for the frame
    // extents of a window it does not manage (the driver's own, never mapped) by setting them on
    // that window, which the driver hears of.
    bool CaughtUp(const QDeadlineTimer& limit) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()),
                                                nullptr));
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = probe_;
        ask.type = request_;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c_);
        const unsigned asked = ++asked_;
        while (answered_ < asked) {
            if (limit.hasExpired() || !Connected()) return false;
            WaitForEvent(limit);
        }
        return true;
    }

    // Waits (until `limit`) for the next event of the program's or of the X server's, and runs
    // the program's.
    void WaitForEvent(const QDeadlineTimer& limit) {
        // Events read in with a reply wake nothing: they are looked at once.
        if (Drain() > 0) return;
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::max<qint64>(0, limit.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    template <typename T>
    using Reply = std::unique_ptr<T, Free>;

    explicit XServer(QObject* parent) : QObject(parent), c_(xcb_connect(nullptr, nullptr)) {
        if (!Connected()) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        extents_ = Atom("_NET_FRAME_EXTENTS");
        request_ = Atom("_NET_REQUEST_FRAME_EXTENTS");
        probe_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, probe_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            Drain();
            if (!Connected()) notifier_->setEnabled(false);
        });
    }
    ~XServer() override { xcb_disconnect(c_); }

    xcb_atom_t Atom(const char* name) {
        const Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(qstrlen(name)), name), nullptr));
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Takes the events that came in; counts the window manager's answers.
    int Drain() {
        int n = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            ++n;
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && property->window == probe_ &&
                property->atom == extents_)
                ++answered_;
            std::free(e);
        }
        return n;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0, probe_ = 0;
    xcb_atom_t extents_ = XCB_ATOM_NONE, request_ = XCB_ATOM_NONE;
    unsigned asked_ = 0, answered_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

// A window where the window manager has put it.
struct XPlace {
    bool settled = false;  // framed, placed and standing still
    QRect client;          // the client area, in root coordinates
    QRect frame;           // the window manager's frame around it
    QString why;           // why it is not settled
};

// The waiting of Settle, below.
XPlace WaitPlaced(const QWidget* widget, int ms) {
    XPlace place;
    const QPointer<const QWidget> w = widget;  // the program may close it meanwhile
    const xcb_window_t id = w ? xcb_window_t(w->internalWinId()) : 0;
    XServer& x = XServer::Get();
    if (!id || !x.Connected()) {
        place.why = id ? "the driver has no connection to the X server" : "it has no window on the display";
        return place;
    }
    const QDeadlineTimer limit(ms);
    x.Watch(id);
    QCoreApplication::processEvents();
    // The place last read, which a place that was never read (on no display) never equals.
    XServer::Place last;
    xcb_window_t watched = id;
    for (;;) {
        const XServer::Place now = x.Read(id);
        if (!w) {
            place.why = "it was closed";
            return place;
        }
        place.client = now.client;
        place.frame = now.frame;
        place.why = !now.exists     ? QString("it is not on the display")
                    : !now.viewable ? QString("it is not mapped")
                    : !now.framed   ? QString("the window manager has not framed it")
                    : now.frame != now.client.marginsAdded(now.extents)
                        ? QString("its frame %1 does not hold its client area %2")
                              .arg(FrameText(now.frame), FrameText(now.client))
                    : now.client != w->geometry()
                        ? QString("the X server has its client area at %1, Qt at %2")
                              .arg(FrameText(now.client), FrameText(w->geometry()))
                        : QString();
        if (now.frameWindow && now.frameWindow != watched) x.Watch(watched = now.frameWindow);
        if (place.why.isEmpty()) {
            if (last == now) {
                place.settled = true;
                return place;
            }
            // Looked at again once the window manager has dealt with all asked of it until now.
            last = now;
            if (limit.hasExpired())
                place.why = "it kept moving";
            else if (x.CaughtUp(limit))
                continue;
            else
                place.why = "the window manager did not answer";
        } else {
            last = {};
            if (!limit.hasExpired()) {
                x.WaitForEvent(limit);
                continue;
            }
        }
        place.why += QString(" within %1 s").arg(ms / 1000);
        return place;
    }
}

// Waits (bounded) until the window manager has framed and placed the window and it stands still,
// and tells where it stands, as every measurement of a window's place must: the window is mapped,
// in a frame of the window manager's with the frame extents it gives it, its frame holds its
// client area by those extents, Qt has it where the X server has it, and it has not moved while
// the window manager dealt with everything asked of it before (the program's moves too). Waits on
// the X server's events and the program's, and moves nothing. A window it could not see placed
// fails the next check.
XPlace Settle(const QWidget* widget, int ms = 30000) {
    const QString name = widget ? widget->metaObject()->className() : "no window";
    const XPlace place = WaitPlaced(widget, ms);
    if (!place.settled) gNotPlaced << name + " (" + place.why + ")";
    return place;
}

// Where the X server has the window's client area, once the window manager has placed it.
QRect XGeometry(const QWidget* w) {
    return Settle(w).client;
}

// Where the X server has the window's frame, once the window manager has placed it.
QRect XFrame(const QWidget* w) {
    return Settle(w).frame;
}

// ---- The wizard's own windows: where they open, what they show while the wizard works.

void RealClick(QWidget* w);

// Moves the wizard away from the screen's middle, so a window centred on the screen or on the
// main window instead of on the wizard shows as such, and waits (bounded) for the window manager
// to have moved it. The places chosen keep the wizard inside a 1024 x 768 screen.
void MoveWizard(frmMultiEditWiz* wizard, const QPoint& to) {
    wizard->move(to);
    Settle(wizard);
}

// Whether `w` stands centred over `over` (within 40 pixels) and wholly inside the screen, as the
// X server has them; `detail` tells where it stands.
bool CentredOver(const QWidget* w, const QWidget* over, QString& detail) {
    const XPlace placed = Settle(w), beneath = Settle(over);
    const QRect frame = placed.frame, under = beneath.frame;
    const QPoint off = frame.center() - under.center();
    const QRect screen = w->screen()->geometry();
    detail = QString("frame %1,%2 %3x%4, its centre %5,%6 off that of the window under it at %7,%8 %9x%10")
                 .arg(frame.x())
                 .arg(frame.y())
                 .arg(frame.width())
                 .arg(frame.height())
                 .arg(off.x())
                 .arg(off.y())
                 .arg(under.x())
                 .arg(under.y())
                 .arg(under.width())
                 .arg(under.height());
    return placed.settled && beneath.settled && off.manhattanLength() <= 40 && screen.contains(frame);
}

// Whether the loading window shows its labels whole: "Overall Progress:" and "Loading:" on one
// line each, the line under the bars wholly shown, and the picture over none of them.
bool LoadingLabelsWhole(const FrmMultiAdd* loading, QString& detail) {
    QStringList faults;
    for (const QLabel* label : {loading->Label3, loading->Label4}) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (label->contentsRect().width() < needed)
            faults << QString("\"%1\" has %2 of the %3 pixels it needs")
                          .arg(label->text())
                          .arg(label->contentsRect().width())
                          .arg(needed);
    }
    const QLabel* note = loading->Label5;
    if (note->height() < note->heightForWidth(note->width()))
        faults << QString("the line under the bars has %1 of the %2 pixels it needs")
                      .arg(note->height())
                      .arg(note->heightForWidth(note->width()));
    const QRect picture = loading->imgOriginal->geometry();
    for (const QLabel* label :
         std::initializer_list<const QLabel*>{loading->Label3, loading->Label4, note, loading->lblFileName})
        if (picture.intersects(label->geometry())) faults << "the picture covers \"" + label->text() + "\"";
    detail = faults.join("; ");
    return faults.isEmpty();
}

// What the loading window was seen doing during one gathering.
struct LoadingSeen {
    bool mapped = false;
    bool centred = false;
    QString where;
    bool glimpse = false;  // it showed a picture
    bool labelsWhole = false;
    QString labels;
};

// Runs `gather` (a Next on the folders page) and looks at the loading window meanwhile: where
// it stands once the window manager has mapped it, and whether its labels are whole once it
// shows a picture. With `folder`, saves the screen at both moments as `shot` and `shot`-picture.
LoadingSeen WatchLoading(frmMultiEditWiz* wizard, const std::function<void()>& gather,
                         const QString& folder = {}, const QString& shot = {}) {
    LoadingSeen seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        FrmMultiAdd* loading = FrmMultiAdd::Instance();
        if (!loading || !loading->isVisible()) return;
        if (!seen.mapped) {
            seen.mapped = true;
            WaitMapped(loading);
            seen.centred = CentredOver(loading, wizard, seen.where);
            if (!folder.isEmpty()) Grab(folder, shot);
            return;
        }
        if (seen.glimpse || !loading->imgOriginal->isVisible()) return;
        seen.glimpse = true;
        look.stop();
        seen.labelsWhole = LoadingLabelsWhole(loading, seen.labels);
        if (!folder.isEmpty()) Grab(folder, shot + "-picture");
    });
    look.start(0);
    gather();
    look.stop();
    return seen;
}

// Twelve pictures of several shapes in `name` in the home folder, and an empty target beside it.
QString WizardSource(const QString& name, int count = 12) {
    const QDir home = QDir::home();
    home.mkpath(name);
    home.mkpath(name + "-out");
    for (int i = 0; i < count; ++i)
        testsupport::WriteGradientPicture(
            home.filePath(QString("%1/photo%2.png").arg(name).arg(i, 2, 10, QChar('0'))), 320 + 40 * i,
            600 - 30 * i);
    return home.filePath(name);
}

// Opens the wizard in `mode` away from the screen's middle, on its folders page with the
// folders typed.
frmMultiEditWiz* WizardOnFolders(const char* mode, const QString& source, const QPoint& at = QPoint(60, 20)) {
    mdlGeneral::OpenMultiEditWizard(mode);
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return nullptr;
    WaitMapped(wizard);
    MoveWizard(wizard, at);
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(source + "/");
    wizard->txtTgtFolder->setText(source + "-out/");
    return wizard;
}

void ReportLoading(const QString& when, const LoadingSeen& seen) {
    const QByteArray over = ("the loading window over the wizard " + when).toUtf8();
    const QByteArray whole = ("the loading window's labels whole " + when).toUtf8();
    if (!seen.mapped) {
        Report("FAIL", over.constData(), "it did not show");
        Report("FAIL", whole.constData(), "it did not show");
        return;
    }
    Report(seen.centred ? "PASS" : "FAIL", over.constData(), seen.where);
    Report(!seen.glimpse      ? "FAIL"
           : seen.labelsWhole ? "PASS"
                              : "FAIL",
           whole.constData(), seen.glimpse ? seen.labels : QString("it showed no picture"));
}

// Puts a mail program that takes every mail first on PATH, so an e-mail run ends as handed
// over; returns the PATH to put back.
QByteArray UseMailProgramThatTakesEveryMail() {
    const QDir home = QDir::home();
    home.mkpath("mailbin");
    QFile mail(home.filePath("mailbin/xdg-email"));
    if (mail.open(QIODevice::WriteOnly)) mail.write("#!/bin/sh\nexit 0\n");
    mail.close();
    mail.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray path = qgetenv("PATH");
    qputenv("PATH", home.filePath("mailbin").toLocal8Bit() + ":" + path);
    return path;
}

// The loading window at the first gathering, at a second one of the same wizard (Back and Next
// again), and at the first gathering of a wizard opened afresh in the same session.
void LoadingWindowPlacement(const QString& folder = {}) {
    const QString source = WizardSource("wizard-gather");
    frmMultiEditWiz* wizard = WizardOnFolders("Resize", source);
    if (!wizard) return;
    ReportLoading("at the first gathering",
                  WatchLoading(
                      wizard, [wizard] { wizard->cmdNext_Click(); }, folder, "wizard-loading-first"));
    wizard->cmdBack_Click();
    MoveWizard(wizard, QPoint(100, 200));
    ReportLoading("at a second gathering",
                  WatchLoading(
                      wizard, [wizard] { wizard->cmdNext_Click(); }, folder, "wizard-loading-second"));
    frmMultiEditWiz::Unload();
    Wait(300);
    // An e-mail run's Finish only hides the wizard; opened again, it gathers once more.
    const QByteArray path = UseMailProgramThatTakesEveryMail();
    wizard = WizardOnFolders("Email", source, QPoint(0, 0));
    if (!wizard) return;
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    DismissMessages([wizard] { wizard->cmdNext_Click(); });
    wizard->cmdFinish_Click();
    qputenv("PATH", path);
    Wait(300);
    wizard = WizardOnFolders("Email", source, QPoint(20, 150));
    if (!wizard) return;
    ReportLoading("in a wizard shown again after its e-mail",
                  WatchLoading(wizard, [wizard] { wizard->cmdNext_Click(); }));
    frmMultiEditWiz::Unload();
    Wait(300);

    // A prompted subfolder's pictures are gathered in the Next that ran the folder above it.
    const QString tree = WizardSource("wizard-tree", 3);
    WizardSource("wizard-tree/A", 3);
    wizard = WizardOnFolders("Resize", tree, QPoint(80, 100));
    if (!wizard) return;
    wizard->chkSubfoldersDo->setChecked(true);
    wizard->chkSubfolderPrompt->setChecked(true);
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    ReportLoading("for the next subfolder",
                  WatchLoading(wizard, [wizard] { DismissMessages([wizard] { wizard->cmdNext_Click(); }); }));
    frmMultiEditWiz::Unload();
    Wait(300);
}

// Looks at the message box `action` shows once the window manager has mapped it: `look` gets
// the box, then the box is closed with its button captioned `answer`.
void WatchMessage(const std::function<void()>& action, const QString& answer,
                  const std::function<void(QMessageBox*)>& look) {
    QTimer poll;
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen || !box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        seen = true;
        poll.stop();
        Wait(400);
        look(box);
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == answer) b->click();
        if (box->isVisible()) box->reject();
    });
    poll.start(50);
    action();
    poll.stop();
}

// The question that a CD run's disc image was written, centred on the wizard.
void DiscQuestion(const QString& folder = {}) {
    const char* check = "the disc image question centred on the wizard";
    const QString source = WizardSource("wizard-disc", 3);
    mdlGeneral::OpenMultiEditWizard("CD");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return;
    WaitMapped(wizard);
    MoveWizard(wizard, QPoint(60, 0));
    wizard->cboselection->setCurrentText("Burn to CD/DVD");
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(source + "/");
    for (int page = 0; page < 3; ++page) wizard->cmdNext_Click();
    DismissMessages([wizard] { wizard->cmdNext_Click(); });
    bool asked = false;
    WatchMessage([wizard] { wizard->cmdFinish_Click(); }, "No",
                 [&](QMessageBox* box) {
                     asked = true;
                     if (!folder.isEmpty()) Grab(folder, "wizard-disc-written");
                     QString where;
                     const bool centred = box->text().startsWith("The disc image was written") &&
                                          CentredOver(box, wizard, where);
                     Report(centred ? "PASS" : "FAIL", check, box->text().left(40) + "...: " + where);
                 });
    if (!asked) Report("FAIL", check, "no question after the disc image was written");
    frmMultiEditWiz::Unload();
    Wait(300);
}

// A run in which 200 pictures cannot be read: its message names a few and stays within the
// screen, with the whole list in details that scroll.
void FailureList(const QString& folder = {}) {
    const char* fits = "the failure list fits the screen";
    const char* whole = "the failure list's details name every failure";
    const QDir home = QDir::home();
    home.mkpath("wizard-failing");
    home.mkpath("wizard-failing-out");
    for (int i = 0; i < 200; ++i) {
        QFile damaged(home.filePath(QString("wizard-failing/damaged-%1.jpg").arg(i, 3, 10, QChar('0'))));
        if (damaged.open(QIODevice::WriteOnly))
            damaged.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(60, 'x'));
    }
    frmMultiEditWiz* wizard = WizardOnFolders("Resize", home.filePath("wizard-failing"), QPoint(100, 220));
    if (!wizard) return;
    DismissMessages([wizard] {
        for (int page = 0; page < 3; ++page) wizard->cmdNext_Click();
    });
    bool shown = false;
    WatchMessage(
        [wizard] { wizard->cmdNext_Click(); }, "OK",
        [&](QMessageBox* box) {
            shown = true;
            if (!folder.isEmpty()) Grab(folder, "wizard-failures");
            const QRect screen = box->screen()->geometry();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            const QRect frame = XFrame(box);
            const QRect okAt = ok ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
            Report(screen.contains(frame) && screen.contains(okAt) ? "PASS" : "FAIL", fits,
                   QString("frame %1,%2 %3x%4 on a %5x%6 screen")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(screen.width())
                       .arg(screen.height()));
            // The details as the user opens them.
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().startsWith("Show Details")) b->click();
            Wait(400);
            if (!folder.isEmpty()) Grab(folder, "wizard-failures-details");
            const auto* details = box->findChild<QTextEdit*>();
            const int named = details ? details->toPlainText().count("damaged-") : 0;
            Report(named == 200 && details->isVisible() && screen.contains(XFrame(box)) ? "PASS" : "FAIL",
                   whole,
                   QString("%1 named in details %2")
                       .arg(named)
                       .arg(details && details->isVisible() ? "shown" : "not shown"));
        });
    if (!shown) {
        Report("FAIL", fits, "no message");
        Report("FAIL", whole, "no message");
    }
    frmMultiEditWiz::Unload();
    Wait(300);
}

// The run page from the moment Cancel is clicked while a picture is written: the button grey and
// the page saying that the run stops, the picture still being written.
void StoppingShot(const QString& folder) {
    const QString source = WizardSource("wizard-stop");
    frmMultiEditWiz* wizard = WizardOnFolders("Resize", source);
    if (!wizard) return;
    for (int page = 0; page < 3; ++page) wizard->cmdNext_Click();
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    batch::BatchEngine::SetHookForTests([&](batch::BatchEngine::Stage stage, size_t index) {
        if (stage != batch::BatchEngine::Stage::Writing || index != 4) return;
        queuedcall::Post(wizard, [&] {
            RealClick(wizard->cmdCancel);
            for (int i = 0; i < 100 && !wizard->lblStopping->isVisible(); ++i) Wait(50);
            Grab(folder, "wizard-stopping");
            const std::lock_guard lock(m);
            release = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    });
    wizard->cmdNext_Click();
    batch::BatchEngine::SetHookForTests(nullptr);
    Wait(300);
}

// Every page of the wizard in each of its four modes, from the welcome page to the finish page.
void WizardModeShots(const QString& folder) {
    const QString source = WizardSource("wizard-modes", 4);
    const QDir home = QDir::home();
    const QByteArray path = UseMailProgramThatTakesEveryMail();
    for (const char* mode : {"Resize", "Web", "CD", "Email"}) {
        mdlGeneral::OpenMultiEditWizard(mode);
        frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
        if (!wizard) break;
        WaitMapped(wizard);
        const QString name = QString("wizard-%1-").arg(QString(mode).toLower());
        Grab(folder, name + "1-welcome");
        wizard->cmdNext_Click();
        wizard->txtSrcFolder->setText(source + "/");
        wizard->txtTgtFolder->setText(source + "-out-" + QString(mode).toLower() + "/");
        home.mkpath(wizard->txtTgtFolder->text());
        Grab(folder, name + "2-folders");
        wizard->cmdNext_Click();
        if (wizard->lvDragDrop->topLevelItemCount() > 0) {
            wizard->lvDragDrop->setCurrentItem(wizard->lvDragDrop->topLevelItem(0));
            wizard->lvDragDrop_ItemClick(wizard->lvDragDrop->topLevelItem(0));
        }
        Grab(folder, name + "3-pictures");
        wizard->cmdNext_Click();
        Grab(folder, name + "4-size");
        wizard->cmdNext_Click();
        Grab(folder, name + "5-ready");
        DismissMessages([wizard] { wizard->cmdNext_Click(); });
        Grab(folder, name + "6-finish");
        frmMultiEditWiz::Unload();
        Wait(300);
    }
    qputenv("PATH", path);
}

// ---- The wizard where the program places it, on the smallest screen.

// Waits (bounded) until the unloaded wizard is gone.
void WaitGone(QPointer<frmMultiEditWiz> wizard) {
    QElapsedTimer t;
    t.start();
    while (wizard && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Where a frame of `size` stands when centred on `over` and then kept inside `area`.
QRect CentredInside(const QSize& size, const QRect& over, const QRect& area) {
    QRect r(QPoint(), size);
    r.moveCenter(over.center());
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

// Runs `open`, which brings up a window of the wizard that is not modal, reports whether it stands
// centred on the wizard and inside the screen once the window manager has mapped it, and closes it.
void ReportOverWizard(const char* check, frmMultiEditWiz* wizard, const std::function<QWidget*()>& open) {
    QWidget* window = open();
    if (!window || !WaitMapped(window)) {
        Report("FAIL", check, "it did not show");
        return;
    }
    Settle(window);
    QString where;
    Report(CentredOver(window, wizard, where) ? "PASS" : "FAIL", check, where);
    window->close();
}

// Runs `ask`, which brings up a modal window (a message or a question) or makes the program bring
// one up, and reports whether it stands centred on the wizard and inside the screen once the
// window manager has mapped it; a message box is then answered with its button `answer`, any
// other window rejected. A message whose text does not start with `text` fails the check.
void ReportAskedOverWizard(const char* check, frmMultiEditWiz* wizard, const std::function<void()>& ask,
                           const QString& answer = "OK", const QString& text = {}) {
    bool seen = false, closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (seen || !modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        seen = true;
        poll.stop();
        Settle(modal);
        QString where;
        const bool centred = CentredOver(modal, wizard, where);
        auto* box = qobject_cast<QMessageBox*>(modal);
        const QString shown = box ? box->text() : modal->objectName();
        const bool expected = text.isEmpty() || shown.startsWith(text);
        Report(centred && expected ? "PASS" : "FAIL", check, shown.left(50) + "...: " + where);
        if (box)
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == answer) b->click();
        if (modal->isVisible())
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        closed = true;
    });
    poll.start(50);
    ask();
    QElapsedTimer t;
    t.start();
    while (!closed && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    poll.stop();
    if (!seen) Report("FAIL", check, "nothing was asked");
}

// The wizard in each mode where the program puts it, never moved by the test: it opens centred
// on the main window and lies wholly within the screen's available area at every page, from the
// welcome page to the finish page; and the windows it opens stand over it inside the screen.
void WizardPagesOnScreen() {
    const QString source = WizardSource("wizard-pages", 4);
    const QDir home = QDir::home();
    const QByteArray path = UseMailProgramThatTakesEveryMail();
    frmVesk* main = frmVesk::Instance();
    for (const char* mode : {"Resize", "Web", "CD", "Email"}) {
        const QByteArray centred =
            QString("the %1 wizard opens centred on the main window").arg(mode).toUtf8();
        const QByteArray within = QString("the %1 wizard within the screen at every page").arg(mode).toUtf8();
        mdlGeneral::OpenMultiEditWizard(mode);
        QPointer<frmMultiEditWiz> wizard = frmMultiEditWiz::Instance();
        if (!wizard || !WaitMapped(wizard)) {
            Report("FAIL", centred.constData(), "it did not show");
            Report("FAIL", within.constData(), "it did not show");
            continue;
        }
        Settle(wizard);
        const QRect area = wizard->screen()->availableGeometry();
        const QRect opened = XFrame(wizard);
        const QRect expected = CentredInside(opened.size(), XFrame(main), area);
        Report((opened.topLeft() - expected.topLeft()).manhattanLength() <= 40 ? "PASS" : "FAIL",
               centred.constData(),
               QString("frame %1, centred on the main window at %2")
                   .arg(FrameText(opened), FrameText(expected)));
        QStringList outside;
        const auto look = [&](const char* page) {
            Settle(wizard);
            const QRect frame = XFrame(wizard);
            if (!area.contains(frame)) outside << QString("%1 page at %2").arg(page, FrameText(frame));
        };
        look("welcome");
        wizard->cmdNext_Click();
        wizard->txtSrcFolder->setText(source + "/");
        wizard->txtTgtFolder->setText(source + "-out-" + QString(mode).toLower() + "/");
        home.mkpath(wizard->txtTgtFolder->text());
        look("folders");
        if (QString(mode) == "Resize") {
            ReportAskedOverWizard("the file filter over the wizard", wizard,
                                  [&wizard] { wizard->btnFileFltrAdv_Click(); });
            ReportOverWizard("the numbering note over the wizard", wizard, [&wizard] {
                wizard->Tip_Click();
                return static_cast<QWidget*>(FrmNumberingNote::Instance());
            });
        }
        wizard->cmdNext_Click();
        look("pictures");
        if (QString(mode) == "Resize") {
            QFile::copy(source + "/photo00.png", source + "/added.png");
            ReportOverWizard("the adding window over the wizard", wizard, [&wizard] {
                wizard->cmdAdd_Click();
                return static_cast<QWidget*>(FrmMultiEditWizAdd::Instance());
            });
            QFile::remove(source + "/added.png");
        }
        wizard->cmdNext_Click();
        look("size and type");
        wizard->cmdNext_Click();
        look("ready");
        DismissMessages([&wizard] { wizard->cmdNext_Click(); });
        look("finish");
        Report(outside.isEmpty() ? "PASS" : "FAIL", within.constData(),
               outside.isEmpty() ? QString("on a %1 area").arg(FrameText(area))
                                 : "outside the " + FrameText(area) + " area: " + outside.join("; "));
        frmMultiEditWiz::Unload();
        WaitGone(wizard);
    }
    qputenv("PATH", path);
}

// The page checks' messages, each asked at a real click on Next, and the question about numbered
// names: each opens centred on the wizard inside the screen. The main window is made small in the
// screen's corner first, so that the wizard the program centres on it stands neither in the
// middle of the screen nor quite on the main window, and a message centred on either shows as such.
void PageCheckMessages() {
    frmVesk* main = frmVesk::Instance();
    const QRect mainWas = main->geometry();
    main->resize(main->minimumSize());
    main->move(0, 0);
    Settle(main);
    const QDir home = QDir::home();
    const QString source = WizardSource("wizard-checks", 3);
    const QString target = source + "-out";
    home.mkpath("wizard-checks-empty");
    // Pictures numbered after the new name, so that the numbering question is asked.
    QFile::copy(source + "/photo00.png", target + "/Trip_001.png");
    mdlGeneral::OpenMultiEditWizard("Resize");
    QPointer<frmMultiEditWiz> wizard = frmMultiEditWiz::Instance();
    if (!wizard || !WaitMapped(wizard)) {
        Report("FAIL", "the page checks' messages", "the wizard did not show");
        main->setGeometry(mainWas);
        return;
    }
    Settle(wizard);
    wizard->cmdNext_Click();
    struct Folders {
        const char* check;
        QString source, target, name;
        bool rename;
        const char* answer;
        const char* text;
    };
    const Folders folderCases[] = {
        {"the message that the source folder does not exist centred on the wizard",
         home.filePath("no-such-folder"), target, "", false, "OK", "The folder you have chosen to resize"},
        {"the message that the target folder does not exist centred on the wizard", source,
         home.filePath("no-such-folder"), "", false, "OK", "The folder you have chosen to save"},
        {"the message that the new name is missing centred on the wizard", source, target, "", true, "OK",
         "Please add a name"},
        {"the message that the new name cannot name a file centred on the wizard", source, target, "a/b",
         false, "OK", "The New Name contains characters"},
        {"the question whether to write into the source folder centred on the wizard", source, source, "",
         false, "No", "Warning! The Source folder is the same"},
        {"the message that the folder holds no pictures centred on the wizard",
         home.filePath("wizard-checks-empty"), target, "", false, "OK",
         "The folder you have chosen holds no pictures"},
        {"the question about numbered names centred on the wizard", source, target, "Trip", true, "", ""},
    };
    for (const Folders& c : folderCases) {
        wizard->txtSrcFolder->setText(c.source + "/");
        wizard->txtTgtFolder->setText(c.target + "/");
        wizard->chkRename->setChecked(c.rename);
        wizard->txtRenameFiles->setText(c.name);
        ReportAskedOverWizard(
            c.check, wizard, [&wizard] { RealClick(wizard->cmdNext); }, c.answer, c.text);
    }
    wizard->txtSrcFolder->setText(source + "/");
    wizard->txtTgtFolder->setText(target + "/");
    wizard->chkRename->setChecked(false);
    wizard->txtRenameFiles->clear();
    wizard->cmdNext_Click();
    wizard->lvDragDrop->clear();
    ReportAskedOverWizard(
        "the message that the picture list is empty centred on the wizard", wizard,
        [&wizard] { RealClick(wizard->cmdNext); }, "OK", "The picture list is empty");
    wizard->cmdBack_Click();
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    struct Sizes {
        const char* check;
        const char *width, *quality, *text;
    };
    const Sizes sizeCases[] = {
        {"the message that the width is not a number centred on the wizard", "wide", "95", "The Width value"},
        {"the message that the JPEG quality is out of range centred on the wizard", "150", "0",
         "The JPEG quality value"},
    };
    for (const Sizes& c : sizeCases) {
        wizard->txtWidth->setText(c.width);
        wizard->txtJPEGVal->setText(c.quality);
        ReportAskedOverWizard(
            c.check, wizard, [&wizard] { RealClick(wizard->cmdNext); }, "OK", c.text);
    }
    frmMultiEditWiz::Unload();
    WaitGone(wizard);
    main->setGeometry(mainWas);
    Settle(main);
}

// The wizard where the program puts it: every page of its four modes, and the message of a page
// check over it.
void WizardPlacedShots(const QString& folder) {
    QDir().mkpath(folder);
    WizardModeShots(folder);
    mdlGeneral::OpenMultiEditWizard("Resize");
    QPointer<frmMultiEditWiz> wizard = frmMultiEditWiz::Instance();
    if (!wizard || !WaitMapped(wizard)) return;
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(QDir::home().filePath("no-such-folder") + "/");
    GrabMessage(folder, "wizard-message-over-it", [&wizard] { wizard->cmdNext_Click(); });
    frmMultiEditWiz::Unload();
    WaitGone(wizard);
}

// The checks of the wizard's own windows.
void WizardSmoke() {
    WizardPagesOnScreen();
    PageCheckMessages();
    LoadingWindowPlacement();
    DiscQuestion();
    FailureList();
}

// What a question showed when it came up, and what Esc typed on the keyboard did to it.
struct Answered {
    bool shown = false;
    bool onDefault = false;  // the keyboard focus was on its default button
    QString focus;           // the widget that had the focus
    bool closedByEsc = false;
};

// Runs `open`, which shows a modal question and returns once the question is answered. Once the
// question is mapped it is grabbed (when `shot` is given), `look` is given it, the focus is read
// and Esc is typed on the X keyboard; a question that Esc left open is dismissed so the run goes on.
Answered EscapeQuestion(const std::function<void()>& open, const std::function<bool(QWidget*)>& isDefault,
                        const QString& folder, const QString& shot,
                        const std::function<void(QWidget*)>& look = {}) {
    Answered a;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        poll.stop();
        a.shown = true;
        Wait(400);
        if (!shot.isEmpty()) Grab(folder, shot);
        if (look) look(modal);
        QWidget* focus = QApplication::focusWidget();
        // A button is named by its caption, anything else by its name.
        const auto* button = qobject_cast<QAbstractButton*>(focus);
        a.focus = !focus   ? QString("nothing")
                  : button ? "\"" + button->text().remove('&') + "\""
                           : focus->objectName();
        a.onDefault = focus && isDefault(focus);
        Run("xdotool", {"key", "Escape"});
        for (int i = 0; i < 60 && modal->isVisible(); ++i) Wait(50);
        a.closedByEsc = !modal->isVisible();
        if (modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    });
    poll.start();
    QTimer::singleShot(15000, &poll, &QTimer::stop);
    open();
    poll.stop();
    return a;
}

// Whether `w` is the default button of the message box it is on.
bool BoxDefault(QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w->window());
    return box && w == box->defaultButton();
}

void ReportQuestion(const QString& name, const Answered& a, const QString& afterEsc) {
    const QByteArray focusCheck = (name + " opens with the focus on its default button").toUtf8();
    const QByteArray escCheck = (name + " answers Esc").toUtf8();
    if (!a.shown) {
        Report("FAIL", focusCheck.constData(), "it did not show");
        Report("FAIL", escCheck.constData(), "it did not show");
        return;
    }
    Report(a.onDefault ? "PASS" : "FAIL", focusCheck.constData(), "focus on " + a.focus);
    Report(a.closedByEsc && afterEsc.isEmpty() ? "PASS" : "FAIL", escCheck.constData(),
           !a.closedByEsc ? QString("Esc left it open") : afterEsc);
}

frmPaint* WaitForEditor(int ms);
void Scribble(frmPaint* editor);
void EditorSaveAsAtTheEnd(frmVesk* window, const QString& folder = {});

// The program's questions on the X display: each opens with the keyboard focus on its default
// button, and Esc gives the answer that changes nothing. With `folder`, each is grabbed as
// question-<name>.png.
void Questions(frmVesk* window, const QString& folder) {
    const auto shot = [&](const char* name) {
        return folder.isEmpty() ? QString() : QString("question-") + name;
    };
    const auto named = [](const char* name) {
        return [name](QWidget* w) { return w->objectName() == name; };
    };

    // Closing with a changed picture: Esc keeps the window open with the picture.
    gPictureChanged = true;
    Answered a = EscapeQuestion([&] { window->close(); }, BoxDefault, folder, shot("close"));
    ReportQuestion("the close question", a,
                   window->isVisible() && gPictureChanged ? QString() : QString("the window closed"));
    gPictureChanged = false;

    // Closing while the paint editor holds unsaved drawing: the editor's own question, over it;
    // Esc is Cancel and keeps the program, the editor and its drawing.
    window->Image2_DblClick();
    if (frmPaint* editor = WaitForEditor(5000)) {
        Scribble(editor);
        a = EscapeQuestion([&] { window->close(); }, BoxDefault, folder, shot("close-editor"));
        ReportQuestion("the editor's question at the close", a,
                       window->isVisible() && editor->isVisible() && gEditorChanged
                           ? QString()
                           : QString("a window closed or the drawing went"));
        editor->Command2_Click();
        Wait(300);
    } else {
        ReportQuestion("the editor's question at the close", Answered{}, QString());
    }

    // Save as onto a file that exists: Esc keeps the file.
    const QString existing = QDir::home().filePath("test-picture.png");
    bool replace = true;
    a = EscapeQuestion([&] { replace = filedialog::ReplaceAgreed(existing, "Save As", window); }, BoxDefault,
                       folder, shot("replace"));
    ReportQuestion("the replace question", a,
                   replace ? QString("Esc agreed to replace the file") : QString());

    // A batch run's overwrite question: Esc is No.
    gOverwriteNo = false;
    a = EscapeQuestion([] { QuestionService::instance().execDialog(frmWarning::instance()); }, named("Yes"),
                       folder, shot("overwrite"));
    ReportQuestion("the overwrite question", a, gOverwriteNo ? QString() : QString("Esc did not answer No"));

    // The filters refuse a TIFF picture with the program's own message box.
    const QString type = window->strExtDef;
    window->strExtDef = "tif";
    a = EscapeQuestion([&] { window->btnSharpen_Click(); }, named("OK"), folder, shot("tiff"));
    window->strExtDef = type;
    ReportQuestion("the TIFF filter message", a, QString());

    // A typed size not applied before a save: Esc is No and keeps the size.
    window->chgManual1 = true;
    a = EscapeQuestion([&] { frmWarningSizeChng::ShowModal(window); }, named("btnYes"), folder,
                       shot("sizewarning"));
    ReportQuestion("the size warning", a, window->chgManual1 ? QString() : QString("Esc applied the size"));
    window->chgManual1 = false;

    // Make It Fit, modeless: it takes the keyboard with the focus on its button; Esc closes it.
    window->btnMakeFit_Click();
    frmMakeItFit* fit = frmMakeItFit::IfLoaded();
    Answered m;
    if (fit && WaitMapped(fit)) {
        m.shown = true;
        if (!folder.isEmpty()) Grab(folder, "question-makeitfit");
        QWidget* focus = QApplication::focusWidget();
        m.focus = focus ? focus->objectName() : QString("nothing");
        m.onDefault = focus == fit->btnMakeFit;
        Run("xdotool", {"key", "Escape"});
        for (int i = 0; i < 60 && frmMakeItFit::IfLoaded(); ++i) Wait(50);
        m.closedByEsc = !frmMakeItFit::IfLoaded();
        if (frmMakeItFit* left = frmMakeItFit::IfLoaded()) left->close();
        Wait(300);
    }
    ReportQuestion("Make It Fit", m, QString());
}

// Once the event loop runs, waits for the folder dialog a command opens and accepts `path` in it.
void ChooseFolderInTheNextDialog(QObject* context, const QString& path) {
    QTimer::singleShot(0, context, [path] {
        for (int i = 0; i < 100; ++i) {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                WaitMapped(dialog);
                dialog->setDirectory(path);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            Wait(50);
        }
    });
}

// File > Open Folder chosen on the Stats tab with a folder of many large pictures: the screen
// while the strip fills, showing its thumbnails as they come and the progress in the status bar.
void FolderFillShot(frmVesk* window, const QString& folder) {
    const QDir home = QDir::home();
    home.mkpath("filling");
    const QString first = home.filePath("filling/photo-001.png");
    testsupport::WriteGradientPicture(first, 2400, 1800);
    for (int i = 2; i <= 150; ++i)
        QFile::copy(first, home.filePath(QString("filling/photo-%1.png").arg(i, 3, 10, QChar('0'))));
    window->TabStrip1->setCurrentIndex(1);
    Wait(300);
    ChooseFolderInTheNextDialog(window, home.filePath("filling"));
    // Once a few thumbnails are in, the screen is saved once.
    bool grabbed = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (grabbed || !window->ThumbsFilling() || window->optThumb.size() < 6) return;
        grabbed = true;
        look.stop();
        Grab(folder, "main-folder-filling-from-stats");
    });
    look.start(20);
    window->mnuOpenFolder->trigger();
    look.stop();
    if (!grabbed) std::printf("no shot while the strip filled\n");
    Wait(300);
}

// The main window as a user meets it over photographs, at its default size on the Images tab:
// its strip holding a folder of them (~/Pictures/Lakes, which the status bar names), chosen with
// the Open Folder button, and one of them clicked there and shown. The window alone is saved; the
// Stats tab is brought back after.
void PhotoShot(frmVesk* window, const QString& folder) {
    const QDir home = QDir::home();
    home.mkpath("Pictures/Lakes");
    for (int i = 0; i < 6; ++i)
        WritePhotoLikePicture(
            home.filePath(QString("Pictures/Lakes/lake-%1.jpg").arg(i + 1, 2, 10, QChar('0'))), 1600, 1067,
            i);
    window->TabStrip1->setCurrentIndex(0);
    Wait(300);
    ChooseFolderInTheNextDialog(window, home.filePath("Pictures/Lakes"));
    window->btnOpenFolder_Click();
    for (int i = 0; i < 200 && window->ThumbsFilling(); ++i) Wait(50);
    window->optThumb_Click(1);
    Wait(500);
    GrabWindow(window, folder, "main-window-photo");
    window->TabStrip1->setCurrentIndex(1);
    Wait(300);
}

void Shots(frmVesk* window, const QString& folder) {
    QDir().mkpath(folder);
    QSize minimum = window->minimumSize();
    if (minimum.width() < 50 || minimum.height() < 50) minimum = window->minimumSizeHint();
    struct Size {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Size> sizes = {
        {"minimum",
         [&] {
             window->showNormal();
             window->resize(minimum);
         }},
        {"default",
         [&] {
             window->showNormal();
             window->resize(1016, 625);
         }},
        {"maximised", [&] { window->showMaximized(); }},
    };
    for (const auto& size : sizes) {
        size.apply();
        WaitMapped(window);
        Wait(500);
        for (int tab = 0; tab < 2; ++tab) {
            window->TabStrip1->setCurrentIndex(tab);
            Wait(300);
            Grab(folder, QString("main-%1-%2").arg(tab == 0 ? "images" : "stats", size.name));
        }
    }
    window->showNormal();
    window->resize(1016, 625);
    WaitMapped(window);

    // The strip holding a folder of pictures of several shapes, chosen with the Open Folder
    // button; then the test picture is opened again for the windows that follow.
    const QDir home = QDir::home();
    home.mkpath("holiday");
    const int shapes[][2] = {{640, 480}, {480, 640}, {900, 300}, {400, 400}, {300, 900}, {1024, 576},
                             {640, 480}, {500, 700}, {800, 200}, {600, 450}, {450, 600}, {700, 500}};
    for (int i = 0; i < int(std::size(shapes)); ++i)
        testsupport::WriteGradientPicture(
            home.filePath(QString("holiday/photo-%1.png").arg(i + 1, 2, 10, QChar('0'))), shapes[i][0],
            shapes[i][1]);
    // The folder dialog as it shows, answered with the folder once it is on screen.
    QTimer::singleShot(0, window, [&home, &folder] {
        for (int i = 0; i < 100; ++i) {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                WaitMapped(dialog);
                Grab(folder, "open-folder-dialog");
                dialog->setDirectory(home.filePath("holiday"));
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            Wait(50);
        }
    });
    window->TabStrip1->setCurrentIndex(0);
    window->btnOpenFolder_Click();
    Wait(500);
    Grab(folder, "main-folder");
    FolderFillShot(window, folder);
    PhotoShot(window, folder);
    window->OpenImage(home.filePath("test-picture.png"));
    Wait(300);

    window->btnMakeFit_Click();
    if (frmMakeItFit* fit = frmMakeItFit::IfLoaded()) {
        WaitMapped(fit);
        Grab(folder, "makeitfit");
        fit->close();
        Wait(300);
    }
    frmCustomAdd& presets = frmCustomAdd::Show();
    WaitMapped(&presets);
    Grab(folder, "presets");
    presets.close();
    Wait(300);
    // The icon creator as the icon saver shows it: the previews made from the picture.
    frmICO::instance().LoadBmp();
    frmICO::instance().LoadICO();
    ShowAndGrab(&frmICO::instance(), folder, "iconcreator");
    // The filter browser at the right of the main window, not of the screen.
    GrabMessage(folder, "filterbrowser", [window] { window->ShowFilterBrowser(0); });
    ShowAndGrab(&frmWarning::instance(), folder, "overwrite");
    ShowAndGrab(frmAbout::Get(), folder, "about");
    window->Image2_DblClick();
    frmPaint* editor = frmPaint::Get();
    WaitMapped(editor);
    Grab(folder, "editor");
    // At its smallest, with the Pencil and then the Rectangle: the window keeps its size and the
    // palette its place.
    const QSize shown = editor->size();
    editor->resize(editor->width(), 1);
    Wait(500);
    Grab(folder, "editor-smallest-pencil");
    editor->surface->optTools_MouseDown(EditingSurface::Rectangle, 1);
    editor->surface->optTools_Click(EditingSurface::Rectangle);
    Wait(300);
    Grab(folder, "editor-smallest-rectangle");
    editor->resize(shown);
    Wait(300);
    // A save into a folder that is not there, over the editor: the file as named and the system's
    // reason on a line of its own, as the main window's save says it.
    const QString named = editor->surface->mFileName;
    editor->surface->mFileName = QDir::home().filePath("no-such-folder/drawing.bmp");
    GrabMessage(folder, "editor-save-failed", [editor] { editor->surface->mnuSave_Click(); });
    editor->surface->mFileName = named;
    editor->surface->mnuWarp_Click();
    if (frmWarp* warp = frmWarp::Existing()) {
        WaitMapped(warp);
        Grab(folder, "warp");
        warp->cboTransformation->setCurrentIndex(1);
        Wait(300);
        Grab(folder, "warp-twist");
        warp->Unload();
        Wait(300);
    }
    editor->hide();
    Wait(200);
    window->Image6_Click();
    if (frmColorBal* balance = frmColorBal::Existing()) {
        WaitMapped(balance);
        Grab(folder, "colorbalance");
        balance->Unload();
        Wait(300);
    }
    window->btnCropQuick_Click();
    ShowAndGrab(frmCrop::Get(), folder, "crop");
    frmZoom::Get()->LoadPicture(DibToQImage(window->Canvas->DIB));
    ShowAndGrab(frmZoom::Get(), folder, "zoom");
    Questions(window, folder);
    EditorSaveAsAtTheEnd(window, folder);
    WizardShots(folder);
    WizardMessageShots(folder);
    WizardFinishShots(folder);
    WizardLoadingAndRunShots(folder);
    WizardModeShots(folder);
    LoadingWindowPlacement(folder);
    StoppingShot(folder);
    FailureList(folder);
    DiscQuestion(folder);
}

// The top-level X windows in the window manager's stacking order, bottom first.
std::vector<qulonglong> Stacking() {
    std::vector<qulonglong> ids;
    const QString out = Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const int hash = out.indexOf('#');
    if (hash < 0) return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = part.trimmed().toULongLong(&ok, 16);
        if (ok) ids.push_back(id);
    }
    return ids;
}

// A point of the widget's own background (no child control under it), in global coordinates.
std::optional<QPoint> BackgroundPoint(QWidget* w) {
    for (int y = 8; y < w->height() - 8; y += 6)
        for (int x = 8; x < w->width() - 8; x += 6)
            if (!w->childAt(x, y)) return w->mapToGlobal(QPoint(x, y));
    return std::nullopt;
}

// The window the window manager has made active.
qulonglong ActiveWindow() {
    const QString out = Run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const int hash = out.indexOf('#');
    bool ok = false;
    const qulonglong id = hash < 0 ? 0 : out.mid(hash + 1).split(',').first().trimmed().toULongLong(&ok, 16);
    return ok ? id : 0;
}

// Whether `front` lies above `behind` in the stacking order and is the active window; waits up
// to 3 s for the window manager to settle. `detail` tells what was seen last.
bool InFrontAndActive(QWidget* front, QWidget* behind, QString& detail) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const std::vector<qulonglong> stack = Stacking();
        const auto at = [&](qulonglong id) {
            return std::find(stack.begin(), stack.end(), id) - stack.begin();
        };
        const long frontAt = at(front->winId()), behindAt = at(behind->winId()), size = long(stack.size());
        const qulonglong active = ActiveWindow();
        detail = QString("stacking position %1, the other window %2 of %3; active window %4, this window %5")
                     .arg(frontAt)
                     .arg(behindAt)
                     .arg(size)
                     .arg(active, 0, 16)
                     .arg(front->winId(), 0, 16);
        if (frontAt < size && behindAt < size && frontAt > behindAt && active == front->winId()) return true;
    } while (t.elapsed() < 3000);
    return false;
}

// Answers each message box, as soon as it is mapped, with a real click on the button of the
// next caption in `answers`.
class Answerer {
public:
    explicit Answerer(QStringList answers) : answers_(std::move(answers)) {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    bool done() const { return answers_.isEmpty() && !answered_; }
    QStringList asked;

private:
    void poll() {
        // A box clicked already is on its way out.
        if (answered_ || answers_.isEmpty()) return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove('&') != answers_.front()) continue;
            answered_ = box;
            asked << box->text();
            answers_.pop_front();
            const QPoint c = b->mapToGlobal(b->rect().center());
            Run("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y())});
            Run("xdotool", {"click", "1"});
            return;
        }
    }
    QStringList answers_;
    QPointer<QMessageBox> answered_;
    QTimer timer_;
};

// Waits (bounded) for the answers to be given and their boxes gone.
bool WaitAnswered(const Answerer& answers, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!answers.done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answers.done();
}

void RealClick(QWidget* w) {
    const QPoint c = w->mapToGlobal(w->rect().center());
    Run("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y())});
    Run("xdotool", {"click", "1"});
}

void DoubleClick(QWidget* w) {
    const QPoint c = w->mapToGlobal(w->rect().center());
    Run("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y())});
    Run("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
}

// Waits (bounded) for the paint editor to be on screen.
frmPaint* WaitForEditor(int ms) {
    QElapsedTimer t;
    t.start();
    frmPaint* editor = nullptr;
    while (t.elapsed() < ms && !((editor = frmPaint::IfLoaded()) && editor->isVisible()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return editor && editor->isVisible() && WaitMapped(editor) ? editor : nullptr;
}

void ReportInFront(const char* check, QWidget* front, QWidget* behind) {
    QString detail;
    const bool ok = InFrontAndActive(front, behind, detail);
    Report(ok ? "PASS" : "FAIL", check, detail);
}

// A point of `window`'s title bar that `cover` leaves free, as the X server has them.
std::optional<QPoint> FreeTitleBarPoint(const QWidget* window, const QWidget* cover) {
    const QRect frame = XFrame(window), covered = XFrame(cover), client = XGeometry(window);
    for (int y = frame.top() + 4; y < client.top() - 2; ++y)
        for (int x = frame.left() + 60; x < frame.right() - 140; x += 10)
            if (!covered.contains(x, y)) return QPoint(x, y);
    return std::nullopt;
}

// A real click at `point`, then waits (bounded) for the window manager to make `window` active.
void ClickToActivate(const QWidget* window, const QPoint& point) {
    Run("xdotool", {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())});
    Run("xdotool", {"click", "1"});
    QElapsedTimer t;
    t.start();
    while (ActiveWindow() != window->winId() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Wait(300);
}

// A short stroke of the editor's active tool.
void Scribble(frmPaint* editor) {
    EditingSurface* s = editor->surface;
    s->picPaint_MouseDown(1, 0, 5, 5);
    s->picPaint_MouseMove(1, 0, 60, 40);
    s->picPaint_MouseUp(1, 0, 60, 40);
}

// A real double-click on another thumbnail while the picture on screen is changed is one
// gesture: one save question, answered with a real click on No, then the editor on the
// double-clicked picture; Esc typed on the question keeps the picture, names it in the status
// bar and opens nothing.
void StripDoubleClick(frmVesk* window) {
    const char* opens = "a double-click on a thumbnail asks once and opens the editor on its picture";
    const char* keeps = "Esc on a double-click's question keeps the picture and opens nothing";
    QString home = QDir::homePath() + "/";
    window->BrowseOpenFolder(home);
    window->TabStrip1->setCurrentIndex(0);
    Wait(300);
    if (window->optThumb.size() < 2 || !window->optThumb[0]->isChecked()) {
        const QString detail = QString("%1 thumbnails, the first not shown").arg(window->optThumb.size());
        Report("FAIL", keeps, detail);
        Report("FAIL", opens, detail);
        return;
    }
    QToolButton* other = window->optThumb[1];
    const std::string shown = gCurrentFile;
    const std::string otherFile = QDir(home).filePath(other->property("Tag").toString()).toStdString();

    gPictureChanged = true;
    int asked = 0;
    QString named;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        ++asked;
        named = window->PanelText(2);
        escape.stop();
        Run("xdotool", {"key", "Escape"});
    });
    escape.start(100);
    DoubleClick(other);
    QElapsedTimer t;
    t.start();
    while ((asked == 0 || QApplication::activeModalWidget()) && t.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    escape.stop();
    frmPaint* editor = frmPaint::IfLoaded();
    if (asked != 1 || (editor && editor->isVisible()) || gCurrentFile != shown || !gPictureChanged ||
        named.toStdString() != shown || window->PanelText(2).toStdString() != shown)
        Report("FAIL", keeps,
               QString("asked %1 times, named %2 while asked, editor %3, on screen %4")
                   .arg(asked)
                   .arg(named)
                   .arg(editor && editor->isVisible() ? "open" : "closed")
                   .arg(QString::fromStdString(gCurrentFile)));
    else
        Report("PASS", keeps);

    Answerer answers({"No"});
    DoubleClick(other);
    const bool answered = WaitAnswered(answers);
    editor = WaitForEditor(5000);
    if (!answered || answers.asked.size() != 1)
        Report("FAIL", opens, "asked: " + answers.asked.join(" / "));
    else if (!editor)
        Report("FAIL", opens, "the editor did not open");
    else if (gCurrentFile != otherFile)
        Report("FAIL", opens, "the picture on screen is " + QString::fromStdString(gCurrentFile));
    else
        Report("PASS", opens);
    if (editor) editor->Command2_Click();
    Wait(300);
}

// The paint editor after the questions around it, with real clicks: it opens in front of the
// main window after the main window's save question; a thumbnail's double-click while it holds
// unsaved drawing asks its own question and leaves it in front; and an editor that stays open
// after its hand-back questions is in front and active.
void EditorStacking(frmVesk* window) {
    // The picture's folder in the strip, with a second picture beside the one on screen.
    QString folder = QDir::homePath() + "/";
    window->BrowseOpenFolder(folder);
    window->TabStrip1->setCurrentIndex(0);
    Wait(300);
    const auto unselected = [window]() -> QToolButton* {
        for (QToolButton* b : window->optThumb)
            if (!b->isChecked() && b->isVisible()) return b;
        return nullptr;
    };

    const char* opened = "the editor opens in front after the main window's save question";
    QToolButton* other = unselected();
    frmPaint* editor = nullptr;
    if (!other) {
        Report("FAIL", opened, QString("no second thumbnail among %1").arg(window->optThumb.size()));
    } else {
        gPictureChanged = true;
        Answerer answers({"No"});
        DoubleClick(other);
        WaitAnswered(answers);
        editor = WaitForEditor(5000);
        if (answers.asked.isEmpty())
            Report("FAIL", opened, "no save question was asked");
        else if (!editor)
            Report("FAIL", opened, "the editor did not open after: " + answers.asked.join(" / "));
        else
            ReportInFront(opened, editor, window);
    }

    const char* again = "the editor stays in front after its own question at a second opening";
    if (!editor) {
        window->Image2_DblClick();
        editor = WaitForEditor(5000);
    }
    if (!editor) {
        Report("FAIL", again, "the editor did not open");
        return;
    }
    Scribble(editor);
    if (QToolButton* first = unselected()) {
        Answerer answers({"No"});
        DoubleClick(first);
        if (!WaitAnswered(answers))
            Report("FAIL", again, "asked: " + answers.asked.join(" / "));
        else if (!editor->isVisible())
            Report("FAIL", again, "the editor is hidden");
        else
            ReportInFront(again, editor, window);
    } else {
        Report("FAIL", again, "no other thumbnail");
    }

    const char* stays = "the editor stays in front after its hand-back questions";
    Scribble(editor);
    Answerer answers({"No", "Cancel"});
    RealClick(editor->lblSave);
    if (!WaitAnswered(answers))
        Report("FAIL", stays, "asked: " + answers.asked.join(" / "));
    else if (!editor->isVisible() || frmPaint::IfLoaded() != editor)
        Report("FAIL", stays, "the editor closed");
    else
        ReportInFront(stays, editor, window);
    editor->Command2_Click();
    Wait(300);
}

// The editor's message that a picture cannot be opened, asked once its Open dialog has closed on a
// damaged file: answered with a real click, it leaves the editor in front of the main window and
// active, so the next click meant for the editor lands on it.
void EditorMessage(frmVesk* window) {
    const char* check = "the editor stays in front and active after its message";
    const QString damaged = QDir::home().filePath("damaged.jpg");
    QFile file(damaged);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(60, 'x'));
    file.close();
    window->Image2_DblClick();
    frmPaint* editor = WaitForEditor(5000);
    if (!editor) {
        Report("FAIL", check, "the editor did not open");
        return;
    }
    // The Open dialog, answered with the damaged picture once it is on screen.
    QTimer::singleShot(0, editor, [damaged] {
        for (int i = 0; i < 100; ++i) {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                WaitMapped(dialog);
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(damaged);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            Wait(50);
        }
    });
    Answerer answers({"OK"});
    editor->surface->mnuOpen->trigger();
    if (!WaitAnswered(answers) || answers.asked.isEmpty() || !answers.asked.front().startsWith("Cannot open"))
        Report("FAIL", check, "asked: " + answers.asked.join(" / "));
    else
        ReportInFront(check, editor, window);
    editor->Command2_Click();
    Wait(300);
}

// The program's own close while the paint editor holds unsaved drawing: Alt+F4 typed on the X
// keyboard with the main window active asks the editor's save question, over the editor brought
// in front; a real click on Cancel keeps the program with both windows and the drawing, the
// editor in front and active.
void EditorAtTheEnd(frmVesk* window) {
    const char* asked = "the program's close asks the editor's save question over the editor";
    const char* kept = "Cancel at the editor's question keeps the program, the editor and its drawing";
    window->Image2_DblClick();
    frmPaint* editor = WaitForEditor(5000);
    if (!editor) {
        Report("FAIL", asked, "the editor did not open");
        Report("FAIL", kept, "the editor did not open");
        return;
    }
    Scribble(editor);
    const QImage drawn = editor->surface->Picture();
    // The main window made active by a real click on its title bar.
    if (const std::optional<QPoint> point = FreeTitleBarPoint(window, editor))
        ClickToActivate(window, *point);

    // The question, once mapped: where it stands, then a real click on its Cancel.
    QString text, where;
    bool seen = false, centred = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen || !box) return;
        seen = true;
        WaitMapped(box);
        text = box->text();
        centred = CentredOver(box, editor, where);
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == "Cancel") RealClick(b);
    });
    poll.start();
    Run("xdotool", {"key", "alt+F4"});
    QElapsedTimer t;
    t.start();
    while (!(seen && !QApplication::activeModalWidget()) && window->isVisible() && t.elapsed() < 10000)
        Wait(50);
    poll.stop();
    if (text.isEmpty())
        Report("FAIL", asked,
               (window->isVisible() ? QString("no question was asked") : QString("the program closed")) +
                   QString(" (active window %1, the main window %2 at %4, the editor %3 at %5)")
                       .arg(ActiveWindow(), 0, 16)
                       .arg(window->winId(), 0, 16)
                       .arg(editor->winId(), 0, 16)
                       .arg(FrameText(XFrame(window)), FrameText(XFrame(editor))));
    else
        Report(text == "Do you want to save the changes?" && centred ? "PASS" : "FAIL", asked,
               "\"" + text + "\": " + where);

    if (!window->isVisible() || frmPaint::IfLoaded() != editor || !editor->isVisible())
        Report("FAIL", kept, "a window closed");
    else if (editor->surface->Picture() != drawn || !gEditorChanged)
        Report("FAIL", kept, "the drawing is gone");
    else
        ReportInFront(kept, editor, window);
    // Hidden, the editor lets the program's last close go without a question.
    editor->Command2_Click();
    Wait(300);
}

qulonglong TransientFor(const QWidget* w);

// Where window `id` stands in the window manager's stacking order `stack`, bottom first; the
// order's size when it is not there.
long StackedAt(const std::vector<qulonglong>& stack, qulonglong id) {
    return long(std::find(stack.begin(), stack.end(), id) - stack.begin());
}

// The program's close through File > Exit, typed on the X keyboard with the main window active,
// while the paint editor holds unsaved drawing, and Return at the editor's question: the Save As
// dialog that saves the drawing opens over the editor, owned by it (WM_TRANSIENT_FOR), centred on
// it, with the editor kept in front of the main window, as the window manager has them once it has
// framed and placed the dialog where the program put it. The editor is moved off the main window's
// centre first, so that a dialog centred on the main window is told apart. With `folder`, the
// screen is grabbed as save-as-over-editor.png. Then the name of a folder that stands there,
// typed on the X keyboard with Return, enters the folder and saves nothing. The dialog is then
// cancelled, which keeps the program and the drawing.
void EditorSaveAsAtTheEnd(frmVesk* window, const QString& folder) {
    const char* over = "Yes at the editor's question at the close opens the Save As dialog over the editor";
    const char* front = "the editor stays in front of the main window under its Save As dialog";
    const char* entered = "a folder's name typed in the editor's Save As dialog and Return enter the folder";
    const char* keptCheck = "Cancel at the Save As dialog keeps the program, the editor and its drawing";
    window->Image2_DblClick();
    frmPaint* editor = WaitForEditor(5000);
    if (!editor) {
        Report("FAIL", over, "the editor did not open");
        Report("FAIL", front, "the editor did not open");
        Report("FAIL", entered, "the editor did not open");
        Report("FAIL", keptCheck, "the editor did not open");
        return;
    }
    Scribble(editor);
    QString typedFolder, enteredWhy = "the dialog did not open";
    bool enteredFolder = false;
    const QRect area = editor->screen()->availableGeometry();
    editor->move(area.topLeft() + QPoint(20, 20));
    Settle(editor);
    if (const std::optional<QPoint> point = FreeTitleBarPoint(window, editor))
        ClickToActivate(window, *point);

    // Return on the question once it is mapped; then, once the dialog is placed, where it stands.
    QString asked, where, stacking, shown;
    bool answered = false, seen = false, centred = false, inFront = false;
    qulonglong owner = 0;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && !answered) {
            answered = true;
            asked = box->text();
            Wait(300);
            Run("xdotool", {"key", "Return"});
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || seen) return;
        seen = true;
        poll.stop();
        Settle(dialog);
        shown = dialog->windowTitle();
        owner = TransientFor(dialog);
        centred = CentredOver(dialog, editor, where);
        const std::vector<qulonglong> stack = Stacking();
        const long dialogAt = StackedAt(stack, dialog->winId()), editorAt = StackedAt(stack, editor->winId()),
                   mainAt = StackedAt(stack, window->winId()), size = long(stack.size());
        inFront =
            dialogAt < size && editorAt < size && mainAt < size && dialogAt > editorAt && editorAt > mainAt;
        stacking = QString("stacking positions: the dialog %1, the editor %2, the main window %3 of %4")
                       .arg(dialogAt)
                       .arg(editorAt)
                       .arg(mainAt)
                       .arg(size);
        if (!folder.isEmpty()) Grab(folder, "save-as-over-editor");
        // A folder beside the name the dialog offers, its name typed over that name.
        const QDir start = dialog->directory();
        typedFolder = start.absoluteFilePath("typed folder");
        const QStringList before = start.entryList(QDir::Files);
        if (!QDir().mkpath(typedFolder)) {
            enteredWhy = "the folder could not be made";
        } else {
            Run("xdotool", {"key", "ctrl+a"});
            Run("xdotool", {"type", "--delay", "20", "typed folder"});
            Run("xdotool", {"key", "Return"});
            QElapsedTimer entering;
            entering.start();
            while (dialog->isVisible() && dialog->directory().absolutePath() != typedFolder &&
                   entering.elapsed() < 5000)
                Wait(50);
            const bool open = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
            const bool inside = dialog->directory().absolutePath() == typedFolder;
            const bool nothingSaved = start.entryList(QDir::Files) == before && QDir(typedFolder).isEmpty();
            enteredFolder = open && inside && nothingSaved;
            enteredWhy = QString("the dialog %1, in %2; %3")
                             .arg(open ? "open" : "closed", dialog->directory().absolutePath(),
                                  nothingSaved ? "nothing saved" : "a file was saved");
        }
        dialog->reject();
    });
    poll.start();
    Run("xdotool", {"key", "alt+f"});
    QElapsedTimer t;
    t.start();
    while (!QApplication::activePopupWidget() && t.elapsed() < 5000) Wait(50);
    Run("xdotool", {"key", "x"});
    t.restart();
    while (!(seen && !QApplication::activeModalWidget()) && window->isVisible() && t.elapsed() < 15000)
        Wait(50);
    poll.stop();
    if (!seen) {
        const QString why =
            asked.isEmpty() ? QString("no question was asked") : "asked \"" + asked + "\", then no dialog";
        Report("FAIL", over, why);
        Report("FAIL", front, why);
    } else {
        Report(owner == editor->winId() && centred && asked == "Do you want to save the changes?" ? "PASS"
                                                                                                  : "FAIL",
               over,
               QString("\"%1\" after \"%2\", WM_TRANSIENT_FOR %3, the editor %4, the main window %5; %6")
                   .arg(shown, asked)
                   .arg(owner, 0, 16)
                   .arg(editor->winId(), 0, 16)
                   .arg(window->winId(), 0, 16)
                   .arg(where));
        Report(inFront ? "PASS" : "FAIL", front, stacking);
    }
    Report(enteredFolder ? "PASS" : "FAIL", entered, enteredWhy);
    if (!typedFolder.isEmpty()) QDir(typedFolder).rmdir(".");
    // The cancelled save keeps the program and the drawing; hidden, the editor lets the program's
    // last close go without a question.
    const bool kept = window->isVisible() && editor->isVisible() && gEditorChanged;
    Report(kept ? "PASS" : "FAIL", keptCheck,
           kept ? QString()
                : QString("the main window %1, the editor %2, its drawing %3")
                      .arg(window->isVisible() ? "shown" : "gone", editor->isVisible() ? "shown" : "gone",
                           gEditorChanged ? "unsaved" : "dropped"));
    editor->Command2_Click();
    Wait(300);
}

// ---- The file dialogs and the wizard on the smallest screen, where the program puts them.

// Runs `open` after a real click on `button`, answering each question with a real click on the
// next caption of `answers`, until a file dialog is mapped; reports whether that dialog, where the
// program put it, lies wholly within the screen's available area with its buttons and type list,
// centred on the main window as far as the area lets it; then cancels it. With `folder`, the
// screen is saved as `shot` first.
void ReportFileDialogOnScreen(const char* check, frmVesk* window, QWidget* button, const QStringList& answers,
                              const QString& folder = {}, const QString& shot = {}) {
    Answerer answerer(answers);
    bool seen = false, closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (seen || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
        seen = true;
        poll.stop();
        Settle(dialog);
        Wait(300);
        if (!folder.isEmpty()) Grab(folder, shot);
        const QRect area = dialog->screen()->availableGeometry();
        const QRect frame = XFrame(dialog);
        const QRect expected = CentredInside(frame.size(), XFrame(window), area);
        QStringList faults;
        if (!area.contains(frame)) faults << "outside the " + FrameText(area) + " area";
        if ((frame.topLeft() - expected.topLeft()).manhattanLength() > 40)
            faults << "centred on the main window it would stand at " + FrameText(expected);
        for (QWidget* part : {static_cast<QWidget*>(dialog->findChild<QDialogButtonBox*>("buttonBox")),
                              static_cast<QWidget*>(dialog->findChild<QComboBox*>("fileTypeCombo"))}) {
            const QRect at = part ? QRect(part->mapToGlobal(QPoint()), part->size()) : QRect();
            if (!part || !area.contains(at))
                faults << (part ? part->objectName() + " at " + FrameText(at) : QString("a part is missing"));
        }
        Report(faults.isEmpty() ? "PASS" : "FAIL", check,
               QString("\"%1\" at %2 %3").arg(dialog->windowTitle(), FrameText(frame), faults.join("; ")));
        dialog->reject();
        closed = true;
    });
    poll.start(50);
    RealClick(button);
    QElapsedTimer t;
    t.start();
    while (!closed && t.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    poll.stop();
    WaitAnswered(answerer, 2000);
    if (!seen) Report("FAIL", check, "no file dialog was mapped; asked: " + answerer.asked.join(" / "));
}

void SaveAsFromTheSaveButton(frmVesk* window, const QString& folder = {}, const QString& shot = {}) {
    ReportFileDialogOnScreen("the Save as dialog from the Save button within the screen over the main window",
                             window, window->btnSave, {}, folder, shot);
}

// A changed picture (Quick Sharpen, with a real click), then Open and Yes to the question whether
// to save it first: the Save as dialog that opens. `folder` and `shot` as above.
void SaveAsFromTheQuestion(frmVesk* window, const QString& folder = {}, const QString& shot = {}) {
    RealClick(window->btnSharpenQuick);
    QElapsedTimer t;
    t.start();
    while (!gPictureChanged && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!gPictureChanged) std::printf("Quick Sharpen did not change the picture\n");
    ReportFileDialogOnScreen(
        "the Save as dialog from the save-changes question within the screen over the "
        "main window",
        window, window->btnOpen, {"Yes"}, folder, shot);
}

// The window manager's owner of `w` (WM_TRANSIENT_FOR), 0 without one.
qulonglong TransientFor(const QWidget* w) {
    const QString out = Run("xprop", {"-id", QString::number(w->winId()), "WM_TRANSIENT_FOR"});
    const int hash = out.indexOf('#');
    bool ok = false;
    const qulonglong id = hash < 0 ? 0 : out.mid(hash + 1).trimmed().toULongLong(&ok, 16);
    return ok ? id : 0;
}

// The wizard opened from the main window is owned by it: a real click on the main window's title
// bar leaves the wizard above it, and F9 typed on the main window brings the wizard back active.
void WizardOwnedByTheMainWindow(frmVesk* window) {
    const char* owned = "the wizard is owned by the main window";
    const char* above = "the wizard stays above the main window after a click on it";
    const char* back = "F9 brings the wizard back in front and active";
    mdlGeneral::OpenMultiEditWizard("Resize");
    QPointer<frmMultiEditWiz> wizard = frmMultiEditWiz::Instance();
    if (!wizard || !WaitMapped(wizard)) {
        for (const char* check : {owned, above, back}) Report("FAIL", check, "the wizard did not show");
        return;
    }
    Settle(wizard);
    const qulonglong owner = TransientFor(wizard);
    Report(owner == window->winId() ? "PASS" : "FAIL", owned,
           QString("WM_TRANSIENT_FOR %1, the main window %2").arg(owner, 0, 16).arg(window->winId(), 0, 16));

    const std::optional<QPoint> point = FreeTitleBarPoint(window, wizard);
    if (!point) {
        Report("FAIL", above, "the wizard covers the main window's title bar");
    } else {
        ClickToActivate(window, *point);
        const std::vector<qulonglong> stack = Stacking();
        const auto at = [&](qulonglong id) {
            return std::find(stack.begin(), stack.end(), id) - stack.begin();
        };
        const long wizardAt = at(wizard->winId()), mainAt = at(window->winId()), size = long(stack.size());
        Report(wizardAt < size && mainAt < size && wizardAt > mainAt ? "PASS" : "FAIL", above,
               QString("stacking position %1, the main window %2 of %3; active window %4")
                   .arg(wizardAt)
                   .arg(mainAt)
                   .arg(size)
                   .arg(ActiveWindow(), 0, 16));
    }

    // F9 goes to the main window, which has the keyboard now.
    Run("xdotool", {"key", "F9"});
    ReportInFront(back, wizard, window);
    frmMultiEditWiz::Unload();
    WaitGone(wizard);
}

// Opens `picture` as a user does: a real click on Open, the picture's name typed into the Open
// dialog, and Open.
void OpenThroughTheDialog(frmVesk* window, const QString& picture) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
        poll.stop();
        WaitMapped(dialog);
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(picture);
        static_cast<QDialog*>(dialog)->accept();
    });
    poll.start(50);
    RealClick(window->btnOpen);
    QElapsedTimer t;
    t.start();
    while (gCurrentFile != picture.toStdString() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    poll.stop();
    if (gCurrentFile != picture.toStdString()) std::printf("the picture did not open\n");
    Wait(500);
}

// The checks of the file dialogs and the wizard on the smallest screen.
void DialogsSmoke(frmVesk* window, const QString& picture) {
    WaitMapped(window, 10000);
    Settle(window);
    OpenThroughTheDialog(window, picture);
    // The Save as dialog is kept from one use to the next: the question's is its second.
    SaveAsFromTheSaveButton(window);
    SaveAsFromTheQuestion(window);
    gPictureChanged = false;
    ReportFileDialogOnScreen("the Open dialog within the screen over the main window", window,
                             window->btnOpen, {});
    WizardOwnedByTheMainWindow(window);
}

// ---- The main window's save question at the wizard's Finish, where the program puts the windows.

// A real click on the quick-size row of `key`, scrolled into view first as a user scrolls to it;
// waits (bounded) for the window to have chosen it.
void ClickQuickSize(frmVesk* window, const QString& key) {
    QTreeWidget* list = window->cboQuickSize;
    QTreeWidgetItem* row = window->QuickSizeRow(key);
    if (!row || !list->isVisible()) return;
    list->scrollToItem(row);
    const QRect r = list->visualItemRect(row);
    const QPoint c =
        list->viewport()->mapToGlobal(QPoint(r.left() + std::min(20, r.width() / 2), r.center().y()));
    Run("xdotool", {"mousemove", "--sync", QString::number(c.x()), QString::number(c.y())});
    Run("xdotool", {"click", "1"});
    QElapsedTimer t;
    t.start();
    while (window->SelectedQuickSize() != key && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// What of the main window a command that stopped at its question must leave as it was.
struct MainWindowState {
    QImage picture;
    std::string file;
    QString listFolder, status, quickSize;
    bool changed = false;

    static MainWindowState Of(const frmVesk* window) {
        return {DibToQImage(window->Canvas->DIB), gCurrentFile,
                window->filHidden->Path(),        window->PanelText(2),
                window->SelectedQuickSize(),      gPictureChanged};
    }
    // What differs in `now`; empty when nothing does.
    QStringList Differences(const MainWindowState& now) const {
        QStringList d;
        const auto compare = [&d](const char* what, const QString& was, const QString& is) {
            if (is != was) d << QString("%1 \"%2\", was \"%3\"").arg(what, is, was);
        };
        compare("the file", QString::fromStdString(file), QString::fromStdString(now.file));
        compare("the file list's folder", listFolder, now.listFolder);
        compare("the status bar", status, now.status);
        compare("the quick size", quickSize, now.quickSize);
        if (now.picture != picture)
            d << QString("the picture is %1x%2, was %3x%4 with other pixels")
                     .arg(now.picture.width())
                     .arg(now.picture.height())
                     .arg(picture.width())
                     .arg(picture.height());
        if (changed && !now.changed) d << "the picture is no longer changed";
        return d;
    }
};

// A changed picture on the main window (a quick-size row other than "Original Size" and Quick
// Sharpen, each with a real click), then the wizard over a folder of one picture, Next page by
// page, "Open the newly resized pictures" and a real click on Finish: the main window's open asks
// about its picture first, over the wizard, in front and active with the focus on its default
// button; Esc typed on the X keyboard answers it, leaves the main window's picture (still
// changed), its file, the folder of its file list, its status bar and its quick size as they
// were, and the main window active again. The target folder is listed and "Original Size" chosen
// only once the open goes on, so those are what an open that lists and chooses first changes.
void FinishQuestionSmoke(frmVesk* window, const QString& picture) {
    const QString question = "the save question after the wizard's Finish";
    const QByteArray over = (question + " opens over the wizard, in front and active").toUtf8();
    const QByteArray keeps = ("Esc at " + question + " keeps the main window as it was").toUtf8();
    const QByteArray active = ("the main window is active again after Esc at " + question).toUtf8();
    const auto failAll = [&](const QString& why) {
        for (const QByteArray& check : {over, keeps, active}) Report("FAIL", check.constData(), why);
        ReportQuestion(question, Answered{}, QString());
    };
    WaitMapped(window, 10000);
    Settle(window);
    window->OpenImage(picture);
    const QString shownSize = "AOL Messenger Icon";
    ClickQuickSize(window, shownSize);
    RealClick(window->btnSharpenQuick);
    QElapsedTimer t;
    t.start();
    while (!gPictureChanged && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (gCurrentFile != picture.toStdString() || window->SelectedQuickSize() != shownSize ||
        !gPictureChanged) {
        failAll(QString("the picture on screen is \"%1\", its quick size \"%2\", %3")
                    .arg(QString::fromStdString(gCurrentFile), window->SelectedQuickSize(),
                         gPictureChanged ? "changed" : "unchanged"));
        return;
    }
    const MainWindowState before = MainWindowState::Of(window);

    const QString source = WizardSource("finish-photos", 1);
    mdlGeneral::OpenMultiEditWizard("Resize");
    QPointer<frmMultiEditWiz> wizard = frmMultiEditWiz::Instance();
    if (!wizard || !WaitMapped(wizard)) {
        failAll("the wizard did not show");
        return;
    }
    Settle(wizard);
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(source + "/");
    wizard->txtTgtFolder->setText(source + "-out/");
    for (int page = 0; wizard && wizard->CurrentStep != frmMultiEditWiz::Page::Finish && page < 6; ++page)
        DismissMessages([&wizard] { wizard->cmdNext_Click(); });
    if (!wizard || wizard->CurrentStep != frmMultiEditWiz::Page::Finish || !wizard->cmdFinish->isVisible()) {
        failAll("the wizard did not reach its finish page");
        return;
    }
    wizard->optOpenCorvel->setChecked(true);
    const qulonglong wizardId = wizard->winId();

    // The question as it stands once mapped; any question after it is counted and dismissed, so
    // that the run goes on.
    QString text, where, front;
    qulonglong owner = 0;
    bool centred = false, inFront = false;
    QPointer<QWidget> first;
    int later = 0;
    QTimer extra;
    QObject::connect(&extra, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!first || !modal || modal == first || !modal->isVisible()) return;
        ++later;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    extra.start(100);
    const Answered a = EscapeQuestion(
        [&] {
            RealClick(wizard->cmdFinish);
            QElapsedTimer finishing;
            finishing.start();
            while (wizard && finishing.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        },
        BoxDefault, {}, {},
        [&](QWidget* box) {
            first = box;
            Settle(box);
            if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
            owner = TransientFor(box);
            if (wizard) {
                centred = CentredOver(box, wizard, where);
                inFront = InFrontAndActive(box, wizard, front);
            }
        });
    extra.stop();
    if (!a.shown)
        Report("FAIL", over.constData(), "nothing was asked");
    else
        Report(
            text.startsWith("The picture appears to have changed.") && owner == wizardId && centred && inFront
                ? "PASS"
                : "FAIL",
            over.constData(),
            QString("\"%1...\", WM_TRANSIENT_FOR %2, the wizard %3, the main window %4; %5; %6")
                .arg(text.left(40))
                .arg(owner, 0, 16)
                .arg(wizardId, 0, 16)
                .arg(window->winId(), 0, 16)
                .arg(where, front));
    ReportQuestion(question, a, later == 0 ? QString() : QString("%1 more questions were asked").arg(later));

    const QStringList differences = before.Differences(MainWindowState::Of(window));
    Report(a.shown && differences.isEmpty() ? "PASS" : "FAIL", keeps.constData(),
           a.shown ? differences.join("; ") : QString("nothing was asked"));

    t.restart();
    while (!(ActiveWindow() == window->winId() && window->isActiveWindow()) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qulonglong activeId = ActiveWindow();
    Report(activeId == window->winId() && window->isActiveWindow() ? "PASS" : "FAIL", active.constData(),
           QString("active window %1, the main window %2%3")
               .arg(activeId, 0, 16)
               .arg(window->winId(), 0, 16)
               .arg(window->isActiveWindow() ? "" : ", which Qt does not have active"));
    // The picture is let go, so that the program's close asks nothing.
    gPictureChanged = false;
}

void Smoke(frmVesk* window, const QString& picture) {
    if (WaitMapped(window, 10000))
        Report("PASS", "main window appears");
    else
        Report("FAIL", "main window appears", "not mapped within 10 s");
    window->OpenImage(picture);
    Wait(500);

    window->btnMakeFit_Click();
    frmMakeItFit* fit = frmMakeItFit::IfLoaded();
    if (!fit || !WaitMapped(fit)) {
        Report("FAIL", "Make It Fit opens", "not mapped within 5 s");
    } else {
        // Where the window manager has put them both.
        const QRect fitFrame = XFrame(fit), mainFrame = XFrame(window);
        const std::vector<qulonglong> stack = Stacking();
        const auto at = [&](qulonglong id) {
            return std::find(stack.begin(), stack.end(), id) - stack.begin();
        };
        const auto fitAt = at(fit->winId()), mainAt = at(window->winId());
        if (fitAt < static_cast<long>(stack.size()) && mainAt < static_cast<long>(stack.size()) &&
            fitAt > mainAt)
            Report("PASS", "Make It Fit in front of the main window");
        else
            Report("FAIL", "Make It Fit in front of the main window",
                   QString("stacking position %1, main window %2 of %3")
                       .arg(fitAt)
                       .arg(mainAt)
                       .arg(stack.size()));
        const QPoint offCentre = fitFrame.center() - mainFrame.center();
        if (offCentre.manhattanLength() <= 40)
            Report("PASS", "Make It Fit centred on the main window");
        else
            Report("FAIL", "Make It Fit centred on the main window",
                   QString("its centre is %1,%2 off").arg(offCentre.x()).arg(offCentre.y()));
        const QRect screen = fit->screen()->geometry();
        if (screen.contains(fitFrame))
            Report("PASS", "Make It Fit inside the screen");
        else
            Report("FAIL", "Make It Fit inside the screen",
                   QString("frame %1,%2 %3x%4 on a %5x%6 screen")
                       .arg(fitFrame.x())
                       .arg(fitFrame.y())
                       .arg(fitFrame.width())
                       .arg(fitFrame.height())
                       .arg(screen.width())
                       .arg(screen.height()));

        // A click on the background, then the pointer moves on with the button up. Each move
        // returns once the pointer is there (--sync); a window that followed it would be moved
        // by the window manager as it sees the motion.
        if (const auto point = BackgroundPoint(fit)) {
            Run("xdotool", {"mousemove", "--sync", QString::number(point->x()), QString::number(point->y())});
            Wait(300);
            Run("xdotool", {"click", "1"});
            Wait(600);
            const QPoint before = XFrame(fit).topLeft();
            Run("xdotool", {"mousemove", "--sync", QString::number(point->x() + 160),
                            QString::number(point->y() + 120)});
            Wait(600);
            Run("xdotool", {"mousemove", "--sync", QString::number(point->x() + 220),
                            QString::number(point->y() + 180)});
            Wait(600);
            const QPoint after = XFrame(fit).topLeft();
            if (after == before)
                Report("PASS", "Make It Fit stays put after a click");
            else
                Report("FAIL", "Make It Fit stays put after a click",
                       QString("Make It Fit follows the pointer after one click on its background "
                               "(moved from %1,%2 to %3,%4 with the button up)")
                           .arg(before.x())
                           .arg(before.y())
                           .arg(after.x())
                           .arg(after.y()));
            // Ends a move the window may still be in.
            Run("xdotool", {"click", "1"});
            Wait(300);
        } else {
            Report("FAIL", "Make It Fit stays put after a click", "no background point found");
        }
        fit->close();
        Wait(300);
    }

    // The Save dialog: answered with Cancel as soon as it is mapped.
    QString seen;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        seen = QString("%1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    poll.start();
    QTimer::singleShot(15000, &poll, &QTimer::stop);
    window->btnSave_Click();
    Wait(300);
    poll.stop();
    if (seen.startsWith("QFileDialog") || seen.contains("Save", Qt::CaseInsensitive))
        Report("PASS", "the Save dialog opens", seen);
    else
        Report("FAIL", "the Save dialog opens", seen.isEmpty() ? "no dialog was mapped" : seen);

    Questions(window, QString());
    StripDoubleClick(window);
    EditorStacking(window);
    EditorMessage(window);
    EditorAtTheEnd(window);
    EditorSaveAsAtTheEnd(window);

    // Maximised by the window manager, the sidebar keeps to the picture view's right edge. The
    // check waits (bounded) until the window has its maximised size and the window manager has
    // placed it, then lets it lay out.
    const QSize normal = window->size();
    window->showMaximized();
    QElapsedTimer maximising;
    maximising.start();
    while (!(window->isMaximized() && window->size() != normal) && maximising.elapsed() < 10000) Wait(50);
    Settle(window);
    Wait(300);
    const QRect view = window->Canvas->geometry(), side = window->frmQuickEditor->geometry();
    if (view.contains(side) && view.right() - side.right() < 40 &&
        !side.intersects(window->FrmControls->geometry()))
        Report("PASS", "the sidebar keeps its place when maximised");
    else
        Report("FAIL", "the sidebar keeps its place when maximised",
               QString("sidebar at %1,%2 in a view %3,%4 %5x%6")
                   .arg(side.x())
                   .arg(side.y())
                   .arg(view.x())
                   .arg(view.y())
                   .arg(view.width())
                   .arg(view.height()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    QApplication::setQuitOnLastWindowClosed(false);
    const QString mode = argc > 1 ? argv[1] : "shots";
    const QString folder = argc > 2 ? argv[2] : "screenshots";
    const QString picture = WriteTestPicture();
    InstallMainWindow();
    if (!basThumbs::Main()) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    QTimer::singleShot(0, [&] {
        frmVesk* window = frmVesk::Instance();
        if (!window) {
            std::fprintf(stderr, "no main window\n");
            QCoreApplication::exit(2);
            return;
        }
        if (mode == "smoke") {
            Smoke(window, picture);
        } else if (mode == "wizard") {
            WizardSmoke();
        } else if (mode == "dialogs") {
            DialogsSmoke(window, picture);
        } else if (mode == "finish-question") {
            FinishQuestionSmoke(window, picture);
        } else if (mode == "wizard-shots") {
            WizardPlacedShots(folder);
            OpenThroughTheDialog(window, picture);
            SaveAsFromTheSaveButton(window, folder, "save-as-from-save-button");
            SaveAsFromTheQuestion(window, folder, "save-as-from-question");
            gPictureChanged = false;
        } else {
            window->OpenImage(picture);
            Shots(window, folder);
        }
        // The window's own close ends the program; a watchdog reports a close that hangs.
        QTimer::singleShot(20000, [] {
            std::fprintf(stderr, "the program did not end after its window closed\n");
            QCoreApplication::exit(3);
        });
        window->close();
    });
    const int loop = app.exec();
    const int end = programend::EndOfProgram();
    const int rc = loop != 0 ? loop : end;
    if (mode == "smoke" && rc == 0) Report("PASS", "the program closes cleanly");
    return rc;
}
