// The main window's public operations that no control, menu item or other window reaches. They
// are part of the window's interface and do nothing: the older launchers (`mnuCDSS_Click`,
// `mnuCreate_Click`), which need not be built; the commands whose bodies are empty by design
// (`mnuChngFldrIco_Click`, `mnuBatch_Click`, `mnuIcon_Click`, `Batch`); and the save-and-open
// operations `Edit`, `mnuImage_Click` and `mnueditpaint_Click`, which would save the picture and
// start another program on it.
#include "mainwindow/frmVesk.h"

// ---- Older launchers ----
void frmVesk::mnuCDSS_Click() {}
void frmVesk::mnuCreate_Click() {}

// ---- Empty by design ----
void frmVesk::mnuChngFldrIco_Click() {}
void frmVesk::mnuBatch_Click() {}
void frmVesk::mnuIcon_Click() {}
void frmVesk::Batch() {}

// ---- Save and open in another program ----
void frmVesk::mnueditpaint_Click() {}
void frmVesk::mnuImage_Click() {}
void frmVesk::Edit() {}
