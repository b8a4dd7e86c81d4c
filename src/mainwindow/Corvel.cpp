/*
 * Passes requests on to the main window, the program's start-up and the wizard's quality list.
 * Operations that need the window fetch it through MainWindow(), which makes and loads it on
 * demand, so callers need no set-up call first.
 */
#include "mainwindow/Corvel.h"

#include <QComboBox>
#include <QLineEdit>

#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/frmVesk.h"
#include "shell/MainWindowServices.h"
#include "shell/WizardQuality.h"
#include "shell/basThumbsMain.h"

frmVesk& Corvel::MainWindow() {
    frmVesk* window = frmVesk::Instance();
    if (!window) {
        mainwindow_services::Get();  // the start-up factory makes the window and registers it
        window = frmVesk::Instance();
    }
    // Covers a factory call that left no window registered, so the dereferences below have an
    // object.
    if (!window) window = new frmVesk;
    // A window may exist without being loaded, so loading is checked separately from creation,
    // also for one found at the first lookup.
    if (!window->Loaded()) window->Form_Load();
    return *window;
}

void Corvel::CorvelShow() {
    basThumbs::Main();
}

bool Corvel::Export(const QString& name) {
    return MainWindow().Export(name);
}

void Corvel::OpenImage(const QString& path) {
    MainWindow().OpenImage(path);
}

void Corvel::OpenFolder(const QVariant& folder, bool flag) {
    (void)flag;
    // The folder reaches the dialog through this shared global rather than an argument, so it must
    // be set before Browse runs.
    gBrowseStartFolder = folder.toString().toStdString();
    MainWindow().Browse();
}

Corvel::Size Corvel::GetSize() {
    frmVesk& w = MainWindow();
    Size size;
    size.items = wizardquality::Items();
    size.currentsetting = wizardquality::Text();
    size.width = w.txtWidth->text();
    size.height = w.txtHeight->text();
    size.ScaleDefault = w.cboScale->currentText();
    for (int i = 0; i < w.cboScale->count(); ++i) size.Scale << w.cboScale->itemText(i);
    return size;
}

void Corvel::setScale(const QString& unit) {
    MainWindow().cboScale->setCurrentText(unit);
}

void Corvel::SetHeightWidth(const QVariant& height, const QVariant& width) {
    frmVesk& w = MainWindow();
    w.txtHeight->setText(height.toString());
    w.txtWidth->setText(width.toString());
}

void Corvel::SetQuickSize(const QVariant& value) {
    (void)value;
}

void Corvel::SetQuality(const QVariant& value) {
    (void)value;
}
