// The settings store's writes per action, through the real windows offscreen on fresh user
// folders: the first start, an open by path, the wizard's Next on its folders page and its run
// over a folder with one subfolder, and the main window's close. Each write locks the store,
// reads it, writes and syncs a new file and renames it over the old one; on a disk busy with
// other writes each sync can wait a tenth of a second or more, so the writes an action makes
// are what it costs there. Then a store whose file refuses every write (read-only): one key
// stored 50,000 times, each store adding to what the run keeps for the file, and one read after
// them, which reads back what is kept.
//
//   bench_settings
//
// Prints one line an action, with the store's locks and replaced files (the counters the tests
// read), the changes kept that the files have not taken, and the action's seconds on this disk:
//   bench settings-<action> locks=<n> replaced=<n> kept=<n> seconds=<s>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/frmMultiEditWiz.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbsMain.h"

namespace fs = std::filesystem;

namespace {

bool WritePicture(const fs::path& path, int w, int h) {
    const std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x70);
    return codec::SavePng(path.string(), PixelView{w, h, pixels.data()}) == GpStatus::Ok;
}

void Measure(const char* action, const std::function<void()>& run) {
    const settings::StoreCounts before = settings::Counts();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const settings::StoreCounts after = settings::Counts();
    std::printf("bench settings-%s locks=%lld replaced=%lld kept=%lld seconds=%.3f\n", action,
                static_cast<long long>(after.locks - before.locks),
                static_cast<long long>(after.replacements - before.replacements),
                static_cast<long long>(after.kept), seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char base[] = "/tmp/lumarind-bench-settings.XXXXXX";
    if (!mkdtemp(base)) return 1;
    const fs::path home = base;
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    QApplication app(argc, argv);
    QuestionService& questions = QuestionService::instance();
    questions.setScripted(true);
    InstallMainWindow();
    // The end is measured as the window's close; the process ends when the bench is through.
    basThumbs::hooks().end = [] {};

    const fs::path src = home / "photos";
    const fs::path out = home / "small";
    fs::create_directories(src / "A");
    fs::create_directories(out);
    if (!WritePicture(src / "a.png", 64, 48) || !WritePicture(src / "b.png", 48, 64) ||
        !WritePicture(src / "A" / "c.png", 64, 48)) {
        std::fprintf(stderr, "bench_settings: cannot write the pictures\n");
        return 1;
    }

    // The update offer is declined and the welcome window closed unanswered.
    questions.queueAnswer(vb::vbNo);
    bool started = false;
    Measure("first-start", [&] { started = basThumbs::Main(); });
    frmVesk* window = frmVesk::Instance();
    if (!started || !window) {
        std::fprintf(stderr, "bench_settings: the main window did not start\n");
        return 1;
    }
    Measure("open", [&] { window->OpenImage(QString::fromStdString((src / "a.png").string())); });

    mdlGeneral::OpenMultiEditWizard("Resize");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return 1;
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(QString::fromStdString(src.string()));
    wizard->txtTgtFolder->setText(QString::fromStdString(out.string()));
    wizard->chkSubfoldersDo->setChecked(true);
    wizard->chkSubfolderPrompt->setChecked(false);
    Measure("wizard-folders-next", [&] { wizard->cmdNext_Click(); });
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    if (wizard->CurrentStep != frmMultiEditWiz::Page::Run) {
        std::fprintf(stderr, "bench_settings: the wizard stopped before its run page\n");
        return 1;
    }
    Measure("wizard-run", [&] { wizard->cmdNext_Click(); });
    if (!fs::exists(out / "A" / "c.png")) {
        std::fprintf(stderr, "bench_settings: the run wrote nothing into the subfolder\n");
        return 1;
    }

    gPictureChanged = false;
    Measure("close", [&] { window->close(); });
    delete window;

    // A settings file that refuses every write: read-only, which binds root too.
    constexpr int kRefusedStores = 50000;
    const std::string refused = "Refused";
    const fs::path refusedFile = settings::SettingsFilePath(refused);
    fs::create_directories(refusedFile.parent_path());
    if (std::FILE* f = std::fopen(refusedFile.c_str(), "wb")) {
        std::fputs("[Options]\nScale=Inches\n", f);
        std::fclose(f);
    }
    fs::permissions(refusedFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Measure("refused-stores", [&] {
        for (int i = 0; i < kRefusedStores; ++i)
            settings::SaveSetting(refused, "Options", "Scale", std::to_string(i));
    });
    std::string last;
    Measure("read-after-refused", [&] { last = settings::GetSetting(refused, "Options", "Scale"); });
    if (last != std::to_string(kRefusedStores - 1)) {
        std::fprintf(stderr, "bench_settings: the refused stores did not read back\n");
        return 1;
    }
    fs::remove_all(home);
    return 0;
}
