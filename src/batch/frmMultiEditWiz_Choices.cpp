// The picture page's rotation and effect choices, the row click that brings them in line with a
// row, and the folder page's rename and subfolder boxes.
//
// Choices set from code run their handlers as a click would (toggled on the boxes and options);
// the effect list runs its handler only on a user's choice, since the row click shows a row's
// effect there without choosing it.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "batch/frmMultiEditWiz.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "shell/basThumbs.h"

namespace {

constexpr int kRotationColumn = 1;
constexpr int kEffectColumn = 2;

// One run of a handler at a time: a second call that comes in through the event loop while
// the first one lets messages run is dropped.
class Once {
public:
    explicit Once(bool& running) : running_(running), entered_(!running) { running_ = true; }
    ~Once() {
        if (entered_) running_ = false;
    }
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;
    bool entered() const { return entered_; }

private:
    bool& running_;
    bool entered_;
};

bool gRowClickRunning = false;

void CloseSaveWait() {
    basThumbs::ShowSaveWait(false, QString());
}

// Writes `text` into one field of every row, first to last, letting messages run after each.
void WriteAllRows(QTreeWidget* list, int column, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        list->topLevelItem(i)->setText(column, text);
        for (int k = 0; k < 3; ++k) desktop::DoEvents();
    }
}

// Navigation keys move the current row as a click does, and show it in the same way.
class RowKeys : public QObject {
public:
    RowKeys(frmMultiEditWiz* wizard, QTreeWidget* list) : QObject(list), wizard_(wizard), list_(list) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == list_ && e->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent*>(e)->key()) {
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                    wizard_->lvDragDrop_ItemClick(list_->currentItem());
                    break;
                default:
                    break;
            }
        }
        return false;
    }

private:
    frmMultiEditWiz* wizard_;
    QTreeWidget* list_;
};

// The row value of each rotation option, and the option that shows a row value.
QString RowValue(const frmMultiEditWiz& w, const QRadioButton* option) {
    if (option == w.OptFlipImage) return "Flip";
    if (option == w.optRotateRight) return "Rotate Right";
    if (option == w.optRotatLeft) return "Rotate Left";
    if (option == w.optFlipHorizontal) return "Horizontal";
    return "None";
}

QRadioButton* OptionFor(const frmMultiEditWiz& w, const QString& rotation) {
    if (rotation == "Flip") return w.OptFlipImage;
    if (rotation == "Rotate Left") return w.optRotatLeft;
    if (rotation == "Rotate Right") return w.optRotateRight;
    if (rotation == "Horizontal") return w.optFlipHorizontal;
    return w.Option1;
}

}  // namespace

QString frmMultiEditWiz::CheckedRotation() const {
    for (const QRadioButton* o : {optFlipHorizontal, OptFlipImage, optRotateRight, optRotatLeft, Option1})
        if (o->isChecked()) return RowValue(*this, o);
    return QString();
}

