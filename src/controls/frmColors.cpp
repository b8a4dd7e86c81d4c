/*
 * Lets the user recolour a set of sample widgets and write the result to the scheme in use. The
 * samples themselves store the edited colours: a pick changes the palette of the current element's
 * sample and notes its scheme key in changed_, and saving reads the colour back out of the sample.
 * changesPending_ is a separate flag that also covers a newly chosen scheme; it drives the OK and
 * Apply buttons through a timer and decides whether closing asks a question. Apply saves first,
 * then reloads the scheme and reskins the main window and this one. The samples must exist before
 * Form_Load runs, because it fills and colours them.
 */
#include "controls/frmColors.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>

#include "controls/ColorsHost.h"
#include "controls/SkinsAndColors.h"
#include "controls/VbColor.h"
#include "controls/VbInput.h"
#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/Profile.h"
#include "platform/qt/QuestionService.h"

namespace {

// Twips to the window's pixels (15 to the pixel).
constexpr int px(int twips) {
    // The division drops the remainder, so 7500 twips give 500 pixels and 4505 give 300.
    return twips / 15;
}

// The colour dialog starts from the colour it last held for elements without a sample.
long gDialogColor = 0;

// The pickers are small pictures; a file of the data folder that holds more is none of them.
constexpr uint64_t kMaxPickerBytes = 16 << 20;

// A picture of the data folder, read as every file there is read, so that nothing but a regular
// file is ever opened; nullopt when it cannot be read.
std::optional<QPixmap> dataPicture(const std::string& path) {
    std::string bytes;
    if (fileaccess::ReadWholeFile(path, bytes, kMaxPickerBytes) != fileaccess::ReadStatus::Ok)
        return std::nullopt;
    // Bytes that do not decode leave a null pixmap, which is still returned as a value; nullopt
    // stands only for a failed read. The cast of the size to uint cannot overflow because the read
    // is bounded by kMaxPickerBytes.
    QPixmap picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()));
    return picture;
}

// Gives an empty pixmap when there is no host or the index is negative, so the window can be built
// and used without a main window behind it.
QPixmap skinPicture(int index) {
    ColorsHost* host = colorshost::Get();
    return host && index >= 0 ? host->SkinPicture(index) : QPixmap();
}

std::string localIni() {
    return gLocalIniPath.empty() ? SkinsAndColors::LocalIniPath() : gLocalIniPath;
}

// Line edits and combo boxes draw their text with the Text role, other widgets here with
// WindowText. Reading the matching role matters because SampleColor saves what this returns.
long foreColorOf(const QWidget* w) {
    const bool text = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w);
    return vbcolor::FromQColor(w->palette().color(text ? QPalette::Text : QPalette::WindowText));
}
long backColorOf(const QWidget* w) {
    return vbcolor::FromQColor(w->palette().color(QPalette::Base));
}
// Sets all three text roles at once, so the colour shows whichever role the widget draws with and
// foreColorOf reads the same colour back.
void setForeColor(QWidget* w, long color) {
    QPalette p = w->palette();
    const QColor c = vbcolor::ToQColor(color);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(r, c);
    w->setPalette(p);
}
void setBackColor(QWidget* w, long color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, vbcolor::ToQColor(color));
    // A combo box can paint its closed face with the Button role, so Base alone might not show
    // there. backColorOf still reads Base, which is set for both kinds of widget.
    if (qobject_cast<QComboBox*>(w)) p.setColor(QPalette::Button, vbcolor::ToQColor(color));
    w->setPalette(p);
}

// The rectangle is in twips and each of its four values is converted on its own. An empty tag sets
// no "Tag" property at all, rather than an empty one.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& twips, const char* tag,
              const QString& tip) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    if (*tag) l->setProperty("Tag", QString(tag));
    l->setToolTip(tip);
    return l;
}

}  // namespace

// ---- pictures ----

ColorsImage::ColorsImage(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
}

