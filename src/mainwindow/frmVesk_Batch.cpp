// The main window's batch engine entry: the wizard's run over the hand-over list.
#include "batch/frmMultiEditWiz.h"
#include "mainwindow/frmVesk.h"

void frmVesk::listit() {
    batch::ListIt();
}
