#include "batch/SlideShowView.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "batch/StepWindow.h"
#include "controls/SkinsAndColors.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "shell/OpenUrl.h"

void OpenSlideShowIn(const std::string& folder, QWidget* owner) {
    // One file address, never a command text; an odd folder name cannot change what is run.
    const QString page = QString::fromStdString(paths::WithSlash(folder) + "slideshow.htm");
    OpenUrl(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded), owner);
}

frmSlideShowView::frmSlideShowView() {
    setObjectName("frmSlideShowView");
    setWindowTitle(kSlideViewerTool);
    setFixedSize(360, 200);
    const auto label = [this](const QString& name, const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(place);
        // Presses on the texts move the window like presses on the background.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    Label3 = label("Label3", kSlideViewerTool, QRect(16, 12, 320, 22));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label4 = label("Label4", "The slide show is now ready for viewing...", QRect(96, 44, 250, 20));
    Image1 = label("Image1", QString(), QRect(16, 44, 64, 64));
    Image1->setPixmap(QPixmap(QString::fromStdString(platform::AppPath() + "pictures/view.png")));
    Label1 = label("Label1", "Preview in slide show", QRect(96, 100, 160, 24));
    Command1 = new QPushButton("View", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(264, 100, 80, 26);
    Label2 = label("Label2", "Continue...", QRect(96, 140, 160, 24));
    Command2 = new QPushButton("Close", this);
    Command2->setObjectName("Command2");
    Command2->setGeometry(264, 140, 80, 26);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    SkinsAndColors::SetColors(this);
}

void frmSlideShowView::Command1_Click() {
    OpenSlideShowIn(gOutputFolder, this);
    hide();
}

void frmSlideShowView::Command2_Click() {
    hide();
}
