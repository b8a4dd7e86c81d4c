/*
 * Fills one dialog layout with the texts of the requested kind and, on OK, passes control to the
 * run belonging to that kind. The constructor gets the window name, caption and label texts from
 * TextsFor, places the controls at fixed positions and connects the two buttons. Both buttons go
 * through unload, which closes the window and so ends its life. OK then asks for the run host and
 * switches on the kind.
 */
#include "batch/WelcomeDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "batch/AltRuns.h"
#include "batch/StepWindow.h"
#include "controls/SkinsAndColors.h"
#include "platform/qt/Desktop.h"

namespace {

struct WelcomeTexts {
    const char* name;
    QString caption;
    QString title;
    QString line2;
    QString tool;  // the tool named at the end of Label4
};

WelcomeTexts TextsFor(WelcomeDialog::Kind kind) {
    const QString web = kWebSlideShowTool, viewer = kSlideViewerTool, mail = kMultiEmailTool;
    switch (kind) {
        case WelcomeDialog::Kind::SlideViewer:
            return {"frmSlideViewerWelcome", web, "Welcome To " + viewer,
                    "Creates a slide show of pictures you select from the opened folder.", viewer};
        case WelcomeDialog::Kind::WebSlideShow:
            return {"frmVeskWelcome2", web, "Welcome To " + web,
                    "Creates a web ready slide show  out of your images", web};
        case WelcomeDialog::Kind::CDSlideShow:
            return {"frmCDWelcome2", QString(), "Welcome To " + web + " to CD",
                    "Creates a CD ready slide show  out of your images", web};
        case WelcomeDialog::Kind::MultiEmail:
            // This case leaves the switch for the return below it, so the function returns a full
            // set of texts on every path.
            break;
    }
    return {
        "frmWelcomeMultiEmail", QString(), "Welcome To " + mail,
        mail + " optimizes resizes and creates an email with images you have selected from the opened folder",
        mail};
}

}  // namespace

WelcomeDialog::WelcomeDialog(Kind kind)
    : LinkWindow(TextsFor(kind).name, TextsFor(kind).caption, QSize(420, 300)), kind_(kind) {
    const WelcomeTexts t = TextsFor(kind);
    // Closing ends the object's life, so a dialog must be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(8, 8, 404, 284);
    // The frame covers 404 by 284 of the 420 by 300 window. Mouse presses pass through it to the
    // dialog, which would otherwise get hardly any for dragging.
    Frame1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1 = AddPicture("Image1", "view.png", QPoint(20, 20), nullptr);
    Label1 = AddLabel("Label1", t.title, QRect(96, 20, 300, 24));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = AddLabel("Label2", t.line2, QRect(96, 50, 300, 36));
    Label3 = AddLabel(
        "Label3", "Before running this tool please open a folder full of images by going to File|Open Folder",
        QRect(96, 92, 300, 36));
    Label4 = AddLabel(
        "Label4", "Preset the desired size and quality, this will be used on each image opened in " + t.tool,
        QRect(96, 134, 300, 36));
    Label6 = AddLabel("Label6", "I need to go back, open a folder and preset my sizes...",
                      QRect(20, 196, 290, 32));
    btnCancel = AddCommandButton("btnCancel", "Cancel", QRect(320, 200, 80, 26));
    Label5 = AddLabel("Label5", "I've preset my picture size and quality, I'm ready to go!",
                      QRect(20, 240, 290, 32));
    btnOK = AddCommandButton("btnOK", "OK", QRect(320, 244, 80, 26));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    SkinsAndColors::SetColors(this);
}

void WelcomeDialog::unload() {
    // Closing deletes the dialog once control is back in the event loop.
    close();
}

void WelcomeDialog::btnCancel_Click() {
    unload();
}

void WelcomeDialog::btnOK_Click() {
    // Copied before unload, so that nothing after it needs a member of a dialog that is on its way
    // out.
    const Kind kind = kind_;
    unload();
    altruns::AltRunHost* host = altruns::Host();
    // With no host registered the dialog still closes, and no run starts.
    if (!host) return;
    switch (kind) {
        case Kind::SlideViewer:
            // Pending events run first, so the closing can take effect on screen before the viewer
            // starts.
            desktop::DoEvents(3);
            altruns::ViewIt(*host);
            break;
        case Kind::CDSlideShow:
            altruns::listitCD(*host);
            break;
        case Kind::MultiEmail:
            altruns::MultiBatch(*host);
            break;
        case Kind::WebSlideShow:
            altruns::RunEngine(*host);
            break;
    }
}
