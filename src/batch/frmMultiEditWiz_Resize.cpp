#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "batch/WizardWidgets.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/Rounding.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "shell/LocaleNumbers.h"
#include "shell/QuickSizes.h"
#include "shell/modShortenPath.h"

// The resize page: quick sizes, the custom size and its unit, quality and destination.

namespace fs = std::filesystem;

namespace {

using wizardui::DoEvents;

constexpr int kTwipsPerPixel = 15;

// The controls that only a custom size needs: the fields, the unit list and their labels.
std::vector<QWidget*> SizeControls(const frmMultiEditWiz& w) {
    return {w.cboScale,
            w.txtHeight,
            w.txtWidth,
            w.findChild<QLabel*>("lblHeight"),
            w.findChild<QLabel*>("lblWidth"),
            w.findChild<QLabel*>("lblScale")};
}

// Those and the two boxes that shape a custom size.
std::vector<QWidget*> CustomControls(const frmMultiEditWiz& w) {
    std::vector<QWidget*> all = SizeControls(w);
    all.push_back(w.chkAspectRatio);
    all.push_back(w.chkResample);
    return all;
}

void SetVisible(const std::vector<QWidget*>& controls, bool visible) {
    for (QWidget* c : controls)
        if (c) c->setVisible(visible);
}

// The row of the unit list whose key is `unit`; the photo presets store theirs in lower case.
QTreeWidgetItem* UnitRow(const QTreeWidget* list, const QString& unit) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(0).compare(unit, Qt::CaseInsensitive) == 0) return row;
    }
    return nullptr;
}

// A whole number of pixels from a size text; nothing for a text that is no positive size.
std::optional<int> WholePixels(double value) {
    const double pixels = rounding::RoundHalfEven(value);
    if (!(pixels >= 1 && pixels <= codec::kMaxSide)) return std::nullopt;
    return static_cast<int>(pixels);
}

}  // namespace

void frmMultiEditWiz::wireResize() {
    connect(lsvQuickSize, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) QuickSizeChosen();
    });
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(cboScale, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) FillSizeFieldsInUnit();
    });
    connect(cboselection, &QComboBox::currentTextChanged, this, [this] { cboselection_Click(); });
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    imgFolder->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(icon, icon));
    imgCD2->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(icon, icon));
    // Custom size starts off: the quick-size list decides.
    SetVisible(CustomControls(*this), false);
}

void frmMultiEditWiz::seamQuickSizeChosen() {
    QuickSizeChosen();
}

void frmMultiEditWiz::QuickSizeChosen() {
    const QTreeWidgetItem* row = lsvQuickSize->currentItem();
    if (!row) return;
    if (row->text(0) == "Custom") {
        DoEvents();
    } else {
        ApplyPresetSize(row->text(0));
        Check1->setChecked(false);
        SetVisible(SizeControls(*this), false);
    }
    ApplyPresetSize();
    DoEvents();
}

void frmMultiEditWiz::ApplyPresetSize(const QString& Text) {
    (void)Text;
    const QTreeWidgetItem* row = lsvQuickSize->currentItem();
    if (!row) return;
    const std::optional<QuickSizes::Preset> preset = QuickSizes::Parse(QuickSizes::ReadRecord(row->text(0)));
    if (!preset) return;
    const QString name = preset->name.toLower();
    if (name.contains("original size")) {
        selectUnit(UnitRow(cboScale, "Pixels"), true);
        return;
    }
    QTreeWidgetItem* unitRow = UnitRow(cboScale, preset->unit);
    if (!unitRow) return;
    // "Custom" keeps the typed size, rewritten in the record's unit; a preset writes its own.
    const bool custom = name == "custom";
    selectUnit(unitRow, custom);
    DoEvents(2);
    if (!custom) {
        txtWidth->setText(preset->width);
        txtHeight->setText(preset->height);
        fieldsUnit_ = unitRow->text(0);
    }
    const std::optional<double> width = localenumbers::Parse(txtWidth->text());
    const std::optional<double> height = localenumbers::Parse(txtHeight->text());
    const QString unit = unitRow->text(0).toLower();
    if (width && height) {
        const std::optional<int> w = WholePixels(ConvertSize(*width, unit, true));
        const std::optional<int> h = WholePixels(ConvertSize(*height, unit, true));
        if (w && h) {
            // Pixels size the sample's frame; the lengths size the sample picture itself.
            if (unit == "pixels")
                picBaseSize->setFixedSize(*w, *h);
            else
                Image2->resize(*w, *h);
        }
    }
    DoEvents();
    Reset_Image();
    DoEvents();
}

void frmMultiEditWiz::selectUnit(QTreeWidgetItem* row, bool convertFields) {
    if (!row) return;
    {
        const QSignalBlocker block(cboScale);
        cboScale->setCurrentItem(row);
    }
    if (convertFields) FillSizeFieldsInUnit();
}

