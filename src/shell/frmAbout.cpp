/*
 * Builds the About window and manages its single instance through a file-level pointer. Get
 * creates the window when there is none, and the constructor lays out the controls, connects them
 * and fills in the texts through Form_Load. OK and the two apply buttons unload the window, so the
 * next Get builds a new one, while the close image only hides it. The two link buttons open web
 * pages, and StartSysInfo looks for a program path through GetKeyValue and otherwise shows a
 * message.
 */
#include "shell/frmAbout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/QuestionService.h"
#include "shell/DragWindow.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbsMain.h"

namespace {

// Null means that no window is loaded. Get sets it and unloadWindow clears it; the window has no
// parent, so no other widget deletes it.
frmAbout* gAbout = nullptr;

QString programTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumarind") : name;
}

QPushButton* linkButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; }"));
    return b;
}

}  // namespace

frmAbout* frmAbout::Get() {
    if (!gAbout) gAbout = new frmAbout();
    return gAbout;
}

frmAbout* frmAbout::IfLoaded() {
    return gAbout;
}

// The window manager's frame shows the title and the close box; the window's own close image
// and the second "OK" beside the arrow would only repeat them and stay hidden.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog) {
    setObjectName("frmAbout");
    // Closing through the window frame must only hide the dialog: deleting it there would leave
    // gAbout pointing at a destroyed window.
    setAttribute(Qt::WA_DeleteOnClose, false);

    picSkin = new QWidget(this);
    picSkin->setObjectName("picSkin");
    // The skin covers the whole background, so it has to let mouse presses through to the dialog,
    // whose mousePressEvent starts the drag.
    picSkin->setAttribute(Qt::WA_TransparentForMouseEvents);

    lblTitle = new QLabel("Application Title", this);
    lblTitle->setObjectName("lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel("Version", this);
    lblVersion->setObjectName("lblVersion");
    Label5 = new QLabel("Lumarind web page:", this);
    Label5->setObjectName("Label5");
    Label3 = linkButton("Label3", ShownAddress(kProductWebAddress), this);
    Label2 = new QLabel("Check out our other applications and services", this);
    Label2->setObjectName("Label2");
    Label4 = linkButton("Label4", ShownAddress(kMakerWebAddress), this);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    imgApply = new QToolButton(this);
    imgApply->setObjectName("imgApply");
    imgApply->setToolTip("Click here to apply your color changes and leave the window open");
    imgApply->setArrowType(Qt::RightArrow);
    lblApply = linkButton("lblApply", "OK", this);
    // Clears the link look that linkButton has just set, as this button is not a web link.
    lblApply->setStyleSheet(QString());
    lblApply->setToolTip(imgApply->toolTip());
    imgClose = new QToolButton(this);
    imgClose->setObjectName("imgClose");
    imgClose->setText(QStringLiteral("\u00d7"));
    imgClose->setToolTip("Close");
    imgClose->setAutoRaise(true);
    imgClose->hide();
    imgApply->hide();
    lblApply->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 12);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);
    layout->addSpacing(8);
    layout->addWidget(Label5);
    layout->addWidget(Label3, 0, Qt::AlignLeft);
    layout->addWidget(Label2);
    layout->addWidget(Label4, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout();
    // Hidden widgets take no room in a layout, so with both apply buttons hidden the stretch alone
    // stands before OK and pushes it to the right edge.
    buttons->addWidget(imgApply);
    buttons->addWidget(lblApply);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(imgApply, &QToolButton::clicked, this, &frmAbout::imgApply_Click);
    connect(lblApply, &QPushButton::clicked, this, &frmAbout::lblApply_Click);
    connect(imgClose, &QToolButton::clicked, this, &frmAbout::imgClose_Click);
    connect(Label3, &QPushButton::clicked, this, &frmAbout::Label3_Click);
    connect(Label4, &QPushButton::clicked, this, &frmAbout::Label4_Click);

    // The size comes before Form_Load, which places the close image from the current width: 306 -
    // 25 = 281.
    resize(306, 184);
    Form_Load();
}

void frmAbout::Form_Load() {
    setWindowTitle("About " + programTitle());
    lblVersion->setText("Version " + basThumbs::VersionText(basThumbs::ProgramVersion()));
    lblTitle->setText(programTitle());
    imgClose->move(width() - 25, 2);
    setTag2("306x184");
    // The colour hook is optional. It runs last, when all the controls it may colour exist.
    if (basThumbs::hooks().setColors) basThumbs::hooks().setColors(this);
}

// The skin and the close image are outside the layout, so they are placed by hand here. The skin
// goes to the back so that it does not cover the controls, and the close image to the front.
void frmAbout::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    picSkin->setGeometry(rect());
    picSkin->lower();
    imgClose->move(width() - 25, 2);
    imgClose->raise();
}

void frmAbout::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) GlobalFunctions::DragWindow(this, Qt::LeftButton, event->globalPosition().toPoint());
    QDialog::mousePressEvent(event);
}

// Runs inside a click signal of one of the window's own buttons, so the deletion is left to the
// event loop; an immediate delete would destroy the button while it is still sending. The pointer
// is cleared first, so a Get before the deletion builds a new window instead of returning this
// one.
void frmAbout::unloadWindow() {
    done(QDialog::Accepted);
    hide();
    if (gAbout == this) gAbout = nullptr;
    deleteLater();
}

void frmAbout::cmdOK_Click() {
    unloadWindow();
}
void frmAbout::imgApply_Click() {
    unloadWindow();
}
void frmAbout::lblApply_Click() {
    unloadWindow();
}

// The close image keeps the window loaded, so the next command shows the same one again.
void frmAbout::imgClose_Click() {
    done(QDialog::Rejected);
    hide();
}

// Opens the full address constant, not the button's caption, which ShownAddress made for display.
void frmAbout::Label3_Click() {
    OpenUrl(QString::fromLatin1(kProductWebAddress), this);
}
void frmAbout::Label4_Click() {
    OpenUrl(QString::fromLatin1(kMakerWebAddress), this);
}

bool frmAbout::GetKeyValue(unsigned long Root, const QString& KeyPath, const QString& ValueName,
                           QString& Value) {
    (void)Root, (void)KeyPath, (void)ValueName;
    // Emptied even though the lookup fails, so a caller that reuses one variable, as StartSysInfo
    // does, never sees an earlier value.
    Value.clear();
    return false;
}

// The second key is tried only when the first is missing, not when its program fails to start.
// Each successful start returns at once, so every other outcome reaches the message; as
// GetKeyValue finds nothing here, that is the path taken.
void frmAbout::StartSysInfo() {
    QString path;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
        if (QProcess::startDetached(path, {})) return;
    } else if (GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                           path)) {
        const QString program = path + "/MSINFO32.EXE";
        if (QFileInfo::exists(program) && QProcess::startDetached(program, {})) return;
    }
    MsgBox("System Information Is Unavailable At This Time", vb::vbOKOnly);
}
