// The wizard window: its controls and pages, the set-up Form_Load, the quick sizes and the unit
// conversions. The step machine lives in frmMultiEditWiz_Steps.cpp.
#include "batch/frmMultiEditWiz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "batch/BatchProgressBar.h"
#include "batch/DiscImageWriter.h"
#include "batch/DragDropList.h"
#include "batch/WizardWidgets.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "platform/Settings.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "shell/GlobalFunctions.h"
#include "shell/LocaleNumbers.h"
#include "shell/QuickSizes.h"
#include "shell/WizardQuality.h"

namespace {

using wizardui::Button;
using wizardui::Check;
using wizardui::Combo;
using wizardui::DoEvents;
using wizardui::Edit;
using wizardui::Label;
using wizardui::Option;
using wizardui::ReportList;

// Both pointers turn null by themselves when their window is deleted, for instance together with
// its owner, so a test for null is enough to know whether a wizard still exists.
QPointer<frmMultiEditWiz> gWizard;
// The wizard last unloaded while its work went on; it goes once that work has unwound.
QPointer<frmMultiEditWiz> gUnloaded;

// A mode frame: a heading and a line of text.
QFrame* ModeFrame(QWidget* parent, const char* name, const QString& heading, const QString& text) {
    // The heading label is made before the text label. buildFinishPage finds the two again by that
    // order, so it must stay.
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    auto* v = new QVBoxLayout(f);
    QLabel* h = Label(f, "", heading);
    QFont bold = h->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    h->setFont(bold);
    v->addWidget(h);
    v->addWidget(Label(f, "", text));
    return f;
}

// A twip is 1/1440 inch, so 15 twips to the pixel means 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;

// Expects the unit name in lower case, as ConvertSize passes it. An unknown or empty name gives 0,
// which ConvertSize takes as "cannot convert". Pixels are missing because ConvertSize deals with
// them before it asks.
double TwipsPerUnit(const QString& unit) {
    if (unit == "inches") return 1440.0;
    if (unit == "points") return 20.0;
    if (unit == "characters") return 240.0;
    if (unit == "millimeters") return 1440.0 / 25.4;
    if (unit == "centimeters") return 1440.0 / 2.54;
    return 0;
}

// Rounds to two decimals, a tie going to the even digit: 1.5625 becomes 156.25, then 156, then
// 1.56.
double Round2(double v) {
    return rounding::RoundHalfEven(v * 100.0) / 100.0;
}

}  // namespace

// The window flag makes this a window of its own although it has an owner; the owner still deletes
// it.
frmMultiWait::frmMultiWait(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("frmMultiWait");
    setWindowTitle(QCoreApplication::applicationName());
    Label1 = Label(this, "Label1", "Getting Files from the next subfolder....");
    (new QVBoxLayout(this))->addWidget(Label1);
}

frmMultiEditWiz* frmMultiEditWiz::Instance() {
    return gWizard.data();
}

// Looks at the current wizard first and then at the one unloaded last, since an unloaded wizard
// may still be finishing its work after a new one was loaded. Null means that neither is busy.
frmMultiEditWiz* frmMultiEditWiz::Working() {
    for (frmMultiEditWiz* w : {gWizard.data(), gUnloaded.data()})
        if (w && w->Busy()) return w;
    return nullptr;
}

frmMultiEditWiz& frmMultiEditWiz::Load(QWidget* owner) {
    if (!gWizard) {
        // The pointer is set before Form_Load, which processes events. A second Load arriving
        // meanwhile then finds this window and does not build another. Form_Load runs once for
        // each window made, so a later Load returns the wizard with its choices as they stand.
        gWizard = new frmMultiEditWiz(owner);
        gWizard->Form_Load();
    }
    return *gWizard;
}

void frmMultiEditWiz::Unload() {
    if (gWizard) gWizard->unloadNow();
}

// Takes the wizard out of use and deletes it, now or later. The global pointer is cleared first,
// so that a Load from here on builds a new wizard and does not return the one that is going.
void frmMultiEditWiz::unloadNow() {
    if (gWizard == this) gWizard = nullptr;
    // While stopping_ is set the window stays in sight; the last WizardBusy to end hides it
    // instead.
    if (!stopping_) hide();
    if (MultiWait) MultiWait->hide();
    if (Busy()) {
        // The Next on the stack stops at its next step and the window goes once it returns.
        gUnloaded = this;
        // The flag deletes nothing by itself: the last WizardBusy to end reads it, then hides and
        // deletes the window. The lines after it ask the work under way to stop, so that this
        // moment comes soon.
        unloadPending_ = true;
        CancelAdding = true;
        gBatchCancel = true;
        engine_.Cancel();
        discWriter_->Cancel();
        return;
    }
    // The deletion waits for the event loop, because the call may come from a signal of one of the
    // wizard's own buttons, which must still exist when its handler returns.
    deleteLater();
}

// A window of the dialog kind, so that the window manager knows its owner and keeps it above that
// window; with the buttons of a main window.
frmMultiEditWiz::frmMultiEditWiz(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmMultiEditWiz");
    setWindowTitle("Lumarind Wizard");
    build();
}

frmMultiEditWiz::~frmMultiEditWiz() {
    if (gWizard == this) gWizard = nullptr;
    // A disc that was never burned leaves no staging folder behind; a failed burn keeps it for
    // another try, and a mail folder stays for the mail program.
    if (!keepStaging_ && staging_.find("/disc-") != std::string::npos) sharedlinks::RemoveTree(staging_);
}

void frmMultiEditWiz::closeEvent(QCloseEvent* e) {
    // The close box is Cancel.
    e->ignore();
    // The event was refused above, so Qt does not hide the window on its own. What becomes of the
    // wizard is left to the Cancel handler, the same one the button uses.
    cmdCancel_Click();
}

