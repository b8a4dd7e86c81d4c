#include "batch/frmMultiEditWiz.h"

// The picture list's commands: moving, removing, captions, help, and dragging rows.

void frmMultiEditWiz::wireList() {}

void frmMultiEditWiz::ShowCaption() {}
