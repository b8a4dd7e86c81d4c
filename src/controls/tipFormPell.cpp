/*
 * Shows one line of a text file at a time in a fixed-size picture window. The constructor builds
 * the child widgets and then runs Form_Load, which needs them because it sets the check box and
 * may write a message into the text label. LoadTips fills TipLines; PickRandomTip and
 * doprevioustip choose TipIndex, and DisplayCurrentTip turns that index into text. Hover pictures
 * and dragging by the labels go through eventFilter, while mouseMoveEvent resets the pictures once
 * the pointer is back over the window itself.
 */
#include "controls/tipFormPell.h"

#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

#include "controls/Transp.h"
#include "controls/VbColor.h"
#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Options";
constexpr const char* kShowTipsKey = "Show Tips at Startup";

QPixmap TipPicture(const char* file) {
    // The folder and "pictures/" are joined without a separator, so AppPath() has to end with one.
    // A picture that cannot be loaded gives a null pixmap, which draws nothing.
    return QPixmap(QString::fromStdString(platform::AppPath()) + "pictures/" + file);
}

}  // namespace

// The generator is seeded once, on the first call, and returned by reference, so seeding it from
// outside fixes the picks that follow.
std::mt19937& tipFormPell::Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

tipFormPell::tipFormPell() {
    setObjectName("tipFormPell");
    setWindowTitle("Tip of the Day");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(400, 286);
    setMouseTracking(true);
    background_ = TipPicture("tipofday.png");
    image1Normal_ = TipPicture("tipclose.png");
    image1Hover_ = TipPicture("tipclose_hover.png");
    image2Normal_ = TipPicture("tipnext.png");
    image2Hover_ = TipPicture("tipnext_hover.png");

    Label3 = new QLabel("TIP OF THE DAY", this);
    Label3->setObjectName("Label3");
    QFont heading = Label3->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    Label3->setFont(heading);
    Label3->setGeometry(40, 34, 320, 26);

    lbltiptext = new QLabel("That this is your first tip?, click next button fore more.......", this);
    lbltiptext->setObjectName("lbltiptext");
    lbltiptext->setWordWrap(true);
    lbltiptext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbltiptext->setGeometry(40, 70, 320, 130);
    // Mouse moves over the tip text fall through to the window, where mouseMoveEvent restores the
    // button pictures.
    lbltiptext->setAttribute(Qt::WA_TransparentForMouseEvents);

    chkLoadTipsAtStartup = new QCheckBox("&Show Tips at Startup", this);
    chkLoadTipsAtStartup->setObjectName("chkLoadTipsAtStartup");
    chkLoadTipsAtStartup->setGeometry(40, 212, 200, 22);
    Label1 = new QLabel("Don't show Tooltip at startup", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(40, 236, 200, 20);

    Image1 = new SkinImage(this, "Image1", -1);
    Image1->setGeometry(318, 216, 40, 40);
    Image1->setToolTip("Close");
    Image2 = new SkinImage(this, "Image2", -1);
    Image2->setGeometry(268, 216, 40, 40);
    Image2->setToolTip("Next tip");
    ShowNormalPictures();

    // The labels serve as drag handles and the pictures as hover buttons. Tracking is needed
    // because moves without a held button are otherwise not delivered.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    connect(Image1, &SkinImage::Clicked, this, [this] { Unload(this); });
    connect(Image2, &SkinImage::Clicked, this, &tipFormPell::PickRandomTip);

    // This runs before toggled is connected, so ticking the box from the stored setting does not
    // write the setting back.
    Form_Load();
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, [](bool on) {
        settings::SaveSetting(settings::kAppName, kSection, kShowTipsKey, on ? "1" : "0");
    });
}

