/*
 * Builds the filter dialog in code and turns its ticked type boxes into the wildcard pattern for a
 * folder listing. The choices live only in the controls of the one dialog that gLoaded points to:
 * Get creates it, Unload lets go of it. The constructor fills typeBoxes_ from the format table,
 * chkFileTypeUse_Click enables or greys those boxes, and FilePattern reads them. OK hides the
 * dialog and keeps it loaded, while Cancel unloads it, so a reference from Get must not be kept
 * across ShowModal.
 */
#include "browsers/frmFileFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"
#include "shell/DialogPlacement.h"

namespace {
// The dialog has no parent, so nothing but Unload deletes it.
frmFileFilter* gLoaded = nullptr;

QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    // The first item added to an empty combo box becomes the current one, so the order of the
    // items also sets the default: "All images" for the ranges, "mb" for the size unit.
    c->addItems(items);
    return c;
}

QLineEdit* Field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* Box(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QPushButton* Select(QWidget* parent, const QString& caption) {
    return new QPushButton(caption, parent);
}

// A filter panel's first two controls: its use box on top, its range list below.
QGridLayout* RangePanel(QGroupBox* panel, QCheckBox*& use, const char* useName, const QString& useCaption,
                        QComboBox*& range, const char* rangeName) {
    // Both controls come back through the reference parameters, which sets the dialog's own member
    // pointers. The use box spans all four columns; columns 1 to 3 of the row below stay free for
    // the caller's label, field and button or unit.
    auto* grid = new QGridLayout(panel);
    use = Box(panel, useName, useCaption);
    range = Choice(panel, rangeName, {"All images", "Greater than", "Less than"});
    grid->addWidget(use, 0, 0, 1, 4);
    grid->addWidget(range, 1, 0);
    return grid;
}
}  // namespace

// Built once as a static, so it does not depend on a loaded dialog or on its ticks.
const QString frmFileFilter::kDefaultPattern = QString::fromStdString(pictureformats::WithEveryExtension(
    "*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.png", pictureformats::FilterBoxList()));

frmFileFilter& frmFileFilter::Get() {
    if (!gLoaded) gLoaded = new frmFileFilter();
    return *gLoaded;
}

frmFileFilter* frmFileFilter::Loaded() {
    return gLoaded;
}

void frmFileFilter::Unload() {
    frmFileFilter* dialog = gLoaded;
    // Cleared before the dialog is hidden and deleted, so a call of Get from here on creates a
    // fresh dialog instead of returning the one that is going away. A second Unload finds nullptr
    // and does nothing.
    gLoaded = nullptr;
    if (!dialog) return;
    dialog->hide();
    // An unload from inside the dialog's own click lets that click return first.
    dialog->deleteLater();
}

void frmFileFilter::ShowModal(QWidget* owner) {
    // Not parented to the owner: the choices outlive the wizard that opened the dialog.
    frmFileFilter& dialog = Get();
    if (owner) dialogplacement::PlaceOnOwner(&dialog, owner);
    // Once this returns, Cancel may have unloaded the dialog, so the reference must not be used
    // any more.
    QuestionService::instance().execDialog(dialog);
}