// Makes all pages and controls once, in the constructor. Later steps only show, hide and fill
// them, so the member pointers set by the page builders stay valid for as long as the window
// lives.
void frmMultiEditWiz::build() {
    auto* outer = new QVBoxLayout(this);
    frasteps = new QStackedWidget(this);
    frasteps->setObjectName("frasteps");
    // Each page at the index of its name, so the page in front is CurrentStep's.
    for (const PageRow& row : Pages()) frasteps->addWidget((this->*row.build)());
    outer->addWidget(frasteps, 1);
    txtpath = Edit(this, "txtpath");
    txtpath->setReadOnly(true);
    txtpath->hide();
    outer->addWidget(txtpath);

    // The navigation buttons lie below the pages, so no page covers them.
    auto* nav = new QHBoxLayout();
    btnSkip = Button(this, "btnSkip", "Skip");
    cmdBack = Button(this, "cmdBack", "< Back");
    cmdNext = Button(this, "cmdNext", "Next >");
    cmdFinish = Button(this, "cmdFinish", "Finish");
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    nav->addWidget(btnSkip);
    nav->addStretch(1);
    for (CandyButton* b : {cmdBack, cmdNext, cmdFinish, cmdCancel}) nav->addWidget(b);
    outer->addLayout(nav);
    btnSkip->hide();
    cmdFinish->hide();
    connect(cmdNext, &CandyButton::Click, this, &frmMultiEditWiz::cmdNext_Click);
    connect(cmdBack, &CandyButton::Click, this, &frmMultiEditWiz::cmdBack_Click);
    connect(cmdCancel, &CandyButton::Click, this, &frmMultiEditWiz::cmdCancel_Click);
    connect(cmdFinish, &CandyButton::Click, this, &frmMultiEditWiz::cmdFinish_Click);
    connect(btnSkip, &CandyButton::Click, this, &frmMultiEditWiz::btnSkip_Click);

    MultiWait = new frmMultiWait(this);
    MultiWait->hide();
    // The wiring comes after the pages, the buttons and the waiting window, since it connects
    // controls that must exist by then.
    wireFolders();
    wireList();
    wirePreview();
    wireAdding();
    wireResize();
    resize(640, 520);
}

// Makes the welcome frames of all four modes one below the other; chooseModeFrames later leaves
// just the current mode's frame visible. The run and finish pages are built the same way.
QWidget* frmMultiEditWiz::buildWelcomePage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    frmResize1 = ModeFrame(page, "frmResize1", "Batch Optimizer",
                           "Resize, convert and fine-tune many pictures at once.");
    frmWeb1 = ModeFrame(page, "frmWeb1", "Web Slide Show", "Make a slide show of your pictures for the web.");
    frmCD1 =
        ModeFrame(page, "frmCD1", "CD/DVD Slide Show", "Make a slide show of your pictures for a CD or DVD.");
    frmEmail1 = ModeFrame(page, "frmEmail1", "Multi Email Send", "Send many pictures in one e-mail.");
    for (QFrame* f : {frmResize1, frmWeb1, frmCD1, frmEmail1}) v->addWidget(f);
    frmSelect = new QGroupBox(page);
    frmSelect->setObjectName("frmSelect");
    auto* g = new QGridLayout(frmSelect);
    lblSelect = Label(frmSelect, "lblSelect",
                      "Choose to copy the project to a folder on your computer or burn it to CD/DVD.");
    lblSelect2 = Label(frmSelect, "lblSelect2", "I would like to:");
    cboselection = Combo(frmSelect, "cboselection");
    imgFolder = Label(frmSelect, "imgFolder", "");
    imgCD2 = Label(frmSelect, "imgCD2", "");
    g->addWidget(lblSelect, 0, 0, 1, 3);
    g->addWidget(lblSelect2, 1, 0);
    g->addWidget(cboselection, 1, 1);
    // Both labels lie in the same grid cell, so they would overlap if they were shown together.
    g->addWidget(imgFolder, 1, 2);
    g->addWidget(imgCD2, 1, 2);
    v->addWidget(frmSelect);
    v->addWidget(Label(page, "lblBegin", "Click Next to begin:"));
    v->addStretch(1);
    return page;
}

