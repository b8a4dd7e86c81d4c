#include <QApplication>

#include "app/Termination.h"
#include "mainwindow/MainWindowStartup.h"
#include "platform/qt/ProgramEnd.h"
#include "shell/basThumbsMain.h"

// Lumarind reads no command line: start-up builds its state from the settings store.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    // The program ends through its own commands (the main window's close, Exit), not when its
    // last window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    // A logout, Ctrl+C or a closed terminal ends the process whatever window is open, also
    // while start-up still shows its windows.
    termination::Watch();
    InstallMainWindow();
    // Start-up returns false when the program cannot start or was asked to end meanwhile; the
    // event loop ends once the program's own end may go ahead.
    if (basThumbs::Main()) app.exec();
    return programend::EndOfProgram();
}
