/*
 * Runs the icon creator dialog and writes its icons. LoadBmp takes the canvas through a temporary
 * bitmap into picHidden_ and reduces that to picBmp_; WriteIco encodes picBmp_ as an icon file and
 * reads it back into picIco_ for display. LoadBmp must therefore run before WriteIco, both when
 * the dialog opens and when the size changes. The outcome travels through the global
 * gIconCancelled, which ShapeIcon reads once the modal loop ends, and the depth through
 * gIconBitDepth.
 */
#include "output/frmICO.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/CandyButton.h"
#include "imaging/cDib.h"
#include "output/SaveWait.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "output/modICO.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/DragWindow.h"

using namespace savercommon;

namespace {
frmICO* gInstance = nullptr;

// How far a preview's shadow shows beyond its right and bottom edges, in pixels.
constexpr int kShadowOffset = 3;

// Qt runs this post routine while the application object is being destroyed, so the dialog is
// deleted before static destruction, when widgets could no longer be torn down properly.
void DestroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

// Picture rows run from the bottom up, four bytes to a pixel with blue first, while QImage counts
// rows from the top. With a height of 3, y = 0 reads stored row 2 and y = 2 reads stored row 0.
// The fourth byte is ignored, and a null picture gives a null image.
QImage ToImage(const Picture& picture) {
    if (picture.isNull()) return {};
    QImage img(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        // The cast applies to the row number first, so the whole offset is computed in size_t and
        // a large picture cannot overflow int.
        const uint8_t* src =
            picture.bits.data() + static_cast<size_t>(picture.height - 1 - y) * picture.width * 4;
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < picture.width; ++x) dst[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
    }
    return img;
}
}  // namespace

frmICO& frmICO::instance() {
    if (!gInstance) {
        gInstance = new frmICO();
        qAddPostRoutine(DestroyInstance);
    }
    return *gInstance;
}

// The previews are filled before the dialog opens, LoadBmp first because LoadICO encodes the
// picture it leaves. The cancel flag is cleared just before the modal loop, so an old Cancel
// cannot count, and again after it has been read.
bool frmICO::ShapeIcon() {
    LoadBmp();
    desktop::DoEvents();
    LoadICO();
    desktop::DoEvents();
    gIconCancelled = false;
    QuestionService::instance().execDialog(*this);
    const bool shaped = !gIconCancelled;
    gIconCancelled = false;
    return shaped;
}