QWidget* frmMultiEditWiz::buildFoldersPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    frmFolderSource = new QGroupBox("Use the pictures from the following folder:", page);
    frmFolderSource->setObjectName("frmFolderSource");
    auto* s = new QGridLayout(frmFolderSource);
    txtSrcFolder = Edit(frmFolderSource, "txtSrcFolder");
    chkAutoLoad = Check(frmFolderSource, "chkAutoLoad",
                        "Automatically load image list. (uncheck for Advanced image selection)", true);
    chkSubfoldersDo = Check(frmFolderSource, "chkSubfoldersDo", "Subfolders", false);
    chkSubfolderPrompt = Check(frmFolderSource, "chkSubfolderPrompt",
                               "Prompt for optimizing settings on each subfolder", true);
    // Starts disabled to match the Subfolders box, which starts unticked; the prompt has a meaning
    // only when subfolders are visited.
    chkSubfolderPrompt->setEnabled(false);
    btnFileFltrAdv = new QPushButton("Advanced File Filter", frmFolderSource);
    btnFileFltrAdv->setObjectName("btnFileFltrAdv");
    Command1 = new QPushButton("Browse...", frmFolderSource);
    Command1->setObjectName("Command1");
    s->addWidget(txtSrcFolder, 0, 0, 1, 2);
    s->addWidget(Command1, 0, 2);
    s->addWidget(chkAutoLoad, 1, 0, 1, 2);
    s->addWidget(chkSubfoldersDo, 2, 0);
    s->addWidget(chkSubfolderPrompt, 2, 1);
    lblFileFilter = Label(frmFolderSource, "lblFileFilter", "");
    // Hidden until there is something to tell; Form_Load calls ShowFileFilterNotice near its end
    // to bring it up to date.
    lblFileFilter->hide();
    s->addWidget(lblFileFilter, 3, 0);
    s->addWidget(btnFileFltrAdv, 3, 1);
    v->addWidget(frmFolderSource);

    frmFolderTgt = new QGroupBox("Create or choose the folder you wish to save to:", page);
    frmFolderTgt->setObjectName("frmFolderTgt");
    txtTgtFolder = Edit(frmFolderTgt, "txtTgtFolder");
    Command2 = new QPushButton("Browse...", frmFolderTgt);
    Command2->setObjectName("Command2");
    auto* t = new QHBoxLayout(frmFolderTgt);
    t->addWidget(txtTgtFolder, 1);
    t->addWidget(Command2);
    v->addWidget(frmFolderTgt);

    frmRename = new QGroupBox("Change the images name:", page);
    frmRename->setObjectName("frmRename");
    auto* r = new QGridLayout(frmRename);
    // The example shows the names as the run writes them, on two lines to fit the page.
    chkRename = Check(frmRename, "chkRename",
                      "Rename images (eg MyPics, they will appear like the following:\nMyPics_001.jpg, "
                      "MyPics_002.jpg, MyPics_003.jpg etc.)",
                      false);
    txtRenameFiles = Edit(frmRename, "txtRenameFiles");
    chkSubfolder = Check(frmRename, "chkSubfolder", "Create a subfolder with this name", false);
    chkSubfolder->setEnabled(false);
    r->addWidget(chkRename, 0, 0, 1, 3);
    r->addWidget(Label(frmRename, "lblNewName", "Add the New Name:"), 1, 0);
    r->addWidget(txtRenameFiles, 1, 1);
    r->addWidget(Label(frmRename, "lblPlus", "( +001)"), 1, 2);
    r->addWidget(chkSubfolder, 2, 0, 1, 3);
    v->addWidget(frmRename);
    v->addStretch(1);
    return page;
}

QWidget* frmMultiEditWiz::buildPicturesPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    lblTitleFolderResize =
        Label(page, "lblTitleFolderResize",
              "Optimize images, fine-tune your photographs with precise, easy-to-use tools.");
    LblTitleSlideShow = Label(page, "LblTitleSlideShow", "Customize and Design You Web Side Show");
    lblTitleCD = Label(page, "lblTitleCD", "Customize and Design Your CD/DVD Side Show");
    lblTitleEmail = Label(page, "lblTitleEmail", "Select the Images to email");
    auto* titles = new QVBoxLayout();
    // The four titles are stacked in one column, and chooseModeFrames shows the one of the current
    // mode, so the others take up no room.
    for (QLabel* l : {lblTitleFolderResize, LblTitleSlideShow, lblTitleCD, lblTitleEmail})
        titles->addWidget(l);
    g->addLayout(titles, 0, 0, 1, 2);

    lvDragDrop = new DragDropList(page);
    lvDragDrop->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list takes rows 1 to 3 of the left column. On the right the preview has row 1, and the
    // group for unattended passes has rows 2 and 3. The choices added further down fill row 4
    // across both columns.
    g->addWidget(lvDragDrop, 1, 0, 3, 1);
    Canvas = new ucCanvas(page);
    Canvas->setObjectName("Canvas");
    Canvas->setMinimumSize(160, 120);
    auto* preview = new QVBoxLayout();
    preview->addWidget(Canvas, 1);
    auto* zoom = new QHBoxLayout();
    CandyButton1 = Button(page, "CandyButton1", "-");
    CandyButton2 = Button(page, "CandyButton2", "+");
    CandyButton3 = Button(page, "CandyButton3", "1:1");
    for (CandyButton* b : {CandyButton1, CandyButton2, CandyButton3}) {
        // Button has already fixed the size at 90 by 28; this call replaces it, so the three zoom
        // buttons fit beside the preview text.
        b->setFixedSize(40, 24);
        zoom->addWidget(b);
    }
    lblPreviewInfo = Label(page, "lblPreviewInfo", QString());
    zoom->addWidget(lblPreviewInfo, 1);
    preview->addLayout(zoom);
    g->addLayout(preview, 1, 1);

    auto* choices = new QGridLayout();
    choices->addWidget(Label(page, "lblEffect", "Select Image Effect:"), 0, 0);
    cboEffect = Combo(page, "cboEffect");
    choices->addWidget(cboEffect, 0, 1);
    ChkEffectApplyAll = Check(page, "ChkEffectApplyAll", "Apply to all images", false);
    choices->addWidget(ChkEffectApplyAll, 0, 2);
    // Radio buttons with the same parent exclude one another in Qt. These five all belong to the
    // page, so exactly one rotation or flip is chosen at a time. Giving one of them another parent
    // would take it out of the group.
    Option1 = Option(page, "Option1", "None");
    optRotatLeft = Option(page, "optRotatLeft", "Rotate Left");
    optRotateRight = Option(page, "optRotateRight", "Rotate Right");
    OptFlipImage = Option(page, "OptFlipImage", "Flip Image");
    optFlipHorizontal = Option(page, "optFlipHorizontal", "Flip Horizontal");
    Option1->setChecked(true);
    // The rotations have a row of their own: in the columns of the lists above and below, each
    // would take a list's width and the page would be wider than the smallest screen.
    auto* rotations = new QHBoxLayout();
    for (QRadioButton* o : {Option1, optRotatLeft, optRotateRight, OptFlipImage, optFlipHorizontal})
        rotations->addWidget(o);
    chkRotateAll = Check(page, "chkRotateAll", "Apply to all images", false);
    rotations->addWidget(chkRotateAll);
    rotations->addStretch(1);
    choices->addLayout(rotations, 1, 0, 1, 3);
    choices->addWidget(Label(page, "lblPreviewMode", "Preview mode:"), 2, 0);
    cboPreviewMode = Combo(page, "cboPreviewMode");
    choices->addWidget(cboPreviewMode, 2, 1);
    chkBestfit = Check(page, "chkBestfit", "Best Fit", true);
    choices->addWidget(chkBestfit, 2, 2);
    lblCaptionSlide = Label(page, "lblCaptionSlide", "Slide caption:");
    txtCaption = Edit(page, "txtCaption");
    btnAddCaption = new QPushButton("Add Caption", page);
    btnAddCaption->setObjectName("btnAddCaption");
    choices->addWidget(Label(page, "lblTitle", "Slide show title:"), 3, 0);
    txtTitle = Edit(page, "txtTitle");
    choices->addWidget(txtTitle, 3, 1);
    choices->addWidget(lblCaptionSlide, 4, 0);
    choices->addWidget(txtCaption, 4, 1);
    choices->addWidget(btnAddCaption, 4, 2);
    cmdAdd = Button(page, "cmdAdd", "Add");
    cmdAdd->hide();
    choices->addWidget(cmdAdd, 5, 0);
    // The captions of the lists and boxes keep to one line beside them.
    for (int row = 0; row < choices->rowCount(); ++row)
        if (QLayoutItem* item = choices->itemAtPosition(row, 0))
            if (auto* caption = qobject_cast<QLabel*>(item->widget())) caption->setWordWrap(false);
    g->addLayout(choices, 4, 0, 1, 2);

    // One rotation and one effect for every picture of an unattended subfolder pass.
    frmSubfolderNoPrmpt = new QGroupBox(page);
    frmSubfolderNoPrmpt->setObjectName("frmSubfolderNoPrmpt");
    auto* np = new QGridLayout(frmSubfolderNoPrmpt);
    Label17 = Label(frmSubfolderNoPrmpt, "Label17", "Add Filters or Effects:");
    lsvNPEffect = ReportList(frmSubfolderNoPrmpt, "lsvNPEffect", {"Filters & Effects"});
    Label8 = Label(frmSubfolderNoPrmpt, "Label8", "Rotate All Images");
    // These four have the group box as parent, so they form a set of their own and do not disturb
    // the rotation chosen for a single picture on the same page.
    optNPNone = Option(frmSubfolderNoPrmpt, "optNPNone", "None");
    optNPLeft = Option(frmSubfolderNoPrmpt, "optNPLeft", "Left");
    optNPRight = Option(frmSubfolderNoPrmpt, "optNPRight", "Right");
    optNPFlip = Option(frmSubfolderNoPrmpt, "optNPFlip", "Flip");
    optNPNone->setChecked(true);
    np->addWidget(Label17, 0, 0);
    np->addWidget(lsvNPEffect, 1, 0, 4, 1);
    np->addWidget(Label8, 0, 1);
    // The buttons go into rows 1 to 4, beside the list, which spans the same four rows.
    int row = 1;
    for (QRadioButton* o : {optNPNone, optNPLeft, optNPRight, optNPFlip}) np->addWidget(o, row++, 1);
    frmSubfolderNoPrmpt->hide();
    g->addWidget(frmSubfolderNoPrmpt, 2, 1, 2, 1);
    return page;
}

