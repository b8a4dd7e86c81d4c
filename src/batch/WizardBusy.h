#pragma once
// The wizard held busy for one Next or one adding of pictures: Cancel meanwhile only marks it
// for unloading, and it goes once the work has unwound.
#include "batch/WindowBusy.h"
#include "batch/frmMultiEditWiz.h"

class WizardBusy : public WindowBusy {
public:
    explicit WizardBusy(frmMultiEditWiz& w) : WindowBusy(w.busy_, w.unloadPending_, w) {}
};