void ColorsImage::ShowPicture(int index) {
    // The index is kept even when no picture can be had for it. AutoApply() and SolidColors() read
    // their state from this number, so it must be set whether or not a host supplies the image.
    index_ = index;
    setPixmap(skinPicture(index));
}

void ColorsImage::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit Clicked();
}

ColorsPicker::ColorsPicker(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    // Top-left alignment makes a mouse position in the widget equal to the pixel position in the
    // picture. With the label's default vertical centring, Point would read the wrong row whenever
    // the picture and the widget differ in height.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// While a button is held, Qt keeps sending moves after the pointer has left the widget, so x and y
// may be negative or past the edge. Those give -1, as does a missing picture; a real colour is
// never negative, so callers can test the sign.
long ColorsPicker::Point(int x, int y) const {
    const QImage image = pixmap().toImage();
    if (image.isNull() || !image.valid(x, y)) return -1;
    return vbcolor::FromQRgb(image.pixel(x, y));
}

void ColorsPicker::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    emit MouseDown(vbinput::vbButton(e->button()), p.x(), p.y());
}

void ColorsPicker::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A move reports the mask of all buttons held, while press and release report the single
    // button that changed. Mouse tracking is not switched on here, so moves normally arrive only
    // during a drag.
    emit MouseMove(vbinput::vbButtons(e->buttons()), p.x(), p.y());
}

void ColorsPicker::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(vbinput::vbButton(e->button()));
}

// ---- the window ----

const char* frmColors::ElementName(int element) {
    // The order must follow the Element enum, since the element number is the index. A number
    // outside the range gives an empty string.
    static const char* names[ElementCount] = {"Label",
                                              "ButtonLabel",
                                              "TextboxBackgroundColor",
                                              "TextboxForegroundColor",
                                              "ListboxBackgroundColor",
                                              "SkinSchemes",
                                              "TitleColor"};
    return element >= 0 && element < ElementCount ? names[element] : "";
}

frmColors::frmColors(QWidget* parent) : SkinnedWindow(parent, BorderNone) {
    setObjectName("frmColors");
    setWindowTitle("Color Settings");
    resize(px(7500), px(4505));
    lblCaption = AddTitle("Color Settings", "lblCaption", true);
    lblCaption->setGeometry(px(1020), px(330), px(1005) + 20, px(195));
    AddMinimizeButton();
    AddCloseButton();
    SetPressFeedback(true);

    picColorPalette = new ColorsPicker(this, "picColorPalette");
    picColorPalette->setGeometry(px(540), px(690), px(3015), px(3015));
    // The square is a child of the palette, so its geometry is relative to the palette's corner
    // and it covers part of it when shown. It handles its own mouse events, so a press on it does
    // not also pick from the palette underneath.
    picColorsSquare = new ColorsPicker(picColorPalette, "picColorsSquare");
    picColorsSquare->setGeometry(px(420), px(660), px(2115), px(1605));
    picColorsSquare->hide();
    connect(picColorPalette, &ColorsPicker::MouseDown, this,
            [this](int, int x, int y) { pick(picColorPalette->Point(x, y)); });
    connect(picColorPalette, &ColorsPicker::MouseMove, this, [this](int buttons, int x, int y) {
        // Tests one bit of the mask, so a drag keeps picking even when a second button is held:
        // masks 1 and 3 pass, mask 2 does not.
        if (buttons & 1) pick(picColorPalette->Point(x, y));
    });
    connect(picColorsSquare, &ColorsPicker::MouseDown, this, [this](int button, int x, int y) {
        if (button == 1) pick(picColorsSquare->Point(x, y));
    });
    connect(picColorPalette, &ColorsPicker::MouseUp, this, [this](int) { pickerReleased(); });
    connect(picColorsSquare, &ColorsPicker::MouseUp, this, [this](int) { pickerReleased(); });

    buildSamples();

    lblWindowsColors = AddPushButton("WindowsColors", "More Colors...", px(1710), px(3900));
    lblSave = AddPushButton("Save", "OK", px(3120), px(3900));
    lblExit = AddPushButton("Exit", "Cancel", px(4530), px(3900));
    lblApply = AddPushButton("Apply", "Apply", px(5940), px(3900));
    lblWindowsColors->setToolTip("Click here to go to the Windows Colors screen");
    lblSave->setToolTip("Click here to apply your changes and close this window");
    lblExit->setToolTip("Click here to cancel your changes or to close this window");
    lblApply->setToolTip("Click here to apply your color changes and leave the window open");
    connect(this, &SkinnedWindow::ButtonClick, this, &frmColors::ButtonClicked);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmColors::Timer1_Timer);

    // Comes after every widget has been created, since it uses the scheme list, the check images
    // and the samples. The timer starts only once loading is over.
    Form_Load();
    Timer1->start();
}

