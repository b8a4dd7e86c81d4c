#include "batch/frmMultiEditWiz.h"

// The folders page: browsing for the folders, the subfolder listing, the numbering check and
// the new-name dialog.

void frmMultiEditWiz::wireFolders() {}

int frmMultiEditWiz::seamCheckNumbersInFolder(const QString& folder) const {
    (void)folder;
    return 0;
}

bool frmMultiEditWiz::seamAskNewNameNumbering(int highest, bool& overwrite) {
    (void)highest;
    overwrite = false;
    return true;
}
