#include "controls/LinkWindows.h"

#include <QPushButton>
#include <QUrl>

#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"

namespace {

constexpr const char* kWelcomeCommunity = "Welcome to Lumarind Online Community:";
constexpr const char* kConnectionNeeded = "(internet connection required)";

QPixmap ShippedPicture(const QString& file) {
    return QPixmap(QString::fromStdString(platform::AppPath()) + "pictures/" + file);
}

}  // namespace

// ---- shared frame ----

LinkWindow::LinkWindow(const QString& name, const QString& caption, QSize size) {
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(size);
}

QLabel* LinkWindow::AddLabel(const QString& name, const QString& text, QRect place) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setGeometry(place);
    // Presses on a plain label move the window like presses on the background.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

SkinImage* LinkWindow::AddLink(const QString& name, const QString& text, QRect place, const char* url) {
    auto* link = new SkinImage(this, name, -1);
    link->setText(text);
    link->setGeometry(place);
    link->setCursor(Qt::PointingHandCursor);
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 192));
    link->setPalette(p);
    connect(link, &SkinImage::Clicked, this, [this, url] { OpenUrl(QString::fromLatin1(url), this); });
    return link;
}

SkinImage* LinkWindow::AddPicture(const QString& name, const QString& file, QPoint place, const char* url) {
    auto* picture = new SkinImage(this, name, -1);
    const QPixmap pixmap = ShippedPicture(file);
    picture->setPixmap(pixmap);
    picture->setGeometry(QRect(place, pixmap.isNull() ? QSize(64, 64) : pixmap.size()));
    if (url) {
        picture->setCursor(Qt::PointingHandCursor);
        connect(picture, &SkinImage::Clicked, this, [this, url] { OpenUrl(QString::fromLatin1(url), this); });
    }
    return picture;
}

QPushButton* LinkWindow::AddCommandButton(const QString& name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

CandyButton* LinkWindow::AddCandyButton(const QString& name, const QString& text, QRect place) {
    auto* button = new CandyButton(this, name);
    button->setCaption(text);
    button->setGeometry(place);
    return button;
}

void LinkWindow::HideWindow() {
    done(QDialog::Rejected);
    hide();
}

// ---- the community window ----

int frmForums::ShowCommunity() {
    return QuestionService::instance().execDialog(*Get());
}

frmForums::frmForums() : LinkWindow("frmForums", "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", kWelcomeCommunity, QRect(16, 14, 330, 20), kSecondaryWebAddress);
    Label2->setFont(QFont(QStringLiteral("Sans Serif"), Label2->font().pointSize()));
    Label3[0] = AddLabel("Label3", "Discuss Lumarind and digital images", QRect(96, 52, 250, 20));
    Label3[1] = AddLabel("Label3", kConnectionNeeded, QRect(96, 74, 250, 20));
    Image2 = AddPicture("Image2", "forums.png", QPoint(16, 48), kForumWebAddress);
    Label1 = AddLink("Label1", "Visit Lumarind Online Forum", QRect(96, 110, 250, 20), kForumWebAddress);
    Command1 = AddCommandButton("Command1", "Close", QRect(264, 160, 80, 26));
    connect(Command1, &QPushButton::clicked, this, &frmForums::HideWindow);
}

// ---- the gallery window ----

frmGallery::frmGallery() : LinkWindow("frmGallery", "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", kWelcomeCommunity, QRect(16, 14, 330, 20), kSecondaryWebAddress);
    Label3[0] = AddLabel("Label3", "Share your favorite digital memories", QRect(96, 52, 250, 20));
    Label3[1] = AddLabel("Label3", kConnectionNeeded, QRect(96, 74, 250, 20));
    Image2 = AddPicture("Image2", "gallery.png", QPoint(16, 48), kGalleryWebAddress);
    Label1 = AddLink("Label1", "Go to Digitial Photo Gallery", QRect(96, 110, 250, 20), kGalleryWebAddress);
    Command1 = AddCommandButton("Command1", "Close", QRect(264, 160, 80, 26));
    connect(Command1, &QPushButton::clicked, this, &frmGallery::HideWindow);
}

// ---- the tutorials window ----

frmTutorials::frmTutorials() : LinkWindow("frmTutorials", "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", "Welcome to Lumarind's Online Tutorials:", QRect(16, 14, 330, 20),
                     kSecondaryWebAddress);
    Label3 = AddLabel("Label3", kConnectionNeeded, QRect(96, 74, 250, 20));
    btnClcik = AddCandyButton("btnClcik", "Online Tutorials", QRect(96, 44, 140, 26));
    Image2 = AddPicture("Image2", "tutorials.png", QPoint(16, 48), kForumWebAddress);
    btnCancel = AddCandyButton("btnCancel", "Cancel", QRect(264, 160, 80, 26));
    connect(btnClcik, &CandyButton::Click, this,
            [this] { OpenUrl(QString::fromLatin1(kTutorialsWebAddress), this); });
    connect(btnCancel, &CandyButton::Click, this, [this] { Unload(this); });
}

void frmTutorials::HideTutorials() {
    HideWindow();
}

// ---- the web site window ----

frmWebsite::frmWebsite() : LinkWindow("frmWebsite", "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", "Welcome to Lumarind Website:", QRect(16, 14, 330, 20), kSecondaryWebAddress);
    Label3[0] = AddLabel("Label3", "Get online help and latest updates", QRect(96, 80, 250, 20));
    Label3[1] = AddLabel("Label3", kConnectionNeeded, QRect(96, 102, 250, 20));
    btnClick = AddCandyButton("btnClick", "Go to website", QRect(96, 44, 140, 26));
    Image2 = AddPicture("Image2", "website.png", QPoint(16, 48), kForumWebAddress);
    btnCancel = AddCandyButton("btnCancel", "Cancel", QRect(264, 160, 80, 26));
    connect(btnClick, &CandyButton::Click, this,
            [this] { OpenUrl(QString::fromLatin1(kProductWebAddress), this); });
    connect(btnCancel, &CandyButton::Click, this, [this] { Unload(this); });
}

// ---- the optimizer's closing window ----

frmView::frmView() : LinkWindow("frmView", "Quick Optimizer", QSize(300, 150)) {
    Label3 = AddLabel("Label3", "Pictures successfully resized!", QRect(96, 36, 190, 24));
    Image1 = AddPicture("Image1", "view.png", QPoint(16, 20), nullptr);
    Command2 = AddCommandButton("Command2", "Close", QRect(204, 110, 80, 26));
    connect(Command2, &QPushButton::clicked, this, &frmView::HideWindow);
}

void frmView::ViewSlideShow() {
    const QString page = QString::fromStdString(gOutputFolder) + "slideshow.htm";
    OpenUrl(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded), this);
}