void frmColors::buildSamples() {
    picControls = new QLabel(this);
    picControls->setObjectName("picControls");
    picControls->setGeometry(px(3840), px(690), px(3045), px(3015));

    // Indexed by Element, not by place on the screen. TitleColor is element 6 but sits second from
    // the top: 420 twips is 28 pixels, between Label at 6 and ButtonLabel at 50.
    const int radioTops[ElementCount] = {90, 750, 1110, 1470, 1830, 2190, 420};
    for (int i = 0; i < ElementCount; ++i) {
        auto* img = new ColorsImage(picControls, "imgSelected");
        img->setProperty("Index", i);
        const int side = (i == 0 || i == 6) ? 210 : 225;
        img->setGeometry(px(150), px(radioTops[i]), px(side), px(side));
        img->setToolTip("Click on these radio buttons to select what's to the right of them");
        connect(img, &ColorsImage::Clicked, this, [this, i] { SelectElement(i); });
        imgSelected[static_cast<size_t>(i)] = img;
    }
    lblLabelColor = label(picControls, "lblLabelColor", "Label Color", {540, 90, 795, 195}, "Label",
                          "Click here to set the color of all labels");
    lblTitleColor = label(picControls, "lblTitleColor", "Title Color", {540, 420, 705, 195}, "TitleColor",
                          "Click here to set the color of the window name or title");
    Image1 = new ColorsImage(picControls, "Image1");
    Image1->setGeometry(px(540), px(705), px(1425), px(315));
    Image1->setScaledContents(true);
    Image1->setProperty("Tag", QStringLiteral("Button"));
    Image1->setToolTip("Click here to set the color of all text on buttons");
    Image1->ShowPicture(0);
    connect(Image1, &ColorsImage::Clicked, this, [this] { SelectElement(ButtonLabel); });
    // Created after Image1 and so stacked above it, inside its area. A press on the text reaches
    // this label and selects the element through eventFilter; a press on the picture around it
    // goes through Image1's own signal.
    lblButtonLabelColor =
        label(picControls, "lblButtonLabelColor", "Button Text Color", {630, 750, 1245, 195}, "ButtonLabel",
              "Click here to set the color of all text on buttons");

    txtTextBoxBackGroundColor = new QLineEdit("Textbox Background Color", picControls);
    txtTextBoxBackGroundColor->setObjectName("txtTextBoxBackGroundColor");
    txtTextBoxBackGroundColor->setGeometry(px(540), px(1095), px(2295), px(285));
    txtTextBoxBackGroundColor->setToolTip("Click here to set the background color for all text boxes");
    txtTextBoxForeGroundColor = new QLineEdit("Textbox Foreground Color", picControls);
    txtTextBoxForeGroundColor->setObjectName("txtTextBoxForeGroundColor");
    txtTextBoxForeGroundColor->setGeometry(px(540), px(1455), px(2295), px(285));
    txtTextBoxForeGroundColor->setToolTip("Click here to set the text color for all text boxes");
    lstListBoxBackGroundColor = new QComboBox(picControls);
    lstListBoxBackGroundColor->setObjectName("lstListBoxBackGroundColor");
    lstListBoxBackGroundColor->addItem("Listbox Background Color");
    lstListBoxBackGroundColor->setGeometry(px(540), px(1815), px(2295), px(315));
    lstListBoxBackGroundColor->setToolTip("Click here to set the background color for all list boxes");
    cboSkinSchemes = new QComboBox(picControls);
    cboSkinSchemes->setObjectName("cboSkinSchemes");
    cboSkinSchemes->setGeometry(px(540), px(2190), px(2295), px(315));
    // activated is sent only for a choice made by the user, also when the same entry is chosen
    // again. Setting the index from code, as LoadAllSkinSchemes does, does not send it.
    connect(cboSkinSchemes, &QComboBox::activated, this, [this](int) { cboSkinSchemes_Click(); });

    imgShowHideSolidColors = new ColorsImage(picControls, "imgShowHideSolidColors");
    imgShowHideSolidColors->setGeometry(px(150), px(2640), px(225), px(225));
    imgShowHideSolidColors->setToolTip("Click here to show and hide the solid colors");
    connect(imgShowHideSolidColors, &ColorsImage::Clicked, this, &frmColors::ToggleSolidColors);
    lblHideSolidColors = label(picControls, "lblHideSolidColors", "Show Solid Colors", {420, 2640, 1275, 195},
                               "Label", "Click here to hide and show the solid colors palette");
    imgAutoApply = new ColorsImage(picControls, "imgAutoApply");
    imgAutoApply->setGeometry(px(1800), px(2640), px(225), px(225));
    imgAutoApply->setToolTip("Click here for all color changes to take effect immediately");
    connect(imgAutoApply, &ColorsImage::Clicked, this, &frmColors::ToggleAutoApply);
    lblAutoApply = label(picControls, "lblAutoApply", "Auto Apply", {2070, 2640, 765, 195}, "Label",
                         "Click here for all color changes to take effect immediately");

    // These widgets have no click signal that selects their element, so eventFilter watches their
    // presses and focus changes. A new sample that should react to a click has to be added here
    // and there.
    for (QWidget* w : std::initializer_list<QWidget*>{lblLabelColor, lblTitleColor, lblButtonLabelColor,
                                                      txtTextBoxBackGroundColor, txtTextBoxForeGroundColor,
                                                      lstListBoxBackGroundColor, cboSkinSchemes,
                                                      lblHideSolidColors, lblAutoApply})
        w->installEventFilter(this);
}

