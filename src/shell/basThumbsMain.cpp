#include "shell/basThumbsMain.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/ProgramEnd.h"
#include "platform/qt/QuestionService.h"
#include "platform/qt/QueuedCall.h"
#include "shell/DialogPlacement.h"
#include "shell/MainWindowServices.h"
#include "shell/basThumbs.h"
#include "shell/frmCheck.h"
#include "shell/frmWelcome.h"

namespace basThumbs {

namespace {

// Pixels to the inch at 15 twips to the pixel.
constexpr int kDefaultPixelsPerInch = 96;

// The failed settings stores of this run.
struct StoreFailures {
    std::mutex mutex;
    bool messageDue = false;                       // the run's one message is on its way or shown
    std::optional<settings::StoreFailure> unsaid;  // its failure, until the message shows it
};

StoreFailures& storeFailures() {
    static StoreFailures failures;
    return failures;
}

// How often a message that waits for a question to close looks again.
constexpr int kQuestionCloseCheckMs = 200;

// Runs on the window thread. The message never opens inside another question or modal window
// (it waits until that has closed), and never once the end is under way: the end says it then.
void sayStoreFailure() {
    if (programend::Requested()) return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(kQuestionCloseCheckMs, QCoreApplication::instance(), &sayStoreFailure);
        return;
    }
    std::optional<settings::StoreFailure> failure;
    {
        StoreFailures& failures = storeFailures();
        const std::lock_guard lock(failures.mutex);
        failure.swap(failures.unsaid);
    }
    if (!failure) return;
    // What becomes of what the run stores: the store keeps it and writes it with the next store
    // that succeeds.
    const QString file = QString::fromStdString(failure->path);
    const QString reason = QString::fromLocal8Bit(failure->reason().c_str());
    const QString text =
        failure->unreadable
            ? QString(
                  "The settings file \"%1\" could not be read: %2.\n\nLumarind works with the default "
                  "settings. It keeps the settings it stores for as long as it runs, and writes them to "
                  "the file the next time it stores settings successfully.")
                  .arg(file, reason)
            : QString(
                  "The settings could not be stored in the file \"%1\": %2.\n\nLumarind goes on working. "
                  "It keeps the settings it could not store for as long as it runs, and writes them to "
                  "the file the next time it stores settings successfully.")
                  .arg(file, reason);
    MsgBox(text, vb::vbOKOnly | vb::vbExclamation);
}

// Told of every failed store, on the thread that stored, which may be a worker's: the message is
// left to the window thread. The end asks the store itself what is still not in the file.
void onStoreFailure(const settings::StoreFailure& failure) {
    {
        StoreFailures& failures = storeFailures();
        const std::lock_guard lock(failures.mutex);
        if (programend::Requested() || failures.messageDue) return;
        failures.messageDue = true;
        failures.unsaid = failure;
    }
    if (QCoreApplication* app = QCoreApplication::instance()) queuedcall::Post(app, &sayStoreFailure);
}

// A run starts with no failure said or to be said.
void watchSettingsStores() {
    {
        StoreFailures& failures = storeFailures();
        const std::lock_guard lock(failures.mutex);
        failures.messageDue = false;
        failures.unsaid.reset();
    }
    settings::SetFailureListener(&onStoreFailure);
}

// Stands in for starting GDI+: the codec layer has nothing to start, so a tiny JPEG encoded in
// memory shows that the picture libraries are there and work.
bool codecsWork() {
    const std::vector<uint8_t> pixels(2 * 2 * 4, 0x80);
    const PixelView view{2, 2, pixels.data()};
    std::vector<uint8_t> jpeg;
    return codec::EncodeJpeg(view, 90, jpeg) == GpStatus::Ok && !jpeg.empty();
}

// Each step after the codec check goes on with the next one if it fails.
template <typename Step>
void ignoringErrors(Step step) {
    try {
        step();
    } catch (...) {
    }
}

void prepareFolders() {
    if (!platform::StartFolders()) {
        // Work files must never land in the current folder: keep the folder's name even
        // though it could not be made, so that writing into it fails plainly.
        MsgBox("Error creating Directory");
        gWorkFolder = paths::WorkFolderFor(gDataFolder, static_cast<long>(::getpid()));
    }
    gDataFolder = paths::WithSlash(gDataFolder);
    gWorkFolder = paths::WithSlash(gWorkFolder);
    // The help, skins and other shipped files the program reads from the data folder.
    platform::SeedShippedTree(platform::AppPath(), gDataFolder);
}

void showWelcome(MainWindowServices* window) {
    gWelcomeChoice = 0;
    frmWelcome welcome(window ? window->window() : nullptr);
    QuestionService::instance().execDialog(welcome);
    gPictureChanged = false;

    if (gWelcomeChoice == 1) {
        if (window) window->openImage(QString());
    } else if (gWelcomeChoice == 2) {
        const QString last =
            QString::fromStdString(settings::GetSetting(settings::kAppName, "Images", "Last Opened", ""));
        if (!last.isEmpty() && QFileInfo(last).isFile() && window) {
            window->openImage(last);
            window->setExtDef(last);
            gPictureChanged = false;
        }
    }
}

}  // namespace

