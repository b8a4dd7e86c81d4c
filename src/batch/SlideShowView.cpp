/*
 * Builds the closing window of a slide-show run and opens the finished page through the desktop.
 * The constructor makes the controls and wires both buttons to handlers that hide the window and
 * do not destroy it. The page opener is a free function, so the step window uses the same path to
 * the page.
 */
#include "batch/SlideShowView.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "batch/StepWindow.h"
#include "controls/SkinsAndColors.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "shell/OpenUrl.h"

void OpenSlideShowIn(const std::string& folder, QWidget* owner) {
    // One file address, never a command text; an odd folder name cannot change what is run.
    const QString page = QString::fromStdString(paths::WithSlash(folder) + "slideshow.htm");
    // Full encoding writes a blank as %20, for example, so the address stays one unbroken word.
    OpenUrl(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded), owner);
}

frmSlideShowView::frmSlideShowView() : LinkWindow("frmSlideShowView", kSlideViewerTool, QSize(360, 200)) {
    Label3 = AddLabel("Label3", kSlideViewerTool, QRect(16, 12, 320, 22));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label4 = AddLabel("Label4", "The slide show is now ready for viewing...", QRect(96, 44, 250, 20));
    Image1 = AddPicture("Image1", "view.png", QPoint(16, 44), nullptr);
    Label1 = AddLabel("Label1", "Preview in slide show", QRect(96, 100, 160, 24));
    Command1 = AddCommandButton("Command1", "View", QRect(264, 100, 80, 26));
    Label2 = AddLabel("Label2", "Continue...", QRect(96, 140, 160, 24));
    Command2 = AddCommandButton("Command2", "Close", QRect(264, 140, 80, 26));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    SkinsAndColors::SetColors(this);
}

void frmSlideShowView::Command1_Click() {
    // gOutputFolder is read at the click, so the folder of the latest run counts.
    OpenSlideShowIn(gOutputFolder, this);
    hide();
}

void frmSlideShowView::Command2_Click() {
    hide();
}