// isLoading_ is set while the list is filled, so that cboSkinSchemes_Click would do nothing in
// that time. The scheme's colours are put on the samples last, once the pictures and the skin are
// in place.
void frmColors::Form_Load() {
    isLoading_ = true;
    if (!LoadAllSkinSchemes()) cboSkinSchemes->setEnabled(false);
    currentElement_ = Label;
    resize(px(7500), px(4505));
    changesPending_ = false;
    isLoading_ = false;
    LoadINISettings();
    SkinsAndColors::SkinHook(this, "Pixels", true);
    SkinsAndColors::SetColors(this);
}

// Fills the list with the schemes that exist in the data folder and marks the one in use. False
// means that the file could not be read or is empty, or that skins are on with a scheme set but no
// entry was found; Form_Load then disables the list.
bool frmColors::LoadAllSkinSchemes() {
    namespace fs = std::filesystem;
    std::string text;
    // The list is an INI file of the data folder, bound as the profile functions bind one.
    if (fileaccess::ReadWholeFile(gDataFolder + "Skins.INI", text, profile::kMaxIniBytes) !=
        fileaccess::ReadStatus::Ok)
        return false;
    std::error_code ec;
    cboSkinSchemes->clear();
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        any = true;
        // The file is read as raw bytes, so a line ending in CR LF still carries its CR here. Left
        // in place, it would become part of the folder name and the existence test would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const QString trimmed = QString::fromStdString(line).trimmed();
        if (trimmed.isEmpty()) continue;
        // The line as written names a folder of the data folder; a path is never a scheme.
        if (line.find('/') != std::string::npos || line == "." || line == "..") continue;
        // The error_code overload does not throw; a path that cannot be examined counts as missing
        // and is left out of the list.
        if (fs::exists(gDataFolder + line, ec)) cboSkinSchemes->addItem(trimmed);
    }
    // An empty file has no first line to read.
    if (!any) return false;
    if (!gSkinScheme.empty() && gUseSkins) {
        if (cboSkinSchemes->count() == 0) return false;
        // The first match wins, ignoring case. When no entry matches, the index is left as it is,
        // which for a refilled list is the first entry.
        for (int i = 0; i < cboSkinSchemes->count(); ++i) {
            if (cboSkinSchemes->itemText(i).compare(QString::fromStdString(gSkinScheme),
                                                    Qt::CaseInsensitive) == 0) {
                cboSkinSchemes->setCurrentIndex(i);
                break;
            }
        }
    }
    return true;
}

