#include "batch/frmMultiEditWiz.h"

// The picture page's preview, the rotation and effect choices and the row click.

void frmMultiEditWiz::wirePreview() {}

void frmMultiEditWiz::LoadImage(const QString& path, bool flag) {
    (void)path;
    (void)flag;
}

void frmMultiEditWiz::RotateImage(const QString& rotation) {
    (void)rotation;
}

void frmMultiEditWiz::ApplyPreviewEffect(const QString& effect) {
    (void)effect;
}

void frmMultiEditWiz::seamPreviewFirstPicture(const QString& path) {
    LoadImage(path);
}