// The window manager's frame shows the title and moves the window; dragging the background
// moves it as well.
frmICO::frmICO() : QDialog(nullptr, Qt::Dialog) {
    setObjectName("frmICO");
    setWindowTitle("ICON Creator");
    setModal(true);

    auto* title = new QLabel("ICON Creator", this);
    title->setObjectName("lblTitle");
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    title->hide();

    Option1 = new QRadioButton("16x16", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("32x32", this);
    Option2->setObjectName("Option2");
    Option2->setChecked(true);

    // Radio buttons exclude one another within the same parent. Giving the depth buttons Frame1 as
    // parent keeps them apart from the two size buttons, so one of each set can be checked.
    Frame1 = new QGroupBox("Icon Options", this);
    Frame1->setObjectName("Frame1");
    opt1Bit = new QRadioButton("1 Bit - BW", Frame1);
    opt1Bit->setObjectName("opt1Bit");
    opt4Bit = new QRadioButton("4 Bit - 16 Colors", Frame1);
    opt4Bit->setObjectName("opt4Bit");
    opt8Bit = new QRadioButton("8 Bit - 256 Colors", Frame1);
    opt8Bit->setObjectName("opt8Bit");
    opt24Bit = new QRadioButton("24 Bit - True Color", Frame1);
    opt24Bit->setObjectName("opt24Bit");
    opt24Bit->setChecked(true);
    auto* depthLayout = new QVBoxLayout(Frame1);
    for (QRadioButton* b : {opt1Bit, opt4Bit, opt8Bit, opt24Bit}) depthLayout->addWidget(b);

    auto makeBox = [this](const char* name) {
        auto* box = new QLabel(this);
        box->setObjectName(name);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return box;
    };
    picHidden = makeBox("picHidden");
    picHidden->hide();
    // Each preview lies on its shadow, which shows beyond its right and bottom edges: the
    // shadow is made first so that it stacks below the preview.
    auto makePreview = [&](const char* shadowName, QLabel*& shadow, const char* name, QLabel*& box) {
        // The holder gives shadow and preview a common origin, so that ShowPreviewSize can place
        // them against each other whatever the grid does with the cell.
        auto* holder = new QWidget(this);
        holder->setObjectName(QString(name) + "Holder");
        shadow = makeBox(shadowName);
        shadow->setParent(holder);
        shadow->setStyleSheet("background: #808080");
        box = makeBox(name);
        box->setParent(holder);
        box->raise();
        return holder;
    };
    QWidget* bmpHolder = makePreview("picBMPShadow", picBMPShadow, "PicBmp", PicBmp);
    QWidget* icoHolder = makePreview("picICOShadow", picICOShadow, "picIco", picIco);
    Image1 = makeBox("Image1");
    Image2 = makeBox("Image2");
    Image1->setFixedSize(128, 128);
    Image2->setFixedSize(128, 128);

    btnSave = new CandyButton(this, "btnSave");
    btnSave->setCaption("Save");
    btnCancel = new CandyButton(this, "btnCancel");
    btnCancel->setCaption("Cancel");
    btnSave->setFixedSize(80, 26);
    btnCancel->setFixedSize(80, 26);
    btnCancel->setCancel(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 4);
    grid->addWidget(Option1, 1, 0);
    grid->addWidget(Option2, 1, 1);
    grid->addWidget(Frame1, 2, 0, 2, 2);
    grid->addWidget(new QLabel("bmp", this), 1, 2);
    grid->addWidget(new QLabel("ico", this), 1, 3);
    grid->addWidget(bmpHolder, 2, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(icoHolder, 2, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(new QLabel("Expanded view of bmp file", this), 3, 2);
    grid->addWidget(new QLabel("Expanded view of ico file", this), 3, 3);
    grid->addWidget(Image1, 4, 2);
    grid->addWidget(Image2, 4, 3);
    grid->addWidget(new QLabel("Transparent Color", this), 4, 0);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 4);
    setProperty("Tag2", "306x184");
    ShowPreviewSize();

    // The clicked signal does not fire for setChecked, so choosing the defaults above starts no
    // preview; the first one comes from ShapeIcon.
    connect(Option1, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option_Click(); });
    for (QRadioButton* b : {opt1Bit, opt4Bit, opt8Bit, opt24Bit})
        connect(b, &QRadioButton::clicked, this, [this] { Depth_Click(); });
    connect(btnSave, &CandyButton::Click, this, [this] { btnSave_Click(); });
    connect(btnCancel, &CandyButton::Click, this, [this] { btnCancel_Click(); });

    gIconCancelled = false;
}

int frmICO::IconSize() const {
    return Option1->isChecked() ? 16 : 32;
}

// Draws a picture enlarged by a whole factor. QImage scales without smoothing by default, so the
// pixels show as hard-edged blocks. A null picture clears the box.
void frmICO::ShowPicture(QLabel* box, const Picture& picture, int scale) {
    QImage img = ToImage(picture);
    if (!img.isNull() && scale > 1) img = img.scaled(img.width() * scale, img.height() * scale);
    box->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// With 32 chosen, the preview covers 0 to 31 of a 35-pixel holder and the shadow, moved by 3,
// covers 3 to 34, which leaves a 3-pixel strip visible on the right and at the bottom.
void frmICO::ShowPreviewSize() {
    const int n = IconSize();
    for (QLabel* box : {picIco, PicBmp, picBMPShadow, picICOShadow}) box->setFixedSize(n, n);
    for (QLabel* shadow : {picBMPShadow, picICOShadow}) {
        shadow->move(kShadowOffset, kShadowOffset);
        shadow->parentWidget()->setFixedSize(n + kShadowOffset, n + kShadowOffset);
    }
    for (QLabel* box : {picIco, PicBmp}) box->move(0, 0);
}

// Both pictures are emptied first, so when there is no host the old preview is gone and WriteIco
// finds picBmp_ null instead of encoding a stale picture.
void frmICO::LoadBmp() {
    picBmp_ = Picture{};
    picHidden_ = Picture{};
    ShowPicture(PicBmp, picBmp_, 1);
    ShowPicture(picHidden, picHidden_, 1);
    SaverHost* host = saverhost::Get();
    if (!host) return;

    // The icon is always reduced from the picture on screen, never from an earlier preview.
    const cDib* onScreen = host->CanvasDib();
    const std::string tmp = JoinPath(gWorkFolder, "tmp.bmp");
    const bool written = onScreen && SavePictureBmp(tmp, PictureFromDib(*onScreen));
    DoEvents(3);
    Picture loaded;
    // picHidden_ stays empty unless the temporary bitmap was both written and read back.
    if (written && codec::LoadPicture(tmp, loaded) == GpStatus::Ok) picHidden_ = loaded;
    ShowPicture(picHidden, picHidden_, 1);
    DoEvents(2);
    const int n = IconSize();
    picBmp_ = StretchPicture(picHidden_, n, n);
    ShowPicture(PicBmp, picBmp_, 1);
    DoEvents(2);
}

// Reads the options afresh on each call, so the file matches the buttons as they stand. Previews
// pass an empty name, and the final save passes the real target.
bool frmICO::WriteIco(std::string& FileName) {
    DoEvents(3);
    const int n = IconSize();
    ReadBitDepth();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored before the message appears, since override cursors stack and
    // each set needs its own restore.
    if (picBmp_.isNull()) {
        QApplication::restoreOverrideCursor();
        MsgBox("Unable to BitBlt Picture.");
        return false;
    }
    DoEvents();
    if (FileName.empty()) FileName = gWorkFolder + "written.ico";
    const bool ok = modICO::CreateIcon(FileName, picBmp_, static_cast<int>(gIconBitDepth), n);
    QApplication::restoreOverrideCursor();
    // A failure returns without letting events run, so that the caller still finds its reason:
    // any write meanwhile (a settings store) would clear it.
    if (ok) DoEvents();

    Picture icon;
    // Failing to read the icon back only blanks the preview; the return value still reports
    // whether the file was written.
    if (ok && codec::LoadPicture(FileName, icon) != GpStatus::Ok) icon = Picture{};
    picIco_ = ok ? icon : Picture{};
    ShowPicture(picIco, picIco_, 1);
    // The factor is 8 for a 16-pixel icon and 4 for a 32-pixel one, so both fill the 128-pixel
    // box.
    ShowPicture(Image2, picIco_, 128 / n);
    return ok;
}

// The result of WriteIco is not needed here, because a failed write has already cleared the icon
// boxes, and Image1 depends on picBmp_ alone.
void frmICO::LoadICO() {
    std::string preview;
    WriteIco(preview);
    DoEvents();
    ShowPicture(Image1, picBmp_, 128 / IconSize());
}

// If no button is checked, the depth keeps its previous value.
void frmICO::ReadBitDepth() {
    if (opt1Bit->isChecked())
        gIconBitDepth = 1;
    else if (opt4Bit->isChecked())
        gIconBitDepth = 4;
    else if (opt8Bit->isChecked())
        gIconBitDepth = 8;
    else if (opt24Bit->isChecked())
        gIconBitDepth = 24;
}

// A new size needs the picture reduced again, so LoadBmp runs before the icon is rewritten.
void frmICO::Option_Click() {
    ShowPreviewSize();
    DoEvents();
    LoadBmp();
    DoEvents();
    std::string preview;
    WriteIco(preview);
}

// The reduced picture does not depend on the depth, so picBmp_ is kept and only the icon is
// written again. The old icon is cleared first so that it does not linger beside the new choice.
void frmICO::Depth_Click() {
    picIco_ = Picture{};
    ShowPicture(picIco, picIco_, 1);
    std::string preview;
    WriteIco(preview);
}

// Writes nothing itself: gIconCancelled stays false, ShapeIcon returns true and the icon saver
// then calls WriteIco with the target.
void frmICO::btnSave_Click() {
    accept();
}

// The flag must be set before the dialog closes, because ShapeIcon reads it as soon as the modal
// loop returns. The call names QDialog::reject explicitly, since the override below leads back
// here and would recurse without end.
void frmICO::btnCancel_Click() {
    gIconCancelled = true;
    QDialog::reject();
    hide();
    savewait::Hide();
}

// Escape and the window's close box reach QDialog through reject, so routing it here makes them
// count as Cancel too.
void frmICO::reject() {
    btnCancel_Click();
}

void frmICO::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) GlobalFunctions::DragWindow(this, Qt::LeftButton, e->globalPosition().toPoint());
    QDialog::mousePressEvent(e);
}