void frmColors::LoadINISettings() {
    setTag2("500x300");
    if (ColorsHost* host = colorshost::Get()) picControls->setPixmap(host->FormPicture());
    if (const auto square = dataPicture(gDataFolder + "Bitmaps/ColorSquare.Jpg"))
        picColorsSquare->setPixmap(*square);
    if (const auto palette = dataPicture(gDataFolder + "Bitmaps/ColorPicker.Jpg"))
        picColorPalette->setPixmap(*palette);

    const std::string ini = localIni();
    const auto read = [&](const char* key) {
        return profile::GetPrivateProfileString("frmColors", key, "", 255, ini);
    };
    const long left = vbcolor::nearest(SkinsAndColors::Val(read("Left")));
    const long top = vbcolor::nearest(SkinsAndColors::Val(read("Top")));
    // Positions are stored in twips, the inverse of SaveINISettings: a stored 3000 puts the window
    // at pixel 200.
    move(static_cast<int>(left / 15), static_cast<int>(top / 15));

    const std::optional<bool> autoApply = SkinsAndColors::CBool(read("AutoApply"));
    // A value that CBool cannot read ends the restore here. Both check images then keep index -1,
    // so AutoApply() and SolidColors() read false, and the current element stays at Label as
    // Form_Load set it.
    if (!autoApply) return;
    // Picture 2 is the checked state and 3 the unchecked one; AutoApply() and SolidColors() test
    // for 2, so these numbers are state as well as looks.
    imgAutoApply->ShowPicture(*autoApply ? 2 : 3);
    imgShowHideSolidColors->ShowPicture(3);
    SelectElement(Label);
}

void frmColors::SaveINISettings() {
    const std::string ini = localIni();
    modIconFolder::WriteINI("frmColors", "Left", std::to_string(x() * 15), ini);
    modIconFolder::WriteINI("frmColors", "Top", std::to_string(y() * 15), ini);
    modIconFolder::WriteINI("frmColors", "AutoApply", AutoApply() ? "True" : "False", ini);
}

bool frmColors::AutoApply() const {
    return imgAutoApply->PictureIndex() == 2;
}

bool frmColors::SolidColors() const {
    return imgShowHideSolidColors->PictureIndex() == 2;
}

// Maps a scheme file key to the sample that holds its colour. The comparison is exact, including
// case, and an unknown key gives 0, which is also the value of black.
long frmColors::SampleColor(const char* schemeKey) const {
    const std::string key = schemeKey;
    if (key == "LabelForeColor") return foreColorOf(lblLabelColor);
    if (key == "TitleColor") return foreColorOf(lblTitleColor);
    if (key == "ButtonForeColor") return foreColorOf(lblButtonLabelColor);
    if (key == "TextBoxBackColor") return backColorOf(txtTextBoxBackGroundColor);
    if (key == "TextBoxForeColor") return foreColorOf(txtTextBoxForeGroundColor);
    if (key == "ListBoxBackColor") return backColorOf(lstListBoxBackGroundColor);
    return 0;
}