QWidget* frmMultiEditWiz::buildSizeAndTypePage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* convert = new QGroupBox("1. Convert images:", page);
    convert->setObjectName("frmConvert");
    auto* c = new QGridLayout(convert);
    c->addWidget(Label(convert, "lblImageType", "Image type to convert to:"), 0, 0);
    cboImageType = Combo(convert, "cboImageType");
    c->addWidget(cboImageType, 0, 1);
    c->addWidget(Label(convert, "lblQuality", "JPEG (*.jpg) Quality"), 1, 0);
    cboQuality = Combo(convert, "cboQuality");
    // A typed number shows in the list as it does in the box: both show the one quality.
    cboQuality->setEditable(true);
    c->addWidget(cboQuality, 1, 1);
    txtJPEGVal = Edit(convert, "txtJPEGVal");
    txtJPEGVal->setMaxLength(3);
    // Three characters may be typed, but the width allows for five digits plus 12 pixels, so the
    // frame and margins do not cut the number off.
    txtJPEGVal->setMaximumWidth(txtJPEGVal->fontMetrics().horizontalAdvance("00000") + 12);
    c->addWidget(txtJPEGVal, 1, 2);
    v->addWidget(convert);

    // The quality is stored in wizardquality, not in either control. A change in the list or the
    // box is sent there, and the change notice then updates both controls. Code that sets the
    // quality should go the same way, or the two will show different values.
    connect(cboQuality, &QComboBox::currentTextChanged, this,
            [](const QString& text) { wizardquality::SetText(text); });
    // textEdited is sent for typing but not for setText, so the number written by the notice below
    // does not come back as a new choice. An empty box is not passed on: clearing "95" to type
    // "80" leaves the old quality in force until the first digit.
    connect(txtJPEGVal, &QLineEdit::textEdited, this, [](const QString& text) {
        if (!text.trimmed().isEmpty()) wizardquality::SetText(text.trimmed());
    });
    // The notifier is one shared object that is not tied to this window. Naming the wizard as the
    // context ends the connection when the wizard is deleted, so the lambda cannot run on a window
    // that is gone.
    connect(&wizardquality::Notifier::instance(), &wizardquality::Notifier::changed, this,
            [this](const QString& t) {
                if (cboQuality->currentText() != t) {
                    // Without the blocker, setting the text would send currentTextChanged and
                    // store the value a second time.
                    const QSignalBlocker block(cboQuality);
                    cboQuality->setEditText(t);
                }
                const QString number = QString::number(wizardquality::BoxValue());
                // A box that has the focus is left alone, so a number still being typed is not
                // rewritten under the cursor.
                if (!txtJPEGVal->hasFocus() && txtJPEGVal->text() != number) txtJPEGVal->setText(number);
            });

    auto* resize = new QGroupBox("2. Resize Images:", page);
    resize->setObjectName("frmResizeImages");
    auto* r = new QGridLayout(resize);
    lsvQuickSize = ReportList(resize, "lsvQuickSize", {"Quick Sizes:", "Width:", "Height:", "Scale:"});
    r->addWidget(lsvQuickSize, 0, 0, 6, 1);
    Check1 = Check(resize, "Check1", "I want to set a custom size", false);
    r->addWidget(Check1, 0, 1, 1, 2);
    r->addWidget(Label(resize, "lblWidth", "Width"), 1, 1);
    txtWidth = Edit(resize, "txtWidth", "150");
    r->addWidget(txtWidth, 1, 2);
    r->addWidget(Label(resize, "lblHeight", "Height"), 2, 1);
    txtHeight = Edit(resize, "txtHeight", "150");
    r->addWidget(txtHeight, 2, 2);
    r->addWidget(Label(resize, "lblScale", "Scale"), 3, 1);
    cboScale = ReportList(resize, "cboScale", {"Scale:"});
    cboScale->setMaximumHeight(90);
    r->addWidget(cboScale, 3, 2);
    chkAspectRatio = Check(resize, "chkAspectRatio", "Keep aspect ratio", true);
    chkResample = Check(resize, "chkResample", "Resample", true);
    chkForceSize = Check(resize, "chkForceSize", "Force resize if source image size is smaller.", false);
    r->addWidget(chkAspectRatio, 4, 1, 1, 2);
    r->addWidget(chkResample, 5, 1, 1, 2);
    r->addWidget(chkForceSize, 6, 1, 1, 2);
    v->addWidget(resize);

    picBaseSize = new QFrame(page);
    picBaseSize->setObjectName("picBaseSize");
    // This box is a measure and not something to look at: Reset_Image takes its 150 by 150 pixels
    // as the room for Image2. It stays hidden and outside the layout, so its size does not change
    // with the window.
    picBaseSize->setFixedSize(150, 150);
    picBaseSize->hide();
    Image2 = new PictureBox(picBaseSize, "Image2");
    Image2->hide();
    v->addStretch(1);
    return page;
}