// The box must not be null. Callers here compare with 1, which makes a greyed box count as not
// ticked.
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
    setModal(true);
    // A dialog deleted by closing would leave gLoaded pointing at freed memory; deletion has to go
    // through Unload.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* types = new QGroupBox("Image Type Filter:", this);
    auto* grid = new QGridLayout(types);
    chkFileTypeUse = Box(types, "chkFileTypeUse", "Select specific image types:");
    grid->addWidget(chkFileTypeUse, 0, 0, 1, 2);
    // A box for each type the format table offers here, two a row below the use box.
    for (const pictureformats::PictureFormat* format : pictureformats::FilterBoxList()) {
        QCheckBox* box = Box(types, format->filterBox, QString::fromUtf8(format->filterBoxCaption));
        // Ticked but disabled, to match the use box, which starts unticked: turning the use box on
        // begins with all the types chosen.
        box->setChecked(true);
        box->setEnabled(false);
        // The number of boxes placed so far, read before this one is stored. The third box has
        // place 2 and goes to row 1 + 2 / 2 = 2, column 2 % 2 = 0.
        const int place = int(typeBoxes_.size());
        grid->addWidget(box, 1 + place / 2, place % 2);
        typeBoxes_.push_back({format, box});
    }
    // These have to follow the loop, because TypeBox searches typeBoxes_. A type the table does
    // not offer leaves its pointer null.
    chkBMP = TypeBox(codec::Format::Bmp);
    chkGIF = TypeBox(codec::Format::Gif);
    chkJPEG = TypeBox(codec::Format::Jpeg);
    chkPNG = TypeBox(codec::Format::Png);
    chkTIFF = TypeBox(codec::Format::Tiff);

    auto* size = new QGroupBox("File Size Filter:", this);
    QGridLayout* s = RangePanel(size, chkFileSizeuse, "chkFileSizeuse",
                                "Use specific file size range:", cboFileSize, "cboFileSize");
    txtFileSize = Field(size, "txtFileSize");
    cboKBMB = Choice(size, "cboKBMB", {"mb", "kb"});
    s->addWidget(new QLabel("File Size:", size), 1, 1);
    s->addWidget(txtFileSize, 1, 2);
    s->addWidget(cboKBMB, 1, 3);
    s->addWidget(Select(size, "Select Image"), 2, 3);

    auto* hw = new QGroupBox("Height and Width Filter", this);
    QGridLayout* h = RangePanel(hw, chkFileHWUse, "chkFileHWUse",
                                "Select a specific height and width range:", cboHW, "cboHW");
    txtWidth = Field(hw, "txtWidth");
    txtHeight = Field(hw, "txtHeight");
    h->addWidget(new QLabel("Width", hw), 1, 1);
    h->addWidget(txtWidth, 1, 2);
    h->addWidget(new QLabel("Height", hw), 2, 1);
    h->addWidget(txtHeight, 2, 2);
    h->addWidget(Select(hw, "Select Image"), 2, 3);

    auto* dates = new QGroupBox("Date Range:", this);
    QGridLayout* d = RangePanel(dates, chkFileDateUs, "chkFileDateUs", "Use specific date range",
                                cboDateRange, "cboDateRange");
    txtDate = Field(dates, "txtDate");
    d->addWidget(new QLabel("Date:", dates), 1, 1);
    d->addWidget(txtDate, 1, 2);
    d->addWidget(Select(dates, "Select"), 1, 3);

    auto* results = new QGroupBox("Filter Results:", this);
    auto* r = new QGridLayout(results);
    ucCanvas1 = new ucCanvas(results);
    ucCanvas1->setObjectName("ucCanvas1");
    ucCanvas1->setMinimumSize(120, 90);
    lvwResults = new QTreeWidget(results);
    lvwResults->setObjectName("lvwResults");
    lvwResults->setRootIsDecorated(false);
    lvwResults->setHeaderHidden(true);
    // Picture and result list span the five rows that the captions fill between them; the button
    // goes in row 5, under the list.
    r->addWidget(ucCanvas1, 0, 0, 5, 1);
    int row = 0;
    for (const char* caption : {"Name:", "Width:", "Height:", "File Size:", "Type:"})
        r->addWidget(new QLabel(caption, results), row++, 1);
    r->addWidget(lvwResults, 0, 2, 5, 1);
    r->addWidget(Select(results, "Test Filter"), 5, 2);

    btnOK = new CandyButton(this, "btnOK");
    btnOK->setCaption("OK");
    btnCancel = new CandyButton(this, "btnCancel");
    btnCancel->setCaption("Cancel");
    for (CandyButton* b : {btnOK, btnCancel}) b->setFixedSize(90, 26);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* panels = new QGridLayout;
    panels->addWidget(types, 0, 0);
    panels->addWidget(size, 0, 1);
    panels->addWidget(hw, 1, 0);
    panels->addWidget(dates, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(results);
    layout->addLayout(buttons);

    // The clicked signal comes from a click, not from setChecked. Code that sets the box itself
    // has to call chkFileTypeUse_Click to bring the type boxes in line.
    connect(chkFileTypeUse, &QCheckBox::clicked, this, [this] { chkFileTypeUse_Click(); });
    connect(btnOK, &CandyButton::Click, this, [this] { btnOK_Click(); });
    connect(btnCancel, &CandyButton::Click, this, [this] { btnCancel_Click(); });
}

void frmFileFilter::chkFileTypeUse_Click() {
    const bool on = Value(chkFileTypeUse) == 1;
    // Only the enabled state changes. The ticks stay, so switching the use box off and on again
    // brings back the same choice.
    for (const TypeBoxOf& type : typeBoxes_) type.box->setEnabled(on);
}

void frmFileFilter::btnOK_Click() {
    // The dialog stays in gLoaded with its ticks, which is how a later FilePattern finds them.
    accept();
    hide();
}

// The base class is named in the reject call because a plain reject() would run the override,
// which calls this method again without end.
void frmFileFilter::btnCancel_Click() {
    // Every choice is dropped with the dialog: the next listing or opening starts from the
    // defaults, all six types.
    QDialog::reject();
    Unload();
}

// QDialog calls this virtual for Escape and for closing by the frame, so both unload the dialog
// just as the button does.
void frmFileFilter::reject() {
    btnCancel_Click();
}

// Joins the wildcards of the ticked types with ';'. The enabled state of the boxes plays no part:
// while the use box is off, their ticks are simply not read.
QString frmFileFilter::FilePattern() const {
    if (Value(chkFileTypeUse) != 1) return kDefaultPattern;
    // A box counts only when it is plainly checked; greyed counts as not ticked. The types go in
    // the table's order.
    QString pattern;
    for (const pictureformats::PictureFormat& format : pictureformats::All()) {
        const QCheckBox* box = TypeBox(format.kind);
        // The table may hold formats without a box here; the null test has to come first, since
        // Value reads through the pointer.
        if (!box || Value(box) != 1) continue;
        // The separator goes before each piece but the first, so two pieces A and B give "A;B"
        // with no ';' at either end.
        if (!pattern.isEmpty()) pattern += ';';
        pattern += QString::fromStdString(pictureformats::Wildcards(format));
    }
    return pattern;
}

QCheckBox* frmFileFilter::TypeBox(codec::Format format) const {
    for (const TypeBoxOf& type : typeBoxes_)
        if (type.format->kind == format) return type.box;
    return nullptr;
}
