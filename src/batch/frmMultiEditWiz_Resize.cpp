#include "batch/frmMultiEditWiz.h"

// The resize page: quick sizes, the custom size and its unit, quality and destination.

void frmMultiEditWiz::wireResize() {}

void frmMultiEditWiz::seamQuickSizeChosen() {}