// The box shows the stored setting, and the window always shows a tip: start-up decides
// whether to open it at all.
void tipFormPell::Form_Load() {
    const QString shown =
        QString::fromStdString(settings::GetSetting(settings::kAppName, kSection, kShowTipsKey, "0"))
            .trimmed();
    // Only a stored number 1 ticks the box; text that is not a number converts to 0 and leaves it
    // clear.
    chkLoadTipsAtStartup->setChecked(shown.toInt() == 1);
    Transp::MakeWindowRegion(this, vbcolor::RGB(255, 255, 255));
    const QString file = QString::fromStdString(gDataFolder) + kTipsFile;
    if (!LoadTips(file)) {
        lbltiptext->setText(QString("That the %1 file was not found? \n\nCreate a text file named %1 using a "
                                    "text editor with 1 tip per line. Then place it in the data folder %2 ")
                                .arg(kTipsFile, QString::fromStdString(gDataFolder)));
    }
}

// Both failure returns come before the list is touched, so a failed reload keeps the earlier tips
// and text. An empty file counts as success and leaves the label unchanged.
bool tipFormPell::LoadTips(const QString& FileName) {
    if (FileName.isEmpty()) return false;
    std::string text;
    if (fileaccess::ReadWholeFile(QFile::encodeName(FileName).toStdString(), text, kMaxTipFileBytes) !=
        fileaccess::ReadStatus::Ok)
        return false;
    // Carriage returns are dropped as a text-mode read drops them, so a line written with one ends
    // at its line feed like any other.
    QByteArray bytes = QByteArray::fromStdString(text);
    bytes.replace('\r', QByteArray());
    TipLines.clear();
    // A blank line becomes a blank tip, but a final line feed adds none: "a\n\nb\n" gives three
    // tips, the second one empty.
    QTextStream in(bytes);
    QString line;
    while (in.readLineInto(&line)) TipLines << line;
    PickRandomTip();
    return true;
}

void tipFormPell::PickRandomTip() {
    const int count = int(TipLines.size());
    // Both bounds are included, so 3 tips give 1, 2 or 3, and the same tip can come up twice
    // running. The distribution needs its lower bound not above the upper, hence the separate case
    // for an empty list.
    TipIndex = count > 0 ? std::uniform_int_distribution<int>(1, count)(Generator()) : 1;
    DisplayCurrentTip();
}

void tipFormPell::DisplayCurrentTip() {
    if (TipIndex >= 1 && TipIndex <= TipLines.size()) lbltiptext->setText(TipLines[TipIndex - 1]);
}

void tipFormPell::doprevioustip() {
    TipIndex = TipIndex - 1;
    // An index past a shortened list falls back to the first tip: 9 with 5 tips becomes 8, then 1.
    if (TipIndex > TipLines.size()) TipIndex = 1;
    if (TipIndex < 1) TipIndex = 1;
    DisplayCurrentTip();
}

void tipFormPell::ShowNormalPictures() {
    Image1->setPixmap(image1Normal_);
    Image2->setPixmap(image2Normal_);
}

bool tipFormPell::eventFilter(QObject* watched, QEvent* e) {
    // Consuming the press keeps the base class from also handling the one that starts a drag.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        (watched == Label1 || watched == Label3)) {
        Transp::DragWindow(this);
        return true;
    }
    if ((e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) &&
        (watched == Image1 || watched == Image2)) {
        if (watched == Image1) Image1->setPixmap(image1Hover_);
        if (watched == Image2) Image2->setPixmap(image2Hover_);
        // A move over a button is not one over the background, which restores the pictures.
        return e->type() == QEvent::MouseMove;
    }
    // Both pictures are reset whichever button was left, and the event still goes on to the base
    // class.
    if (e->type() == QEvent::Leave && (watched == Image1 || watched == Image2)) {
        ShowNormalPictures();
    }
    return SkinnedWindow::eventFilter(watched, e);
}

void tipFormPell::mouseMoveEvent(QMouseEvent* e) {
    ShowNormalPictures();
    SkinnedWindow::mouseMoveEvent(e);
}

void tipFormPell::paintEvent(QPaintEvent* e) {
    SkinnedWindow::paintEvent(e);
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}
