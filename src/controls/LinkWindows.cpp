/*
 * Builds small fixed-size windows out of labels, links, pictures and buttons placed by
 * coordinates. LinkWindow supplies the Add functions, two layout classes arrange them, and the
 * concrete windows pass in their texts and addresses. A click on a link goes through
 * SkinImage::Clicked or CandyButton::Click to OpenUrl. Closing takes one of two ways: HideWindow
 * keeps the object for the next Get, while Unload empties the SingleWindow slot and deletes it.
 */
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

// The path is joined without a separator, so AppPath must end with one. A file that cannot be
// loaded gives a null pixmap, which AddPicture handles.
QPixmap ShippedPicture(const QString& file) {
    return QPixmap(QString::fromStdString(platform::AppPath()) + "pictures/" + file);
}

}  // namespace

// ---- shared frame ----

LinkWindow::LinkWindow(const QString& name, const QString& caption, QSize size) {
    setObjectName(name);
    setWindowTitle(caption);
    // Closing must not delete the window, because the SingleWindow slot would go on pointing to
    // it.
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
    // Index -1 names no skin picture, so the SkinImage stays empty and gets no fixed size. That
    // leaves the text and the geometry to be set here.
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
    // The lambda keeps the pointer, not a copy of the text, so url must stay valid as long as the
    // window lives.
    connect(link, &SkinImage::Clicked, this, [this, url] { OpenUrl(QString::fromLatin1(url), this); });
    return link;
}

SkinImage* LinkWindow::AddPicture(const QString& name, const QString& file, QPoint place, const char* url) {
    auto* picture = new SkinImage(this, name, -1);
    const QPixmap pixmap = ShippedPicture(file);
    picture->setPixmap(pixmap);
    // Without its picture the label still takes 64 by 64 pixels, so the place can still be clicked
    // when there is a url.
    picture->setGeometry(QRect(place, pixmap.isNull() ? QSize(64, 64) : pixmap.size()));
    // A null url makes a plain picture: no hand cursor and no click handler, as in frmView.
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

// Calling done ends a running modal loop with Rejected. The object and its slot stay, so the next
// Get returns this same window.
void LinkWindow::HideWindow() {
    done(QDialog::Rejected);
    hide();
}

// ---- the two window layouts ----

CommunityLinkWindow::CommunityLinkWindow(const Design& d)
    : LinkWindow(d.name, "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", kWelcomeCommunity, QRect(16, 14, 330, 20), kSecondaryWebAddress);
    // The new font carries only a family and the old size, so it replaces the underlined font that
    // AddLink set.
    Label2->setFont(QFont(QStringLiteral("Sans Serif"), Label2->font().pointSize()));
    // Both lines share the object name "Label3", so a lookup by name cannot tell them apart; use
    // the array.
    Label3[0] = AddLabel("Label3", d.line, QRect(96, 52, 250, 20));
    Label3[1] = AddLabel("Label3", kConnectionNeeded, QRect(96, 74, 250, 20));
    Image2 = AddPicture("Image2", d.picture, QPoint(16, 48), d.url);
    Label1 = AddLink("Label1", d.link, QRect(96, 110, 250, 20), d.url);
    Command1 = AddCommandButton("Command1", "Close", QRect(264, 160, 80, 26));
    connect(Command1, &QPushButton::clicked, this, &CommunityLinkWindow::HideWindow);
}

// Leaves btnCancel unconnected: Unload belongs to SingleWindow of the concrete class, so each
// derived constructor has to connect it. The derived classes also publish linkButton_ under their
// own member name.
ButtonLinkWindow::ButtonLinkWindow(const QString& name, const QString& welcome, const QString& buttonName,
                                   const QString& caption, const QString& picture, const char* url)
    : LinkWindow(name, "Lumarind Community", QSize(360, 200)) {
    Label2 = AddLink("Label2", welcome, QRect(16, 14, 330, 20), kSecondaryWebAddress);
    linkButton_ = AddCandyButton(buttonName, caption, QRect(96, 44, 140, 26));
    Image2 = AddPicture("Image2", picture, QPoint(16, 48), kForumWebAddress);
    btnCancel = AddCandyButton("btnCancel", "Cancel", QRect(264, 160, 80, 26));
    connect(linkButton_, &CandyButton::Click, this, [this, url] { OpenUrl(QString::fromLatin1(url), this); });
}

// ---- the five windows ----

int frmForums::ShowCommunity() {
    return QuestionService::instance().execDialog(*Get());
}

frmForums::frmForums()
    : CommunityLinkWindow({"frmForums", "Discuss Lumarind and digital images", "forums.png",
                           "Visit Lumarind Online Forum", kForumWebAddress}) {}

frmGallery::frmGallery()
    : CommunityLinkWindow({"frmGallery", "Share your favorite digital memories", "gallery.png",
                           "Go to Digitial Photo Gallery", kGalleryWebAddress}) {}

frmTutorials::frmTutorials()
    : ButtonLinkWindow("frmTutorials", "Welcome to Lumarind's Online Tutorials:", "btnClcik",
                       "Online Tutorials", "tutorials.png", kTutorialsWebAddress) {
    btnClcik = linkButton_;
    Label3 = AddLabel("Label3", kConnectionNeeded, QRect(96, 74, 250, 20));
    // Unload deletes through deleteLater, so the button is not destroyed while its own click is
    // still being handled.
    connect(btnCancel, &CandyButton::Click, this, [this] { Unload(this); });
}

// Unlike "Cancel", this keeps the window loaded, so the next Get does not build a fresh one.
void frmTutorials::HideTutorials() {
    HideWindow();
}

frmWebsite::frmWebsite()
    : ButtonLinkWindow("frmWebsite", "Welcome to Lumarind Website:", "btnClick", "Go to website",
                       "website.png", kProductWebAddress) {
    btnClick = linkButton_;
    Label3[0] = AddLabel("Label3", "Get online help and latest updates", QRect(96, 80, 250, 20));
    Label3[1] = AddLabel("Label3", kConnectionNeeded, QRect(96, 102, 250, 20));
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
    // The file name is appended directly, so gOutputFolder must end with a separator.
    const QString page = QString::fromStdString(gOutputFolder) + "slideshow.htm";
    OpenUrl(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded), this);
}