QWidget* frmMultiEditWiz::buildRunPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    frmResize4 = ModeFrame(page, "frmResize4", "Ready", "We are now ready to resize the pictures!");
    frmWeb4 = ModeFrame(page, "frmWeb4", "Ready", "We are now ready to ceate the web slide show");
    frmCD4 = ModeFrame(page, "frmCD4", "Ready", "We are now ready to create the CD/DVD slide show");
    frmEmail4 = ModeFrame(page, "frmEmail4", "Ready",
                          "We are now ready to create the email with mulitiple attachments");
    for (QFrame* f : {frmResize4, frmWeb4, frmCD4, frmEmail4}) v->addWidget(f);

    frmRszingPics = new QGroupBox(page);
    frmRszingPics->setObjectName("frmRszingPics");
    auto* g = new QGridLayout(frmRszingPics);
    Canvas2 = new ucCanvas(frmRszingPics);
    Canvas2->setObjectName("Canvas2");
    Canvas2->setMinimumSize(160, 120);
    g->addWidget(Canvas2, 0, 0, 4, 1);
    lblTotal = Label(frmRszingPics, "lblTotal", "0");
    LblCurrentCount = Label(frmRszingPics, "LblCurrentCount", "0");
    txtFileName = Label(frmRszingPics, "txtFileName", "");
    auto* counts = new QHBoxLayout();
    counts->addWidget(LblCurrentCount);
    counts->addWidget(Label(frmRszingPics, "lblOf", "of"));
    counts->addWidget(lblTotal);
    counts->addStretch(1);
    g->addLayout(counts, 0, 1);
    g->addWidget(txtFileName, 1, 1);
    // 1815 x 255 twips: 121 x 17 pixels, with 5 x 13 pixel blocks.
    picProgress = new BatchProgressBar(121, 13, 5, 13, frmRszingPics);
    picProgress->setObjectName("picProgress");
    PicProgress2 = new BatchProgressBar(121, 17, 5, 13, frmRszingPics);
    PicProgress2->setObjectName("PicProgress2");
    g->addWidget(picProgress, 2, 1);
    g->addWidget(PicProgress2, 3, 1);
    lblStopping = Label(frmRszingPics, "lblStopping",
                        "Stopping: the picture under way is finished and kept, and no other picture is "
                        "started.");
    lblStopping->hide();
    g->addWidget(lblStopping, 4, 0, 1, 2);
    frmRszingPics->hide();
    v->addWidget(frmRszingPics);
    v->addStretch(1);
    return page;
}