void frmColors::SelectElement(int element) {
    if (element < 0 || element >= ElementCount) return;
    // Every radio image is cleared before one is marked, so exactly one shows as selected. An
    // element outside the range returns earlier and leaves the old selection.
    for (ColorsImage* img : imgSelected) img->ShowPicture(9);
    imgSelected[static_cast<size_t>(element)]->ShowPicture(8);
    currentElement_ = element;
}

// Both text boxes share one background and one text colour, so each change is put on the pair, and
// likewise for the backgrounds of the two lists. A picked colour also goes to the list's text and
// the window's caption, a dialog colour does not. SkinSchemes has no colour of its own: it falls
// to the default, which changes no sample and records no key.
void frmColors::setElementColor(long color, bool fromDialog) {
    switch (currentElement_) {
        case Label:
            setForeColor(lblLabelColor, color);
            changed_.insert("LabelForeColor");
            break;
        case ButtonLabel:
            setForeColor(lblButtonLabelColor, color);
            changed_.insert("ButtonForeColor");
            break;
        case TextboxBackgroundColor:
            setBackColor(txtTextBoxBackGroundColor, color);
            setBackColor(txtTextBoxForeGroundColor, color);
            changed_.insert("TextBoxBackColor");
            break;
        case TextboxForegroundColor:
            setForeColor(txtTextBoxBackGroundColor, color);
            setForeColor(txtTextBoxForeGroundColor, color);
            if (!fromDialog) setForeColor(lstListBoxBackGroundColor, color);
            changed_.insert("TextBoxForeColor");
            break;
        case ListboxBackgroundColor:
            setBackColor(lstListBoxBackGroundColor, color);
            setBackColor(cboSkinSchemes, color);
            changed_.insert("ListBoxBackColor");
            break;
        case TitleColor:
            setForeColor(lblTitleColor, color);
            if (!fromDialog) setForeColor(lblCaption, color);
            changed_.insert("TitleColor");
            break;
        default:
            break;
    }
}

void frmColors::pick(long color) {
    // A point outside the picture has no colour.
    if (color >= 0) setElementColor(color, false);
    changesPending_ = true;
}

void frmColors::pickerReleased() {
    // Auto Apply acts when the button is released, not on each move, so a drag across the palette
    // writes the file and shows the message once, with the last colour picked.
    if (AutoApply()) Apply();
}

void frmColors::MoreColors() {
    switch (currentElement_) {
        case Label:
            gDialogColor = foreColorOf(lblLabelColor);
            break;
        case ButtonLabel:
            gDialogColor = foreColorOf(lblButtonLabelColor);
            break;
        case TextboxBackgroundColor:
            gDialogColor = backColorOf(txtTextBoxBackGroundColor);
            break;
        case TextboxForegroundColor:
            gDialogColor = foreColorOf(txtTextBoxForeGroundColor);
            break;
        case TitleColor:
            gDialogColor = foreColorOf(lblTitleColor);
            break;
        // The list box and scheme list elements come here, so the dialog opens with whatever
        // gDialogColor held before, black at first. For the other elements the sample's colour is
        // stored there even if the dialog is then cancelled.
        default:
            break;
    }
    QColorDialog dialog(vbcolor::ToQColor(gDialogColor), this);
    dialog.setObjectName("ColorDialog");
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return;
    gDialogColor = vbcolor::FromQColor(dialog.currentColor());
    setElementColor(gDialogColor, true);
    if (AutoApply())
        Apply();
    else
        changesPending_ = true;
}

