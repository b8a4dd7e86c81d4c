// Operations of the main window that later work fills in. Each block belongs to one area;
// whoever implements an area deletes its block here and writes the operations in a file of
// its own (frmVesk_<Area>.cpp).
#include <QString>

#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"

// ---- Editors and e-mail (pending) ----
void frmVesk::mnuCDSS_Click() {}  // pending
void frmVesk::mnuChngFldrIco_Click() {}  // pending
void frmVesk::mnuCreate_Click() {}  // pending
void frmVesk::mnuBatch_Click() {}  // pending
void frmVesk::mnueditpaint_Click() {}  // pending
void frmVesk::mnuIcon_Click() {}  // pending
void frmVesk::mnuImage_Click() {}  // pending
void frmVesk::Edit() {}  // pending

// ---- Batch engine and slide shows (pending, batch subsystem) ----
void frmVesk::Batch() {}  // pending
