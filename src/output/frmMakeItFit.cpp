/*
 * Builds the "Make It Fit" window, fills it from stored settings and starts the fitting run, whose
 * work lies in the base class. One window exists at a time: Load creates it on demand, closing
 * deletes it, and the destructor clears the shared pointer so that the next Load starts afresh.
 * Changes to the file size and quality are stored as they happen, the choice between the two radio
 * buttons when a run starts.
 */
#include "output/frmMakeItFit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "controls/CandyButton.h"
#include "controls/SkinsAndColors.h"
#include "output/MakeItFitHost.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "shell/HTMHelp.h"

namespace {
// Owned by Qt once shown, since closing deletes the window. It is null whenever no window is
// loaded.
frmMakeItFit* gLoaded = nullptr;
constexpr const char* kSection = "MakeItFit";

QString Setting(const char* key, const char* defaultValue) {
    return QString::fromStdString(settings::GetSetting(settings::kAppName, kSection, key, defaultValue));
}
}  // namespace

frmMakeItFit* frmMakeItFit::IfLoaded() {
    return gLoaded;
}

// The pointer is set before Form_Load runs, so code reached from the events handled there finds
// this window through IfLoaded instead of creating a second one.
frmMakeItFit& frmMakeItFit::Load() {
    if (!gLoaded) {
        gLoaded = new frmMakeItFit();
        gLoaded->Form_Load();
    }
    return *gLoaded;
}

// Calling this with the window already open reuses it and replaces its picture.
frmMakeItFit& frmMakeItFit::mnumakeitfit(const Picture& picture) {
    frmMakeItFit& w = Load();
    w.SetImage1(picture);
    w.show();
    return w;
}

frmMakeItFit::frmMakeItFit() : MakeItFitWindow(BorderToolWindow) {
    setObjectName("frmMakeItFit");
    // Closing destroys the object, so a reference from Load or mnumakeitfit must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // The window manager's frame carries the title and the close box, so the window's own title
    // picture and label stay hidden rather than repeat them.
    setWindowTitle("Make It Fit");
    Image2d = new QLabel(this);
    Image2d->setObjectName("Image2d");
    Image2d->setFixedSize(16, 16);
    Image2d->move(8, 8);
    Image2d->hide();
    Label9 = AddTitle("Make It Fit", "Label9", true);
    Label9->move(30, 8);
    Label9->hide();
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->hide();

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    btnMakeFit = new CandyButton(buttons, "btnMakeFit");
    btnMakeFit->setCaption("Make It Fit");
    btnCancel2 = new CandyButton(buttons, "btnCancel2");
    btnCancel2->setCaption("Cancel");
    btnHelp = new CandyButton(buttons, "btnHelp");
    btnHelp->setCaption("Tutorial");
    for (CandyButton* b : {btnHelp, btnMakeFit, btnCancel2}) {
        b->setFixedSize(90, 26);
        row->addWidget(b);
    }
    btnCancel2->setCancel(true);
    // The fields come into being here, so this call has to precede the tab order and the
    // connections, which use their pointers.
    BuildFields(buttons);
    // Tab walks the fields from the top down, then the buttons from left to right.
    QWidget* previous = txtFileSize;
    for (QWidget* next : std::initializer_list<QWidget*>{cboFileSize, cboScale, txtWidth, txtHeight,
                                                         txtWidthMin, txtHeightMin, cboQuality, radQuality,
                                                         radHW, btnHelp, btnMakeFit, btnCancel2}) {
        // Each call links one pair, and previous then moves on, which joins the widgets into a
        // single chain.
        setTabOrder(previous, next);
        previous = next;
    }

    connect(btnMakeFit, &CandyButton::Click, this, [this] { btnMakeFit_Click(); });
    connect(btnCancel2, &CandyButton::Click, this, [this] { btnCancel2_Click(); });
    connect(btnHelp, &CandyButton::Click, this, [this] { btnHelp_Click(); });
    // The textChanged signal also fires when code sets the text, so filling the field in Form_Load
    // writes the value back, and a default of "1024" becomes a stored setting. The activated
    // signal below answers only to the user's choice.
    connect(txtFileSize, &QLineEdit::textChanged, this,
            [this] { WriteSetting("FileSize", txtFileSize->text()); });
    connect(cboQuality, &QComboBox::activated, this,
            [this] { WriteSetting("Quality", cboQuality->currentText()); });
}

frmMakeItFit::~frmMakeItFit() {
    // The test keeps the destructor from clearing a pointer that belongs to another instance.
    if (gLoaded == this) gLoaded = nullptr;
}

// Runs once per window, after construction, because it needs the finished widgets. Each setting
// has a default for the first use: 1024 KB, and 4 by 6 inches for both the largest and the
// smallest size.
void frmMakeItFit::Form_Load() {
    if (imgClose()) imgClose()->move(width() - 25, 10);
    SkinsAndColors::SetColors(this);
    gFitSucceeded = false;

    FillLists(Setting("Quality", "Low Quality"));
    cboFileSize->setEditText(Setting("SizeScale", "KB"));
    // The size field shows its number in the unit it was saved with.
    ShownSizeUnit = cboFileSize->currentText() == "MB" ? QStringLiteral("MB") : QStringLiteral("KB");
    JpegQuality = 99;
    if (Setting("radHW", "True") == "True")
        radHW->setChecked(true);
    else
        radQuality->setChecked(true);
    {
        // Each field stores what it shows: one write for all of them.
        const settings::Transaction shown;
        txtFileSize->setText(Setting("FileSize", "1024"));
        cboScale->setEditText(Setting("Scale", "Inches"));
        txtHeight->setText(Setting("MaxHeight", "6"));
        txtWidth->setText(Setting("MaxWidth", "4"));
        txtHeightMin->setText(Setting("MinHeight", "6"));
        txtWidthMin->setText(Setting("MinWidth", "4"));
    }
    for (int i = 0; i < 3; ++i) desktop::DoEvents();
}

double frmMakeItFit::GetQualityMakeItFit() const {
    return makeitfit::QualityLevel(cboQuality->currentText().toStdString());
}

void frmMakeItFit::WriteSetting(const char* key, const QString& value) {
    settings::SaveSetting(settings::kAppName, kSection, key, value.toStdString());
}

void frmMakeItFit::AfterFit() {
    if (MakeItFitHost* host = makeitfithost::Get()) host->SelectCustomQuickSize();
}

QWidget* frmMakeItFit::DefaultButton() const {
    return btnMakeFit;
}

// A run may let events through, so a second click while one is going is ignored. The radio choice
// is saved before the run, and so is kept even when the limit is not met.
void frmMakeItFit::btnMakeFit_Click() {
    if (Running()) return;
    WriteSetting("radHW", radHW->isChecked() ? "True" : "False");
    // The main window is touched only when the run met the limit.
    if (CheckVals()) {
        if (MakeItFitHost* host = makeitfithost::Get()) host->HideResizeHandles();
    }
}

// Closing also deletes the window, so nothing may touch its members after this call.
void frmMakeItFit::btnCancel2_Click() {
    close();
}

void frmMakeItFit::btnHelp_Click() {
    HTMHelp::ShowHelpTopic(1, "Make it Fit.htm", this);
}