void frmColors::ToggleSolidColors() {
    if (SolidColors()) {
        imgShowHideSolidColors->ShowPicture(3);
        lblHideSolidColors->setText("Show Solid Colors");
    } else {
        imgShowHideSolidColors->ShowPicture(2);
        lblHideSolidColors->setText("Hide Solid Colors");
    }
    // The picture is switched first, because SolidColors() reads its index; the square's
    // visibility then follows the new state.
    picColorsSquare->setVisible(SolidColors());
}

void frmColors::ToggleAutoApply() {
    if (AutoApply()) {
        imgAutoApply->ShowPicture(3);
    } else {
        // The check is set before Apply, so the window already counts as applying automatically
        // when the colours picked so far are saved.
        imgAutoApply->ShowPicture(2);
        Apply();
    }
}

// Writes only the keys in changed_, each as a decimal number: pure blue, 0xFF0000, is stored as
// 16711680. With nothing changed it succeeds without writing, even when no scheme is in use.
bool frmColors::SaveChanges() {
    bool ok = true;
    const std::string file = SkinsAndColors::SchemeFilePath(gSkinScheme);
    if (!changed_.empty() && (gSkinScheme.empty() || file.empty())) ok = false;
    for (const char* key : {"LabelForeColor", "TitleColor", "ButtonForeColor", "TextBoxBackColor",
                            "TextBoxForeColor", "ListBoxBackColor"}) {
        if (!ok || !changed_.count(key)) continue;
        // A written key leaves changed_ at once, and the first failure stops the rest. If
        // TitleColor is written and TextBoxBackColor then fails, only the latter and the keys
        // after it remain, so a later attempt does not repeat TitleColor.
        if (modIconFolder::WriteINI("Colors", key, std::to_string(SampleColor(key)), file))
            changed_.erase(key);
        else
            ok = false;
    }
    lblExit->setText("Close");
    return ok;
}

void frmColors::ReportSaveFailure() {
    const std::string file = SkinsAndColors::SchemeFilePath(gSkinScheme);
    // Repeats the test SaveChanges makes before writing, to tell a missing scheme from a failed
    // write. Call it before gSkinScheme changes, or the message describes another scheme.
    if (gSkinScheme.empty() || file.empty())
        MsgBox("No color scheme is in use: choose one in the list to keep these colors.", vb::vbExclamation);
    else
        MsgBox("Failed to save the colors to the file: '" + QString::fromStdString(file) + "'",
               vb::vbExclamation);
}

void frmColors::Apply() {
    // One Apply at a time: clicks that arrive while it runs cannot start another.
    if (applying_) return;
    applying_ = true;
    // Saving must come before LoadColorScheme, so that the scheme is loaded with the new colours
    // already in its file.
    const bool saved = SaveChanges();
    SkinsAndColors::LoadColorScheme();
    ColorsHost* host = colorshost::Get();
    QWidget* main = host ? host->MainWindow() : nullptr;
    SkinsAndColors::SkinHook(main, "Pixel", true);
    SkinsAndColors::SkinHook(this, "Pixel", false);
    if (host) host->RedrawMainWindow();
    show();
    raise();
    // Colours that did not reach the file stay pending, and the user is told.
    if (saved) {
        MsgBox("Some color changes will not appear until you close down and restart Lumarind.", vb::vbOKOnly);
        changesPending_ = false;
    } else {
        ReportSaveFailure();
    }
    // Released only after the message box has been closed, so the guard also covers the time the
    // message is on screen.
    applying_ = false;
}

// A choice takes effect at once: the globals and the INI file are updated here, and leaving the
// window with Cancel does not bring the old scheme back. Colours picked for the former scheme but
// not saved are dropped with changed_. changesPending_ is set all the same, so that Apply becomes
// available to reskin the main window.
void frmColors::cboSkinSchemes_Click() {
    if (isLoading_) return;
    gSkinScheme = cboSkinSchemes->currentText().toStdString();
    gUseSkins = true;
    const std::string ini = localIni();
    modIconFolder::WriteINI("Skins", "UseSkins", "True", ini);
    modIconFolder::WriteINI("Skins", "SkinScheme", gSkinScheme, ini);
    changesPending_ = true;
    StartUp::LoadSkinSettings();
    // The samples now show the chosen scheme's colours, so that saving writes only what the
    // user changes from here on.
    changed_.clear();
    SkinsAndColors::SetColors(this);
}