void frmMultiEditWiz::FillSizeFieldsInUnit() {
    const QTreeWidgetItem* row = cboScale->currentItem();
    if (!row) return;
    const QString to = row->text(0);
    const auto convert = [&](QLineEdit* box, SizeField& field) {
        double pixels = field.pixels;
        if (field.text.isEmpty() || box->text() != field.text || field.unit != fieldsUnit_) {
            // A text that is no number stays for the page's check to name.
            const std::optional<double> typed = localenumbers::Parse(box->text());
            if (!typed) return;
            pixels = ConvertSize(*typed, fieldsUnit_, true);
        }
        const QString text = localenumbers::Format(ConvertSize(pixels, to, false), 2);
        box->setText(text);
        field = {text, to, pixels};
    };
    convert(txtHeight, heightField_);
    DoEvents(2);
    convert(txtWidth, widthField_);
    fieldsUnit_ = to;
    DoEvents();
}

void frmMultiEditWiz::Check1_Click() {
    if (Check1->isChecked()) {
        SetVisible(CustomControls(*this), true);
        chkResample->setChecked(true);
        // While the box is ticked the typed size is the one a run uses, so the list says so:
        // "Original Size" left selected would keep every picture's size.
        QTreeWidgetItem* custom = QuickSizes::FindRow(lsvQuickSize, "Custom");
        if (custom && lsvQuickSize->currentItem() != custom) {
            const QSignalBlocker block(lsvQuickSize);
            lsvQuickSize->setCurrentItem(custom);
        }
        return;
    }
    QuickSizeChosen();
    SetVisible(CustomControls(*this), false);
    chkAspectRatio->setChecked(true);
    chkResample->setChecked(true);
}

void frmMultiEditWiz::cboselection_Click() {
    const bool disc = cboselection->currentText() == "Burn to CD/DVD";
    imgCD2->setVisible(disc);
    imgFolder->setVisible(!disc);
}

void frmMultiEditWiz::QuickSizeChosenKeepAspect() {
    QuickSizeChosen();
    chkAspectRatio->setChecked(true);
}

void frmMultiEditWiz::QuickSizeChosenShowCustom() {
    const QTreeWidgetItem* row = lsvQuickSize->currentItem();
    if (!row) return;
    if (row->text(0) == "Custom") {
        Check1->setChecked(true);
        SetVisible(SizeControls(*this), true);
    } else {
        ApplyPresetSize(row->text(0));
        SetVisible(SizeControls(*this), false);
    }
}

void frmMultiEditWiz::RefillSizeFields() {
    FillSizeFieldsInUnit();
}

void frmMultiEditWiz::TempCleanup() {
    // Only a run that wrote into its own staging folder inside the data folder staged anything;
    // a run into a user's folder left nothing here to clean, whatever the names.
    if (staging_.empty() || gDataFolder.empty()) return;
    const std::string staging = fs::path(staging_).lexically_normal().string();
    const std::string data = fs::path(paths::WithSlash(gDataFolder)).lexically_normal().string();
    const std::string target = fs::path(paths::WithSlash(gTargetFolder)).lexically_normal().string();
    if (staging.rfind(data, 0) != 0 || staging == data || target != staging) return;
    for (const std::string& name : gBatchWrittenFiles) {
        const fs::path file(name);
        if (name.empty() || file.has_parent_path() || name == "." || name == "..") continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(fs::path(staging) / file, ec);
        if (!ec && (fs::is_regular_file(status) || fs::is_symlink(status)))
            sharedlinks::RemoveFile((fs::path(staging) / file).string());
    }
}

void frmMultiEditWiz::FitPathToControl(const QString& path, QWidget* control, QWidget* window) {
    (void)window;
    if (!control) return;
    // Buttons, frames and check boxes leave a fifth of their width to their edges and box, a
    // picture box a tenth; the text is measured in the control's own font.
    const int twips = control->width() * kTwipsPerPixel;
    const int narrow = (twips - twips / 5) / kTwipsPerPixel;
    const QFontMetrics metrics = control->fontMetrics();
    const auto shortened = [&](int width) { return modShortenPath::ShortenPath(path, width, metrics); };
    if (auto* picture = qobject_cast<PictureBox*>(control)) {
        const QString text = shortened((twips - twips / 10) / kTwipsPerPixel);
        QPixmap canvas = picture->pixmap();
        if (canvas.isNull()) {
            canvas = QPixmap(picture->size());
            canvas.fill(picture->palette().color(QPalette::Window));
        }
        QPainter painter(&canvas);
        painter.setFont(picture->font());
        painter.setPen(picture->palette().color(QPalette::WindowText));
        painter.drawText(QPoint(0, metrics.ascent()), text);
        painter.end();
        picture->setPixmap(canvas);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(shortened(control->width()));
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(shortened(control->width()));
    } else if (auto* candy = qobject_cast<CandyButton*>(control)) {
        candy->setCaption(shortened(narrow));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->setText(shortened(narrow));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setText(shortened(narrow));
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(shortened(narrow));
    }
}