void frmMultiEditWiz::wireChoices() {
    connect(lvDragDrop, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row) { lvDragDrop_ItemClick(row); });
    new RowKeys(this, lvDragDrop);

    for (QRadioButton* option : {Option1, optRotatLeft, optRotateRight, OptFlipImage, optFlipHorizontal})
        connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
            if (on) runRotationOption(option);
        });

    connect(chkRotateAll, &QCheckBox::toggled, this, [this](bool ticked) {
        static bool running = false;
        const Once once(running);
        if (!once.entered()) return;
        if (ticked) WriteAllRows(lvDragDrop, kRotationColumn, CheckedRotation());
        if (previewShows(PreviewFor::Rotation)) {
            lvDragDrop_ItemClick(lvDragDrop->currentItem());
            CloseSaveWait();
        }
    });

    // A no-prompt rotation checks its main option and applies it to every row.
    const std::pair<QRadioButton*, QRadioButton*> noPrompt[] = {{optNPNone, Option1},
                                                                {optNPLeft, optRotatLeft},
                                                                {optNPRight, optRotateRight},
                                                                {optNPFlip, OptFlipImage}};
    for (const auto& [np, main] : noPrompt)
        connect(np, &QRadioButton::toggled, this, [this, main](bool on) {
            if (!on) return;
            main->setChecked(true);
            chkRotateAll->setChecked(true);
        });

    connect(cboEffect, &QComboBox::activated, this, [this] {
        static bool running = false;
        const Once once(running);
        if (!once.entered()) return;
        const QString effect = cboEffect->currentText();
        QTreeWidgetItem* row = lvDragDrop->currentItem();
        if (effect != "None") {
            if (row) {
                row->setText(kEffectColumn, effect);
                previewRow(row, PreviewFor::Effect);
                CloseSaveWait();
            }
        } else if (row) {
            row->setText(kEffectColumn, effect);
            lvDragDrop_ItemClick(row);
        }
        if (ChkEffectApplyAll->isChecked()) WriteAllRows(lvDragDrop, kEffectColumn, effect);
    });

    connect(ChkEffectApplyAll, &QCheckBox::toggled, this, [this](bool ticked) {
        static bool running = false;
        const Once once(running);
        if (!ticked || !once.entered()) return;
        const QString effect = cboEffect->currentText();
        WriteAllRows(lvDragDrop, kEffectColumn, effect);
        CloseSaveWait();
        QTreeWidgetItem* row = lvDragDrop->currentItem();
        if (effect != "None" && row) {
            row->setText(kEffectColumn, effect);
            previewRow(row, PreviewFor::Effect);
            CloseSaveWait();
        }
    });

    // The name box is live only while renaming is on, as unticking leaves it.
    txtRenameFiles->setEnabled(chkRename->isChecked());
    connect(chkRename, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked) {
            txtRenameFiles->setText(QString::fromStdString(
                settings::GetSetting(settings::kAppName, "Settings", "Rename Name", "")));
        } else {
            txtRenameFiles->clear();
        }
        txtRenameFiles->setEnabled(ticked);
        chkSubfolder->setEnabled(ticked);
        if (chkSubfoldersDo->isChecked()) {
            chkSubfolder->setChecked(false);
            chkSubfolder->setEnabled(false);
        }
    });

    connect(chkSubfoldersDo, &QCheckBox::toggled, this, [this](bool ticked) {
        // Subfolders run unprompted unless the user asks for the pictures page each time.
        chkSubfolderPrompt->setEnabled(ticked);
        chkSubfolderPrompt->setChecked(!ticked);
        if (ticked) {
            chkSubfolder->setChecked(false);
            chkSubfolder->setEnabled(false);
        }
    });
}

void frmMultiEditWiz::runRotationOption(QRadioButton* option) {
    static bool running = false;
    const Once once(running);
    if (!once.entered()) return;
    const QString own = RowValue(*this, option);
    // The hidden option writes its row whatever the boxes say.
    if (option == optFlipHorizontal) {
        if (QTreeWidgetItem* row = lvDragDrop->currentItem()) {
            row->setText(kRotationColumn, own);
            if (!gRowClickRunning) previewRow(row);
        }
        CloseSaveWait();
        return;
    }
    if (chkRotateAll->isChecked()) {
        WriteAllRows(lvDragDrop, kRotationColumn, CheckedRotation());
        CloseSaveWait();
    }
    // Also with subfolders run unprompted: the page shows only the source folder's own rows, and
    // the panel's one turn for all fills the subfolders' rows.
    if (QTreeWidgetItem* row = lvDragDrop->currentItem()) {
        row->setText(kRotationColumn, own);
        // The row click shows the row itself once its choices are in place.
        if (!gRowClickRunning && previewShows(PreviewFor::Rotation)) {
            // Clicks wait while the picture shown without a turn is reloaded.
            if (option == Option1) setEnabled(false);
            previewRow(row, PreviewFor::Rotation);
            CloseSaveWait();
        }
    }
    if (option == Option1) setEnabled(true);
}

void frmMultiEditWiz::lvDragDrop_ItemClick(QTreeWidgetItem* Item) {
    if (!Item) return;
    const Once once(gRowClickRunning);
    if (!once.entered()) return;
    chkBestfit->setChecked(true);
    ShowCaption();
    btnAddCaption->setEnabled(false);
    QTreeWidgetItem* row = lvDragDrop->currentItem();
    if (!row) {
        LoadImage(txtSrcFolder->text() + Item->text(0));
        return;
    }
    QRadioButton* option = OptionFor(*this, row->text(kRotationColumn));
    if (option->isChecked())
        runRotationOption(option);
    else
        option->setChecked(true);
    // The handler let messages run, and a row removed meanwhile is no longer there to show.
    row = lvDragDrop->currentItem();
    if (!row) return;
    {
        // The list only shows the row's effect: choosing it is the user's.
        const QSignalBlocker block(cboEffect);
        const QString effect = row->text(kEffectColumn);
        if (previewShows(PreviewFor::Effect) && effect != "None") {
            const int item = cboEffect->findText(effect);
            if (item >= 0) cboEffect->setCurrentIndex(item);
        } else {
            cboEffect->setCurrentIndex(cboEffect->findText("None"));
        }
    }
    previewRow(row);
    CloseSaveWait();
}