QWidget* frmMultiEditWiz::buildFinishPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    frmResizeFinish = ModeFrame(page, "frmResizeFinish", "Finished", "Your pictures are resized.");
    frmWebFinish = ModeFrame(page, "frmWebFinish", "Finished", "Your web slide show is ready.");
    frmCDFinish = ModeFrame(page, "frmCDFinish", "Finished", "Your CD/DVD slide show is ready.");
    frmEmailFinished = ModeFrame(page, "frmEmailFinished", "Finished",
                                 "Your mail program was opened with the pictures attached.");
    btnPreviewSlideShow = new QPushButton("Preview Slide Show", frmWebFinish);
    btnPreviewSlideShow->setObjectName("btnPreviewSlideShow");
    // The button is a child of the mode's frame and lies in its layout, so it appears and
    // disappears with that frame. The same holds for the CD button below, and both lead to the
    // same handler.
    frmWebFinish->layout()->addWidget(btnPreviewSlideShow);
    btnPreview21 = new QPushButton("Preview Slide Show", frmCDFinish);
    btnPreview21->setObjectName("btnPreview21");
    frmCDFinish->layout()->addWidget(btnPreview21);
    connect(btnPreviewSlideShow, &QPushButton::clicked, this, &frmMultiEditWiz::btnPreviewSlideShow_Click);
    connect(btnPreview21, &QPushButton::clicked, this, &frmMultiEditWiz::btnPreviewSlideShow_Click);
    for (QFrame* f : {frmResizeFinish, frmWebFinish, frmCDFinish, frmEmailFinished}) v->addWidget(f);
    // In place of the mode's finish text when the run wrote no picture.
    frmNothingWritten =
        ModeFrame(page, "frmNothingWritten", "No picture was written", "Click Finish to close the wizard.");
    frmNothingWritten->hide();
    v->addWidget(frmNothingWritten);
    frmEndFailed = ModeFrame(page, "frmEndFailed", "", "");
    // The labels have no names, so they are found by position: Qt lists children in the order they
    // were made, which puts the heading at 0 and the text at 1. Adding another label to ModeFrame
    // ahead of these would shift them.
    const QList<QLabel*> endFailedLabels = frmEndFailed->findChildren<QLabel*>();
    lblEndFailedHeading = endFailedLabels.at(0);
    lblEndFailed = endFailedLabels.at(1);
    frmEndFailed->hide();
    v->addWidget(frmEndFailed);
    lblFinishCount = Label(page, "lblFinishCount", "");
    lblFinishCount->hide();
    v->addWidget(lblFinishCount);

    frmFinishFolder = new QGroupBox(page);
    frmFinishFolder->setObjectName("frmFinishFolder");
    auto* f = new QVBoxLayout(frmFinishFolder);
    f->addWidget(
        Label(frmFinishFolder, "lblFinishFolder",
              "Now we need to choose what you would like to do from here. You can open the pictures in "
              "Lumarind for editing or viewing, open them in a file manager folder or just simply finish "
              "the wizard and close it."));
    optOpenWinExplr =
        Option(frmFinishFolder, "optOpenWinExplr", "View the newly resized pictures in file manager");
    optOpenCorvel = Option(frmFinishFolder, "optOpenCorvel", "Open the newly resized pictures in Lumarind");
    optOpenNo = Option(frmFinishFolder, "optOpenNo", "Just finsh and close the Wizard.");
    // "Open in Lumarind" is the choice in force when the user picks nothing. The three options
    // share the group box as parent and so exclude one another.
    optOpenCorvel->setChecked(true);
    for (QRadioButton* o : {optOpenWinExplr, optOpenCorvel, optOpenNo}) f->addWidget(o);
    v->addWidget(frmFinishFolder);
    frmFinishBurn = Label(page, "frmFinishBurn", "You slide show is now ready to burn to CD or DVD");
    frmNoXPBurn = Label(page, "frmNoXPBurn", "");
    v->addWidget(frmFinishBurn);
    v->addWidget(frmNoXPBurn);
    lblBurnProgress = Label(page, "lblBurnProgress", "Writing the disc image...");
    picBurnProgress = new BatchProgressBar(121, 17, 5, 13, page);
    picBurnProgress->setObjectName("picBurnProgress");
    // The list type is written out because the two pointers have different types, from which the
    // compiler could not work out a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblBurnProgress, picBurnProgress}) {
        w->hide();
        v->addWidget(w);
    }
    // unloadNow calls the writer without testing for null when the wizard is busy, so it has to be
    // made together with the pages. As a child of the wizard it is deleted with it.
    discWriter_ = new DiscImageWriter(this);
    v->addStretch(1);
    return page;
}

void frmMultiEditWiz::showPage(Page page) {
    // The cast holds as long as the values of Page match the order in which build added the rows
    // of Pages(); ShownPage relies on the same match in the other direction.
    frasteps->setCurrentIndex(static_cast<int>(page));
}

frmMultiEditWiz::Page frmMultiEditWiz::ShownPage() const {
    return static_cast<Page>(frasteps->currentIndex());
}

