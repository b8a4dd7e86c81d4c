/*
 * Lets the user pick a first task and closes itself once one is taken. Most handlers set
 * gWelcomeChoice, then go through closeWindow to done, which stores the start-up tick before the
 * dialog ends. The web button is the exception: it opens the address and leaves the window up.
 * Batch work and colouring go through hooks that may be unset.
 */
#include "shell/frmWelcome.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Globals.h"
#include "platform/Settings.h"
#include "shell/HTMHelp.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbsMain.h"

namespace {

QPushButton* choiceButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    return b;
}

}  // namespace

frmWelcome::frmWelcome(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWelcome");
    setWindowTitle("Welcome");

    Label4 = new QLabel("Free Lumarind Brenn", this);
    Label4->setObjectName("Label4");
    QFont titleFont = Label4->font();
    titleFont.setWeight(QFont::Black);
    // Scaled from the inherited font, so the title follows the user's base size: 10 points become
    // 18.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    Label4->setFont(titleFont);
    Label3 = new QLabel("Convert - Resize - Optimize", this);
    Label3->setObjectName("Label3");
    Label2 = new QLabel("Batch", this);
    Label2->setObjectName("Label2");
    Label1 = new QLabel("Learn to Convert - Resize - Optimize and Share Photos", this);
    Label1->setObjectName("Label1");

    btnOpen = choiceButton("btnOpen", "Open a Picture", this);
    btnLastEdited = choiceButton("btnLastEdited", "Last Edited Picture", this);
    btnBatchResize = choiceButton("btnBatchResize", "Batch Resize", this);
    btnStart = choiceButton("btnStart", "Getting Started", this);
    btnTutorials = choiceButton("btnTutorials", "Tutorials", this);
    btnWeb = new QPushButton(ShownAddress(kProductWebAddress), this);
    btnWeb->setObjectName("btnWeb");
    btnWeb->setFlat(true);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    Image2 = new QPushButton(QStringLiteral("\u00d7"), this);
    Image2->setObjectName("Image2");
    Image2->setFlat(true);
    Image2->setToolTip("Close");

    chkShowWelcome = new QCheckBox("Show This Welcome Screen at Startup", this);
    chkShowWelcome->setObjectName("chkShowWelcome");
    // The box starts ticked whatever is stored, and SetWelcome writes only when it is unticked.
    chkShowWelcome->setChecked(true);
    // A check box does not paint its own background by default; without this the grey Window
    // colour set below would not show.
    chkShowWelcome->setAutoFillBackground(true);
    QPalette pal = chkShowWelcome->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    chkShowWelcome->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(Label4);
    top->addStretch();
    top->addWidget(Image2, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(Label3);
    // Two columns: rows 0 and 4 hold a pair of buttons, while the items spanning "1, 2" take the
    // full width of their row.
    auto* choices = new QGridLayout();
    choices->addWidget(btnOpen, 0, 0);
    choices->addWidget(btnLastEdited, 0, 1);
    choices->addWidget(Label2, 1, 0, 1, 2);
    choices->addWidget(btnBatchResize, 2, 0, 1, 2);
    choices->addWidget(Label1, 3, 0, 1, 2);
    choices->addWidget(btnStart, 4, 0);
    choices->addWidget(btnTutorials, 4, 1);
    layout->addLayout(choices);
    layout->addWidget(btnWeb, 0, Qt::AlignLeft);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(chkShowWelcome);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnOpen, &QPushButton::clicked, this, &frmWelcome::btnOpen_Click);
    connect(btnLastEdited, &QPushButton::clicked, this, &frmWelcome::btnLastEdited_Click);
    connect(btnStart, &QPushButton::clicked, this, &frmWelcome::btnStart_Click);
    connect(btnTutorials, &QPushButton::clicked, this, &frmWelcome::btnTutorials_Click);
    connect(btnBatchResize, &QPushButton::clicked, this, &frmWelcome::btnBatchResize_Click);
    connect(btnWeb, &QPushButton::clicked, this, &frmWelcome::btnWeb_Click);
    connect(btnClose, &QPushButton::clicked, this, &frmWelcome::btnClose_Click);
    connect(Image2, &QPushButton::clicked, this, &frmWelcome::Image2_Click);

    // Comes last, so that the hook finds every child widget already built.
    if (basThumbs::hooks().setColors) basThumbs::hooks().setColors(this);
}

void frmWelcome::SetWelcome() {
    if (!chkShowWelcome->isChecked()) settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");
}

// QDialog's accept, reject, Esc and close box all lead to this virtual method, so the tick is read
// here while the dialog still stands.
void frmWelcome::done(int result) {
    SetWelcome();
    QDialog::done(result);
}

void frmWelcome::closeWindow() {
    // Every button that closes the window gives Accepted, so the result cannot tell the choices
    // apart; gWelcomeChoice does that.
    done(QDialog::Accepted);
    hide();
}

void frmWelcome::btnOpen_Click() {
    // Set before closing, because the code waiting on the dialog may read it as soon as the dialog
    // ends.
    gWelcomeChoice = 1;
    // closeWindow reaches SetWelcome again through done; the second call stores the same "0" or
    // again nothing.
    SetWelcome();
    closeWindow();
    gPictureChanged = false;
}

void frmWelcome::btnLastEdited_Click() {
    gWelcomeChoice = 2;
    SetWelcome();
    closeWindow();
}

void frmWelcome::btnStart_Click() {
    gWelcomeChoice = 3;
    // The help page is requested while this window is still open, as it is passed along as the
    // parent.
    HTMHelp::ShowHelpTopic(1, "GettingStarted.html", this);
    SetWelcome();
    closeWindow();
}

void frmWelcome::btnTutorials_Click() {
    gWelcomeChoice = 4;
    HTMHelp::ShowHelpTopic(1, "Tutorial Resizing Pictures.htm", this);
    SetWelcome();
    closeWindow();
}

// The batch wizard runs while the welcome window is hidden; the choice stays 0.
void frmWelcome::btnBatchResize_Click() {
    // Under exec(), hiding already ends the dialog's event loop, but exec() returns only after
    // this handler does, so closeWindow below still sets the result and stores the tick. Nothing
    // here writes gWelcomeChoice, so it keeps the value it had when the window opened.
    hide();
    if (basThumbs::hooks().toolBarButtonClick) basThumbs::hooks().toolBarButtonClick("btnCreate");
    closeWindow();
}

void frmWelcome::btnWeb_Click() {
    // The button shows the address as ShownAddress returns it, but the constant itself is what
    // gets opened.
    OpenUrl(QString::fromLatin1(kProductWebAddress), this);
}

// Leaves gWelcomeChoice untouched, so start-up sees no new choice.
void frmWelcome::btnClose_Click() {
    closeWindow();
    gPictureChanged = false;
}

void frmWelcome::Image2_Click() {
    closeWindow();
}