Hooks& hooks() {
    static Hooks h;
    return h;
}

ProgramVersionParts ProgramVersion() {
    ProgramVersionParts v;
    const QStringList parts = QString::fromLatin1(LUMARIND_VERSION).split('.');
    if (parts.size() > 0) v.major = parts[0].toInt();
    if (parts.size() > 1) v.minor = parts[1].toInt();
    if (parts.size() > 2) v.revision = parts[2].toInt();
    return v;
}

std::string VersionStamp(const ProgramVersionParts& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + std::to_string(v.revision);
}

QString VersionText(const ProgramVersionParts& v) {
    return QString::number(v.major) + "." + QString::number(v.minor) + "." + QString::number(v.revision);
}

bool Main() {
    watchSettingsStores();
    dialogplacement::Install();

    // Undo table: rows 1 to 25 lose their step names and sizes; columns 3 and 9 stay.
    for (int row = 1; row <= 25; ++row) {
        for (int col : {0, 1, 2, 4, 5, 6, 7, 8}) gUndoTable[row][col].clear();
    }

    prepareFolders();

    // What start-up stores (the version stamp, what the main window stores while it loads, the
    // first-run flag) is written in one update, before the first question.
    settings::Transaction startKeys;
    // The stamp joins minor and revision as the program always has; the update check compares
    // versions part by part and does not rely on it.
    settings::SaveSetting(settings::kAppName, "Version", "Version", VersionStamp(ProgramVersion()));
    settings::SaveSetting(settings::kAppName, "Version", "Ver", "0");

    bool codecsStarted = false;
    try {
        codecsStarted = hooks().startCodecs ? hooks().startCodecs() : codecsWork();
    } catch (...) {
        codecsStarted = false;
    }
    if (!codecsStarted) {
        startKeys.commit();
        MsgBox("Error loading GDI+!", vb::vbOKOnly | vb::vbCritical);
        return false;
    }
    gGdipToken = 1;

    MainWindowServices* window = nullptr;
    ignoringErrors([&] {
        window = mainwindow_services::Get();
        if (window) window->show();
    });
    // The default new size is 6 x 4 inches; in a stored unit other than inches, those inches
    // are shown in that unit, not the bare numbers 6 and 4.
    const QString scale =
        QString::fromStdString(settings::GetSetting(settings::kAppName, "Options", "Scale", "Inches"));
    const auto storedSize = [&scale](const char* key, int inches) {
        const std::string stored = settings::GetSetting(settings::kAppName, "Options", key, "");
        if (!stored.empty()) return QString::fromStdString(stored);
        const QString inUnit = scale.compare("Inches", Qt::CaseInsensitive) == 0
                                   ? QString()
                                   : PixelsToUnit(inches * kDefaultPixelsPerInch, scale);
        return inUnit.isEmpty() ? QString::number(inches) : inUnit;
    };
    ignoringErrors([&] {
        if (window) window->setScaleText(scale);
    });
    ignoringErrors([&] {
        if (window) window->setNewHeightText(storedSize("Height", 4));
    });
    ignoringErrors([&] {
        if (window) window->setNewWidthText(storedSize("Width", 6));
    });

    ignoringErrors([&] {
        if (window) window->layoutAfterStartup();
        desktop::DoEvents(4);
    });

    ignoringErrors([&] {
        if (window) window->createMainCommands();
        desktop::DoEvents(2);
    });

    // First run: the offer is made once per user, so the flag is set before asking.
    bool firstRun = false;
    ignoringErrors([&] {
        firstRun = settings::GetSetting(settings::kAppName, "Update", "FirstRun", "0") == "0";
        if (firstRun) settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    });
    startKeys.commit();
    bool checkRan = false;
    ignoringErrors([&] {
        if (!firstRun) return;
        if (MsgBox("Would you like to check for updates to the latest version?", vb::vbYesNo, "Update?") ==
            vb::vbYes) {
            checkRan = true;
            frmCheck::Get().DoIt();
        }
    });

    ignoringErrors([&] {
        if (checkRan || programend::Requested()) return;
        if (settings::GetSetting(settings::kAppName, "Welcome", "Show", "1") != "1") return;
        showWelcome(window);
    });

    desktop::DoEvents(1);
    return !programend::Requested();
}

void End() {
    // The process may end before an action that is under way (start-up, a command whose
    // question is open) ends its transaction: what it gathered is stored now.
    settings::WriteGathered();
    if (hooks().end) {
        hooks().end();
        return;
    }
    if (programend::Request(programend::Road::Close)) programend::SettingsStored();
}

void EndWithoutQuestions() {
    if (!programend::Request(programend::Road::TerminationRequest)) return;
    // The window stores its settings, closes and ends the program; without one, the end is asked
    // for here.
    if (MainWindowServices* window = mainwindow_services::IfLoaded())
        window->endWithoutQuestions();
    else
        End();
}

}  // namespace basThumbs