// Brings a newly built wizard to its starting state. The order counts: the mode is read before
// chooseModeFrames uses it, and the units are listed before the quick sizes. Events are processed
// several times on the way, so other handlers can run while the window is only partly filled.
void frmMultiEditWiz::Form_Load() {
    // 1.
    chkForceSize->setChecked(true);
    // The two values after this one are globals that outlive a wizard, so what an earlier run left
    // in them has to be cleared.
    InSubfolderPass = false;
    gBatchPictureCount = 0;
    gFirstBatchOutput.clear();
    // 2.
    {
        // Clearing and filling a combo box changes its current entry several times. The blocker
        // keeps these passing values from reaching the handlers, and it covers the events
        // processed in between as well.
        const QSignalBlocker block(cboselection);
        cboselection->clear();
        DoEvents();
        cboselection->addItems({"Burn to CD/DVD", "Copy to a folder on my computer"});
        cboselection->setCurrentText("Copy to a folder on my computer");
    }
    // 3.
    Canvas2->setFitMode(true);
    // 4.
    gMultiEditType = settings::GetSetting(settings::kAppName, "MultiEdit", "Type", "Resize");
    // 5.
    cboImageType->clear();
    // The entry for keeping the type is added by hand at the top, and the types the wizard can
    // write follow from the format table. A format added to that table for the wizard therefore
    // appears here without a change.
    cboImageType->addItem("Keep Original File Type");
    for (const pictureformats::PictureFormat* format : pictureformats::WizardTypeList())
        cboImageType->addItem(QString::fromUtf8(format->wizardType));
    cboImageType->setCurrentText("Keep Original File Type");
    // 7.
    picProgress->SetProgressBarValue(1, 100, 1, true);
    PicProgress2->SetProgressBarValue(1, 100, 1, true);
    // 14. The unit list comes before the quick sizes, whose choice reads it.
    cboScale->clear();
    // Row 1 is made current just below, so "Pixels" has to stay second. The names also serve as
    // keys: ConvertSize lower-cases them and looks them up, so a renamed unit would convert to 0.
    for (const char* unit : {"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"})
        new QTreeWidgetItem(cboScale, QStringList{unit});
    cboScale->setCurrentItem(cboScale->topLevelItem(1));
    // 8.
    AddSizes(lsvQuickSize);
    // The first size is chosen at the start; the test covers an empty list, where there is no row
    // 0 to choose.
    if (lsvQuickSize->topLevelItemCount() > 0) lsvQuickSize->setCurrentItem(lsvQuickSize->topLevelItem(0));
    // ReportList made the columns as wide as their headings, before there were rows. Now that the
    // sizes are in, the widths follow the contents.
    for (int c = 0; c < lsvQuickSize->columnCount(); ++c) lsvQuickSize->resizeColumnToContents(c);
    // 10.
    chooseModeFrames();
    txtSrcFolder->setText(
        QString::fromStdString(settings::GetSetting(settings::kAppName, "MultiEdit", "Source", "")));
    // With no staging folder recorded, the destructor finds no "/disc-" in the path and removes
    // nothing.
    staging_.clear();
    // E-mail mode takes the application's data folder as its target; the other modes start with
    // the target saved in the settings.
    if (gMultiEditType == "Email")
        txtTgtFolder->setText(QString::fromStdString(GlobalFunctions::GetAppDataFolder()));
    else
        txtTgtFolder->setText(
            QString::fromStdString(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", "")));
    // 11.
    frmFinishBurn->show();
    frmNoXPBurn->show();
    // 12.
    if (cboselection->currentText() == "Burn to CD/DVD") {
        // CD mode comes this way, since chooseModeFrames has just set the choice to burning. The
        // target box is hidden because a disc has no folder for the user to choose.
        DoEvents(3);
        frmFolderSource->show();
        frmFolderTgt->hide();
    } else {
        frmFolderSource->show();
        frmFolderTgt->show();
    }
    // 13.
    CurrentStep = Page::Welcome;
    // 15. The list shows the one quality; the box shows its number, 95 at "Highest Quality".
    {
        // Filling the list would send each passing text to wizardquality as if the user had chosen
        // it, so its signals are held back here and once more when the text is set below.
        const QSignalBlocker block(cboQuality);
        cboQuality->clear();
        cboQuality->addItems(wizardquality::Items());
    }
    // The quality is shared and may still hold an earlier wizard's choice, so each new wizard sets
    // it back. The list and the box are then filled directly, which makes them right even if this
    // call brings no change notice.
    wizardquality::SetText("Highest Quality");
    {
        const QSignalBlocker block(cboQuality);
        cboQuality->setEditText(wizardquality::Text());
    }
    txtJPEGVal->setText(QString::number(wizardquality::BoxValue()));
    // 16, 17.
    const QStringList effects{"None",    "Blur",     "Sharpen",   "Soften",
                              "Diffuse", "Pixalate", "Despeckle", "Despeckle More"};
    // One set of names fills both the effect list for single pictures and the list for unattended
    // subfolder passes, so the two offer the same effects in the same order.
    cboEffect->clear();
    cboEffect->addItems(effects);
    cboEffect->setCurrentText("None");
    lsvNPEffect->clear();
    for (const QString& e : effects) new QTreeWidgetItem(lsvNPEffect, QStringList{e});
    cboPreviewMode->clear();
    cboPreviewMode->addItems({"Preview image, rotation and image effect.", "Preview image only",
                              "Preview image and rotation only.", "Preview image and effect only.",
                              "No Preview"});
    // The file filter outlives the wizard: its choice may already leave types out.
    ShowFileFilterNotice();
    // 19.
    DoEvents();
    // AddSizes made this call too, but before the first row had become current. Repeating it at
    // the end applies the row that is now chosen, with the unit list in place.
    seamQuickSizeChosen();
}

// Shows the parts that belong to the current mode on the pages and hides those of the other three.
// It reads gMultiEditType, so that must be set first. The frames keep their place in the layouts
// and only their visibility changes.
void frmMultiEditWiz::chooseModeFrames() {
    const std::string known[] = {"Resize", "Web", "CD", "Email"};
    // The mode comes from the saved settings and may be any text. An unknown one is replaced by
    // "Resize" in the global itself, so that later readers see a valid mode too, and exactly one
    // of the four flags below is true.
    if (std::find(std::begin(known), std::end(known), gMultiEditType) == std::end(known))
        gMultiEditType = "Resize";
    const std::string& m = gMultiEditType;
    const bool resize = m == "Resize", web = m == "Web", cd = m == "CD", email = m == "Email";
    frmResize1->setVisible(resize);
    frmWeb1->setVisible(web);
    frmCD1->setVisible(cd);
    frmEmail1->setVisible(email);
    frmResize4->setVisible(resize);
    frmWeb4->setVisible(web);
    frmCD4->setVisible(cd);
    frmEmail4->setVisible(email);
    frmResizeFinish->setVisible(resize);
    frmWebFinish->setVisible(web);
    frmCDFinish->setVisible(cd);
    frmEmailFinished->setVisible(email);
    lblTitleFolderResize->setVisible(resize);
    LblTitleSlideShow->setVisible(web);
    lblTitleCD->setVisible(cd);
    lblTitleEmail->setVisible(email);
    frmFolderSource->show();
    frmFolderTgt->setVisible(resize || web);
    // A CD show can also be copied to a folder, so its choice list is offered too.
    lblSelect->setVisible(resize || web || cd);
    lblSelect2->setVisible(resize || cd);
    cboselection->setVisible(resize || web || cd);
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaptionSlide, txtCaption, btnAddCaption})
        w->setVisible(cd || email);
    // The web and CD modes match neither branch and leave both labels as they were.
    if (resize) {
        imgFolder->show();
        imgCD2->hide();
    } else if (email) {
        imgFolder->hide();
        imgCD2->hide();
    }
    if (cd) {
        // Set without signals, so the change is not handled as a choice made by the user.
        const QSignalBlocker block(cboselection);
        cboselection->setCurrentText("Burn to CD/DVD");
    }
}

