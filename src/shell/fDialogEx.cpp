/*
 * Builds a fixed-width panel of placed controls and keeps them in step with each other. The
 * quality list writes its number into the number box, whose own handler replaces text that is not
 * a number. The two check boxes act on the preview canvas and pass the new state to the main
 * window when its services exist. The constructor sets the starting values before it connects the
 * handlers, and ShowAfresh later restores that state except for the quality choice.
 */
#include "shell/fDialogEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "shell/MainWindowServices.h"
#include "shell/PreviewCanvas.h"
#include "shell/basThumbs.h"

namespace {
constexpr int kPanelWidth = 182;
constexpr int kPanelHeight = 245;
// The design top plus the preview frame's height of 219 makes up the panel height: 26 + 219 = 245.
constexpr int kDesignPreviewTop = 26;

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
}  // namespace

fDialogEx::fDialogEx(QWidget* parent) : QWidget(parent) {
    setObjectName("fDialogEx");
    setFixedWidth(kPanelWidth);
    setMinimumHeight(kPanelHeight);

    chkPreview = Named(new QCheckBox("Preview", this), "chkPreview");
    chkPreview->setGeometry(6, 2, 170, 20);
    chkPreview->setChecked(true);

    fraPreview = Named(new QFrame(this), "fraPreview");
    fraPreview->setGeometry(0, kDesignPreviewTop, kPanelWidth, 219);

    Frame1 = Named(new QFrame(fraPreview), "Frame1");
    Frame1->setGeometry(6, 0, 170, 128);
    Frame1->setAutoFillBackground(true);
    QPalette grey = Frame1->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    Frame1->setPalette(grey);

    Preview = new PreviewCanvas(Frame1);
    Preview->setGeometry(2, 2, 166, 124);
    Preview->SetFitMode(true);

    // Created after the canvas, as its sibling, so that the note is stacked above the picture when
    // it shows.
    lblWait = Named(new QLabel("Wait...", Frame1), "lblWait");
    lblWait->setGeometry(2, 54, 166, 20);
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->hide();

    chkFitMode = Named(new QCheckBox("Fit mode:", fraPreview), "chkFitMode");
    chkFitMode->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
    chkFitMode->setGeometry(6, 132, 170, 20);
    chkFitMode->setChecked(true);

    lblSize = Named(new QLabel("Size:", fraPreview), "lblSize");
    lblSize->setGeometry(6, 154, 170, 18);

    fraJPEGOptions = Named(new QFrame(fraPreview), "fraJPEGOptions");
    fraJPEGOptions->setGeometry(0, 172, kPanelWidth, 46);
    lblQuality = Named(new QLabel("JPEG Quality:", fraJPEGOptions), "lblQuality");
    lblQuality->setGeometry(6, 0, 170, 18);
    cboQuality = Named(new QComboBox(fraJPEGOptions), "cboQuality");
    cboQuality->setGeometry(6, 20, 120, 24);
    cboQuality->setEditable(true);
    cboQuality->setInsertPolicy(QComboBox::NoInsert);
    cboQuality->addItems(
        {"Highest Quality", "Higher Quality", "Medium Quality", "Lower Quality", "Lowest Quality"});
    for (int q = 99; q >= 40; --q) cboQuality->addItem(QString::number(q));
    cboQuality->setCurrentIndex(0);

    txtJPEGQuality = Named(new QLineEdit(fraJPEGOptions), "txtJPEGQuality");
    txtJPEGQuality->setGeometry(132, 20, 44, 24);
    txtJPEGQuality->setMaxLength(3);
    // Only the digits are taken from the keyboard, so that 100 can be typed.
    txtJPEGQuality->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), txtJPEGQuality));
    txtJPEGQuality->setText(QString::number(basThumbs::QualityFromCombo(cboQuality)));

    // Connected after the starting values are set, so no handler runs during construction. The
    // check boxes use clicked, which setChecked does not emit, so ShowAfresh can set them without
    // a report to the main window.
    connect(cboQuality, &QComboBox::currentTextChanged, this, &fDialogEx::cboQuality_Change);
    connect(txtJPEGQuality, &QLineEdit::textChanged, this, &fDialogEx::txtJPEGQuality_Change);
    connect(chkPreview, &QCheckBox::clicked, this, &fDialogEx::chkPreview_Click);
    connect(chkFitMode, &QCheckBox::clicked, this, &fDialogEx::chkFitMode_Click);
}

// The minimum height grows only when the moved frame needs it: y = 60 gives 60 + 219 = 279, while
// y = 10 stays at 245.
void fDialogEx::SetPreviewTop(int y) {
    fraPreview->move(0, y);
    setMinimumHeight(std::max(kPanelHeight, y + fraPreview->height()));
}

void fDialogEx::ShowAfresh() {
    chkPreview->setChecked(true);
    Preview->show();
    chkFitMode->setChecked(true);
    Preview->SetFitMode(true);
    Preview->DIB().Destroy();
    Preview->Resize();
    lblSize->setText("Size:");
    lblWait->hide();
    // Called directly because the list's choice has not changed and so sends no signal, while the
    // number box may hold a number typed by hand.
    cboQuality_Change();
}

void fDialogEx::cboQuality_Change() {
    txtJPEGQuality->setText(QString::number(basThumbs::QualityFromCombo(cboQuality)));
}

// An emptied box fails the conversion too, so clearing it puts in 98 at once. That setText calls
// this handler again, which then finds a number and stops.
void fDialogEx::txtJPEGQuality_Change() {
    bool numeric = false;
    txtJPEGQuality->text().trimmed().toInt(&numeric);
    if (!numeric) txtJPEGQuality->setText("98");
}

void fDialogEx::chkPreview_Click() {
    const bool on = chkPreview->isChecked();
    Preview->setVisible(on);
    if (MainWindowServices* main = mainwindow_services::Get()) main->setDialogPreview(on);
}

void fDialogEx::chkFitMode_Click() {
    const bool on = chkFitMode->isChecked();
    Preview->SetFitMode(on);
    Preview->Repaint();
    if (MainWindowServices* main = mainwindow_services::Get()) main->setDialogFitMode(on);
}
