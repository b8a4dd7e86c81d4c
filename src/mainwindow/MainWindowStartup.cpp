#include "mainwindow/MainWindowStartup.h"

#include "batch/AltRuns.h"
#include "controls/SkinsAndColors.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmVeskServices.h"
#include "output/SaverHost.h"
#include "platform/qt/QtClipboard.h"
#include "shell/MainWindowServices.h"
#include "shell/basThumbsMain.h"

void InstallMainWindow() {
    // The window is made on first use and lives until the process ends.
    mainwindow_services::SetFactory([]() -> MainWindowServices* {
        frmVesk* window = frmVesk::Instance();
        if (!window) window = new frmVesk;
        saverhost::Register(&window->Services());
        altruns::Register(&frmVesk::AltRunHost());
        return &window->Services();
    });
    basThumbs::Hooks& hooks = basThumbs::hooks();
    hooks.setColors = [](QWidget* window) { SkinsAndColors::SetColors(window); };
    hooks.toolBarButtonClick = [](const QString& key) {
        if (frmVesk* window = frmVesk::Instance()) window->ToolBar_ButtonClick(key);
    };
    // Copy and Paste go through the desktop's clipboard.
    InstallQtClipboard();
}