void frmMultiEditWiz::AddSizes(QTreeWidget* list) {
    QuickSizes::AddSizes(list);
    seamQuickSizeChosen();
}

// Converts with the unit that is current in the scale list. With no current row the name is empty
// and the result is 0.
double frmMultiEditWiz::convertUnit(double value, bool toPixels) const {
    const QTreeWidgetItem* row = cboScale->currentItem();
    return ConvertSize(value, row ? row->text(0) : QString(), toPixels);
}

// Converts between pixels and a named unit by way of twips. To pixels, 2 inches give 2 * 1440 / 15
// = 192. From pixels, 150 give 150 * 15 / 1440 = 1.5625 inches, rounded to 1.56. Converting that
// back gives 149.76, so a round trip may not return the starting value.
double frmMultiEditWiz::ConvertSize(double value, const QString& name, bool toPixels) {
    const QString unit = name.toLower();
    // Pixels need no factor and are rounded to a whole number in both directions, a half going to
    // the even neighbour: 150.5 gives 150. The other units keep two decimals, even when the result
    // is in pixels.
    if (unit == "pixels") return rounding::RoundHalfEven(value);
    const double perUnit = TwipsPerUnit(unit);
    // This also keeps the division below from running with a zero factor.
    if (perUnit <= 0) return 0;
    return Round2(toPixels ? value * perUnit / kTwipsPerPixel : value * kTwipsPerPixel / perUnit);
}

// The get pair turns pixels into the chosen unit and the set pair turns the unit into pixels.
// Width and height use the same factor, so the x and y versions give equal results for equal
// input.
double frmMultiEditWiz::getsizex(double pixels) const {
    return convertUnit(pixels, false);
}

double frmMultiEditWiz::getsizey(double pixels) const {
    return convertUnit(pixels, false);
}

double frmMultiEditWiz::setsizex(double value) const {
    return convertUnit(value, true);
}

double frmMultiEditWiz::setsizey(double value) const {
    return convertUnit(value, true);
}

// Sizes Image2 for the 150-pixel base box. With the aspect ratio kept, the height is the box's and
// the width follows the picture; otherwise the picture takes the whole box, stretched if need be.
// Image2 is hidden first and is not shown again here.
void frmMultiEditWiz::Reset_Image() {
    Image2->hide();
    if (chkAspectRatio->isChecked()) {
        DoEvents(3);
        // The test comes after the events were processed, since a handler run by them may have
        // changed the picture. With no picture, Image2 keeps the size it had.
        if (Image2->HasPicture()) {
            const Picture p = Image2->GetPicture();
            const double H = picBaseSize->height();
            // A picture of 400 by 300 gives 300 / 150 = 2 and so a width of 400 / 2 = 200, which
            // may exceed the box. The step through float rounds a quotient just under a whole
            // number up to it, before the cast to int cuts off the fraction.
            const int w = static_cast<int>(static_cast<float>(p.width / (double(p.height) / H)));
            Image2->resize(w, static_cast<int>(H));
        }
    } else {
        Image2->resize(picBaseSize->size());
        DoEvents(3);
    }
    DoEvents(5);
}

QTreeWidgetItem* frmMultiEditWiz::AddPictureRow(const QString& name, const QString& rotation,
                                                const QString& effect, const QString& caption) {
    auto* row = new QTreeWidgetItem(lvDragDrop, QStringList{name, rotation, effect});
    // The caption has no column of its own. It travels as hidden data on column 0, and RowCaption
    // reads it from the same place, so column and role must agree in both methods.
    row->setData(0, Qt::UserRole, caption);
    return row;
}

QString frmMultiEditWiz::RowCaption(const QTreeWidgetItem* row) const {
    // A null row is allowed and gives an empty caption, so callers can pass the list's current row
    // without testing it.
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

namespace batch {
namespace {
// Appends the direct subfolders of `folder` (which ends in '/'), then visits each of them;
// `leaveOut` and everything below it are passed over.
void AppendSubFolders(const QString& folder, const std::string& leaveOut, std::vector<std::string>& out) {
    // Without QDir::Hidden the dot-folders stay out; links are never entered, so a link back up
    // cannot loop.
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // The direct subfolders are collected first and entered only after the loop, so a whole level
    // is listed before anything beneath it. With a/ and b/ in the folder and x/ inside a/, the
    // result is a/, b/, a/x/.
    std::vector<QString> found;
    for (const QString& name : names) {
        std::error_code ec;
        // The comparison asks the file system whether both paths are the same folder, so a
        // different spelling of leaveOut is still recognised. If the question fails, for instance
        // because leaveOut does not exist, the answer is false and the subfolder is listed.
        if (!leaveOut.empty() && std::filesystem::equivalent((folder + name).toStdString(), leaveOut, ec))
            continue;
        // The caller's spelling of the folder is kept: the run maps each subfolder to its target
        // by replacing that text.
        found.push_back(folder + name + '/');
        out.push_back(found.back().toStdString());
        // A large tree takes time to read; processing events here keeps the windows responding
        // meanwhile.
        DoEvents();
    }
    // Folders left out above never entered the collection, so nothing below them is visited
    // either.
    for (const QString& sub : found) AppendSubFolders(sub, leaveOut, out);
}
}  // namespace

// Lists all levels of subfolders below the folder, each path ending in '/'; the folder itself is
// not in the result. A folder that cannot be read gives no names and so adds nothing.
std::vector<std::string> ListSubFolders(const std::string& folder, const std::string& leaveOut) {
    std::vector<std::string> out;
    QString start = QString::fromStdString(folder);
    // This has to come before the slash is added: an empty text would become "/" and the walk
    // would start at the root of the file system.
    if (start.isEmpty()) return out;
    if (!start.endsWith('/')) start += '/';
    AppendSubFolders(start, leaveOut, out);
    return out;
}
}  // namespace batch
