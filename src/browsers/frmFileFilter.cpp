#include "browsers/frmFileFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
frmFileFilter* gLoaded = nullptr;
}  // namespace

const char* const frmFileFilter::kDefaultPattern = "*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.png";

frmFileFilter& frmFileFilter::Get() {
    if (!gLoaded) gLoaded = new frmFileFilter();
    return *gLoaded;
}

frmFileFilter* frmFileFilter::Loaded() {
    return gLoaded;
}

void frmFileFilter::Unload() {
    frmFileFilter* dialog = gLoaded;
    gLoaded = nullptr;
    if (!dialog) return;
    dialog->hide();
    // Cancel unloads from inside the dialog's own click; the object goes once that returns.
    dialog->deleteLater();
}

int frmFileFilter::Value(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

frmFileFilter::frmFileFilter() {
    setObjectName("frmFileFilter");
    setWindowTitle("File Fllter");
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* types = new QGroupBox("Image Type Filter:", this);
    auto* grid = new QGridLayout(types);
    chkFileTypeUse = new QCheckBox("Select specific image types:", types);
    chkFileTypeUse->setObjectName("chkFileTypeUse");
    grid->addWidget(chkFileTypeUse, 0, 0, 1, 2);
    auto typeBox = [&](QCheckBox*& box, const char* name, const char* caption, int row, int col) {
        box = new QCheckBox(caption, types);
        box->setObjectName(name);
        box->setChecked(true);
        box->setEnabled(false);
        grid->addWidget(box, row, col);
    };
    typeBox(chkJPEG, "chkJPEG", "JPEG (*.jpg, *.jpeg)", 1, 0);
    typeBox(chkGIF, "chkGIF", "GIF (*.gif)", 1, 1);
    typeBox(chkTIFF, "chkTIFF", "TIFF (*.tif)", 2, 0);
    typeBox(chkBMP, "chkBMP", "BMP (*.bmp)", 2, 1);
    typeBox(chkPNG, "chkPNG", "PNG (*.png)", 3, 0);

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addLayout(buttons);

    connect(chkFileTypeUse, &QCheckBox::clicked, this, [this] { chkFileTypeUse_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmFileFilter::chkFileTypeUse_Click() {
    const bool on = Value(chkFileTypeUse) == 1;
    for (QCheckBox* box : {chkBMP, chkGIF, chkJPEG, chkPNG, chkTIFF}) box->setEnabled(on);
}

void frmFileFilter::btnOK_Click() {
    hide();
}

void frmFileFilter::btnCancel_Click() {
    if (gLoaded == this) {
        Unload();
    } else {
        hide();
        deleteLater();
    }
}

QString frmFileFilter::FilePattern() const {
    if (Value(chkFileTypeUse) != 1) return kDefaultPattern;
    // A box counts only when it is plainly checked; greyed counts as not ticked.
    const std::pair<const QCheckBox*, const char*> pieces[] = {{chkBMP, "*.bmp"},
                                                               {chkGIF, "*.gif"},
                                                               {chkJPEG, "*.jpg;*.jpeg"},
                                                               {chkPNG, "*.png"},
                                                               {chkTIFF, "*.tif;*.tiff"}};
    QString pattern;
    for (const auto& [box, piece] : pieces) {
        if (Value(box) != 1) continue;
        if (!pattern.isEmpty()) pattern += ';';
        pattern += piece;
    }
    return pattern;
}
