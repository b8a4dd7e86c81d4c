/*
 * Builds a frameless modal dialog that shrinks the main window's untouched picture to a size
 * limit. Load creates the single window on demand, and Form_Load then fills in the defaults and
 * takes the picture from the host. Image4_Click runs CheckVals and starts the host's export, while
 * Image3_Click only closes the window. Closing destroys the window and the destructor clears
 * gLoaded, so the next Load starts again from the defaults.
 */
#include "output/frmMakeItFit2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "controls/SkinsAndColors.h"
#include "output/MakeItFitHost.h"
#include "platform/qt/QuestionService.h"

namespace {
frmMakeItFit2* gLoaded = nullptr;
}

frmMakeItFit2* frmMakeItFit2::IfLoaded() {
    return gLoaded;
}

frmMakeItFit2& frmMakeItFit2::Load() {
    if (!gLoaded) {
        // The pointer is set before Form_Load runs, so code called from there already finds the
        // window through IfLoaded.
        gLoaded = new frmMakeItFit2();
        gLoaded->Form_Load();
    }
    return *gLoaded;
}

int frmMakeItFit2::ShowModal() {
    return QuestionService::instance().execDialog(Load());
}

SkinImage* frmMakeItFit2::AddButton(const char* imageName, const char* labelName, const QString& caption,
                                    QLabel*& label) {
    auto* image = new SkinImage(this, imageName, 0);
    image->setProperty("Tag", QStringLiteral("Button"));
    // Without a skin picture the button gets a fixed size. This has to come before the caption is
    // laid out, because the caption copies the button's rectangle once and does not follow later
    // changes.
    if (image->pixmap().isNull()) image->setFixedSize(95, 23);
    label = new QLabel(caption, image);
    label->setObjectName(labelName);
    label->setProperty("Tag", QStringLiteral("ButtonLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(image->rect());
    // The caption lets presses through to the picture, so both act as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

frmMakeItFit2::frmMakeItFit2() : MakeItFitWindow(BorderNone) {
    setObjectName("frmMakeItFit2");
    // The window is destroyed on closing, so a pointer or reference from IfLoaded or Load must not
    // be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    AddTitle("Make It Fit", "lblCaption", true);
    AddCloseButton();

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    Image4 = AddButton("Image4", "Label11", "Make It Fit", Label11);
    Image3 = AddButton("Image3", "Label8", "Cancel", Label8);
    Image4->setParent(buttons);
    Image3->setParent(buttons);
    row->addWidget(Image4);
    row->addWidget(Image3);
    // These two buttons stay hidden, but their clicked signals lead to the same handlers as the
    // pictures, so click() called from code has the same effect.
    btnMakeItFit = new QPushButton("Make It Fit", this);
    btnMakeItFit->setObjectName("btnMakeItFit");
    btnMakeItFit->hide();
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->hide();
    BuildFields(buttons);

    connect(Image4, &SkinImage::Clicked, this, [this] { Image4_Click(); });
    connect(btnMakeItFit, &QPushButton::clicked, this, [this] { Image4_Click(); });
    connect(Image3, &SkinImage::Clicked, this, [this] { Image3_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Image3_Click(); });
}

frmMakeItFit2::~frmMakeItFit2() {
    if (gLoaded == this) gLoaded = nullptr;
}

void frmMakeItFit2::Form_Load() {
    if (imgClose()) imgClose()->move(width() - 25, 10);
    setTag2("306x184");
    SkinsAndColors::SetColors(this);
    gFitSucceeded = false;
    FillLists("Low Quality");
    cboFileSize->setEditText("KB");
    cboFileSize->hide();
    cboScale->setEditText("Inches");
    // The unit matches the text of the hidden list, so the user cannot change it and the default
    // limit of 1024 means 1024 KB, or 1 MB.
    ShownSizeUnit = "KB";
    JpegQuality = 99;
    radHW->setChecked(true);
    radHW->setEnabled(false);
    radQuality->setEnabled(false);
    lblSelectScale->setEnabled(false);

    MakeItFitHost* host = makeitfithost::Get();
    picOriginal_ = host ? host->UntouchedPicture() : Picture{};
    // The maximum box is the untouched picture until a size is typed; the minimum box follows
    // the minimum fields from the start, so the size steps stop where the fields say.
    picHiddenW_ = picOriginal_.width;
    picHiddenH_ = picOriginal_.height;
    txtFileSize->setText("1024");
    txtWidth->setText("4");
    txtHeight->setText("6");
    txtWidthMin->setText("4");
    txtHeightMin->setText("6");
    // The 4 and 6 repeat the texts of the two minimum fields above and are not read from them, so
    // change both places together.
    picMinW_ = setsizex(4);
    picMinH_ = setsizey(6);
}

// A number typed as the level counts as typed; a text that is neither a name nor a number has no
// level and lets the ladder run down to quality 1.
double frmMakeItFit2::GetQualityMakeItFit() const {
    return makeitfit::QualityLevel2(cboQuality->currentText().toStdString());
}

void frmMakeItFit2::Image4_Click() {
    // A press during a running reduction is dropped, so a second export cannot start inside the
    // first.
    if (Running()) return;
    CheckVals();
    MakeItFitHost* host = makeitfithost::Get();
    if (!host) return;
    host->HideResizeHandles();
    host->Export();
}

void frmMakeItFit2::AfterFit() {
    QuestionService::instance().msgBox("Picture has been resized");
}

void frmMakeItFit2::Image3_Click() {
    close();
}
