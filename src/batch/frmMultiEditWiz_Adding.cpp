#include "batch/frmMultiEditWiz.h"

// Adding pictures by hand and the loading window with its preview copies.

void frmMultiEditWiz::wireAdding() {}

void frmMultiEditWiz::cmdAdd_Click() {}

void frmMultiEditWiz::seamShowLoadingWindow() {}

void frmMultiEditWiz::seamLoadingWindowAddImage(const QString& path) {
    (void)path;
}

void frmMultiEditWiz::seamHideLoadingWindow() {}

void frmMultiEditWiz::seamShowAddingWindow(const std::vector<QString>& names) {
    (void)names;
}