void frmColors::ButtonClicked(const QString& name) {
    if (name == "WindowsColors") {
        MoreColors();
    } else if (name == "Apply") {
        Apply();
    } else if (name == "Save") {
        Apply();
        // After a successful Apply nothing is pending and the window closes without a question. If
        // the save failed and changes are still pending, closeEvent asks about them and the user
        // can stay.
        close();
    } else if (name == "Exit") {
        close();
    }
}

void frmColors::Timer1_Timer() {
    for (const char* name : {"Save", "Apply"}) {
        SkinImage* img = PushButtonImage(name);
        // The label is looked up by object name among the direct children, so the names "lblSave"
        // and "lblApply" must match the ones the buttons were added with. If either part is
        // missing, that button is skipped.
        QLabel* lbl = findChild<QLabel*>(QString("lbl") + name, Qt::FindDirectChildrenOnly);
        if (!img || !lbl) continue;
        // Touches the widgets only when their state and changesPending_ disagree, so most ticks do
        // nothing. The buttons can lag behind a change by up to half a second.
        if (!img->isEnabled() && changesPending_) {
            img->setEnabled(true);
            lbl->setEnabled(true);
        } else if (img->isEnabled() && !changesPending_) {
            img->setEnabled(false);
            lbl->setEnabled(false);
        }
    }
}

bool frmColors::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cboSkinSchemes && e->type() == QEvent::KeyPress) {
        // Typing into the scheme list does nothing.
        return !static_cast<QKeyEvent*>(e)->text().isEmpty();
    }
    if (e->type() == QEvent::FocusIn) {
        // The two lists are selected by focus rather than by press, so reaching them with the
        // keyboard works too. The event is passed on in both cases.
        if (watched == lstListBoxBackGroundColor) SelectElement(ListboxBackgroundColor);
        if (watched == cboSkinSchemes) SelectElement(SkinSchemes);
        return false;
    }
    // The type test must stay first: only after it has passed is the cast to QMouseEvent valid.
    if (e->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
        return false;
    if (watched == lblLabelColor) SelectElement(Label);
    if (watched == lblTitleColor) SelectElement(TitleColor);
    if (watched == lblButtonLabelColor) SelectElement(ButtonLabel);
    if (watched == txtTextBoxBackGroundColor) SelectElement(TextboxBackgroundColor);
    if (watched == txtTextBoxForeGroundColor) SelectElement(TextboxForegroundColor);
    if (watched == lblHideSolidColors) ToggleSolidColors();
    if (watched == lblAutoApply) ToggleAutoApply();
    // The press is not consumed, so a text box still takes the focus and places its cursor as well
    // as selecting its element.
    return false;
}

// Yes goes on only if the save succeeds, and No goes on without writing, leaving the scheme file
// as it was. When only the scheme choice is pending, Yes succeeds at once, because changed_ is
// empty.
bool frmColors::MayLeaveChanges() {
    if (!changesPending_) return true;
    const int answer = QuestionService::instance().msgBox(
        "Save changes before exiting?", vb::vbYesNoCancel | vb::vbQuestion, "Save Changes...", this);
    if (answer == vb::vbCancel) return false;
    if (answer == vb::vbYes && !SaveChanges()) {
        ReportSaveFailure();
        return false;
    }
    return true;
}

void frmColors::closeEvent(QCloseEvent* e) {
    if (!MayLeaveChanges()) {
        e->ignore();
        return;
    }
    // Reached only when the window really closes, so a cancelled close leaves the stored position
    // and Auto Apply setting untouched.
    SaveINISettings();
    // QDialog's own close handling would reject, which comes back here.
    QWidget::closeEvent(e);
}
