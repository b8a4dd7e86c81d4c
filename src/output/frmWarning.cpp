/*
 * Asks what to do with an output file that already exists and turns the answer into a Decision.
 * AnswerWithoutAsking covers the cases an earlier To All answer has settled; when it returns false
 * the window has to be shown, and AnswerAfterClose then gives the result. The buttons only set the
 * shared gOverwrite flags, and the flags combined with the checked option make the decision. One
 * instance serves all questions, so the option stays checked between pictures. TargetFile must be
 * set before a question with Rename is answered, since Yes_Click builds the new path from it.
 */
#include "output/frmWarning.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"

namespace {
frmWarning* gInstance = nullptr;

void DestroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

// The 1 to 4 characters after the last "." of a name, or "" when it has none.
QString Extension(const QString& name) {
    // "photo.jpeg" gives "jpeg", while "photo." and "photo.final2" give "", because the part after
    // the last dot has zero and six characters.
    const int dot = name.lastIndexOf('.');
    if (dot < 0) return {};
    const int length = name.size() - dot - 1;
    return length >= 1 && length <= 4 ? name.mid(dot + 1) : QString();
}
}  // namespace

frmWarning& frmWarning::instance() {
    if (!gInstance) {
        gInstance = new frmWarning();
        // The window has no parent to delete it, so a post routine does so while the application
        // object is being destroyed, as a widget must not outlive it.
        qAddPostRoutine(DestroyInstance);
    }
    return *gInstance;
}

frmWarning::frmWarning() : QDialog(nullptr) {
    setObjectName("frmWarning");
    setWindowTitle("Warning...");
    setModal(true);

    // File names are shown as they are, never read as markup.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    Label2 = label("Label2", "Important!");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    lblText = label("lblText", "");
    lblText->setWordWrap(true);
    Image1 = label("Image1", "");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    Frame1 = new QGroupBox("Existing Image:", this);
    Frame1->setObjectName("Frame1");
    // CanvasNew sits in the frame titled "Existing Image:" and CanvasExisting in the one titled
    // "New Image:".
    CanvasNew = new ucCanvas(Frame1);
    CanvasNew->setObjectName("CanvasNew");
    (new QVBoxLayout(Frame1))->addWidget(CanvasNew);
    Frame2 = new QGroupBox("New Image:", this);
    Frame2->setObjectName("Frame2");
    CanvasExisting = new ucCanvas(Frame2);
    CanvasExisting->setObjectName("CanvasExisting");
    (new QVBoxLayout(Frame2))->addWidget(CanvasExisting);
    for (ucCanvas* c : {CanvasNew, CanvasExisting}) c->setMinimumSize(160, 120);

    auto* left = new QGridLayout();
    auto* right = new QGridLayout();
    auto addRow = [&](QGridLayout* grid, const char* captionName, const QString& caption, QLabel*& value,
                      const char* valueName) {
        // An empty grid already counts one row, so the first caption lands in row 1 and each later
        // one goes below the last. The value label is handed back through the reference to the
        // member.
        const int row = grid->rowCount();
        grid->addWidget(label(captionName, caption), row, 0);
        value = label(valueName, "");
        grid->addWidget(value, row, 1);
    };
    addRow(left, "Label9", "Existing name:", lblOrigName, "lblOrigName");
    addRow(left, "Label3", "Width:", lblOrigWidth, "lblOrigWidth");
    addRow(left, "Label5", "Height:", lblOrigHeight, "lblOrigHeight");
    addRow(left, "Label7", "File Type:", lblOrigFileType, "lblOrigFileType");
    addRow(left, "Label4", "Date created:", lblDateCreated, "lblDateCreated");
    addRow(right, "Label19", "Original Name:", lblNewOrig, "lblNewOrig");
    addRow(right, "Label21", "New Name:", LBLNewNew, "LBLNewNew");
    addRow(right, "Label13", "Width:", lblNewWidth, "lblNewWidth");
    addRow(right, "Label15", "Height:", lblNewHeight, "lblNewHeight");
    addRow(right, "Label17", "File Type:", lblNewFileType, "lblNewFileType");

    Frame3 = new QGroupBox("Choose An Option:", this);
    Frame3->setObjectName("Frame3");
    // The four options share the parent Frame3, which makes them exclusive: checking one clears
    // the others.
    optOverWrite = new QRadioButton("Overwrite", Frame3);
    optOverWrite->setObjectName("optOverWrite");
    optSeq = new QRadioButton("Sequential", Frame3);
    optSeq->setObjectName("optSeq");
    optSkip = new QRadioButton("Skip", Frame3);
    optSkip->setObjectName("optSkip");
    optRename = new QRadioButton("Rename", Frame3);
    optRename->setObjectName("optRename");
    // Overwrite is the starting option, so the rename field starts hidden, the same state
    // optOther_Click restores.
    optOverWrite->setChecked(true);
    lblRename = label("lblRename", "New name:");
    txtRename = new QLineEdit(this);
    txtRename->setObjectName("txtRename");
    lblRename->hide();
    txtRename->hide();
    auto* options = new QHBoxLayout(Frame3);
    for (QRadioButton* b : {optOverWrite, optSeq, optSkip, optRename}) options->addWidget(b);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new CandyButton(this, name);
        b->setCaption(caption);
        b->setFixedSize(90, 26);
        return b;
    };
    Yes = button("Yes", "Yes");
    btnYesAll = button("btnYesAll", "Yes To All");
    No = button("No", "No");
    boolNoToAll = button("boolNoToAll", "No to All");

    auto* grid = new QGridLayout(this);
    auto* header = new QHBoxLayout();
    header->addWidget(Image1);
    header->addWidget(Label2);
    header->addWidget(lblText, 1);
    grid->addLayout(header, 0, 0, 1, 2);
    grid->addWidget(Frame1, 1, 0);
    grid->addWidget(Frame2, 1, 1);
    grid->addLayout(left, 2, 0);
    grid->addLayout(right, 2, 1);
    grid->addWidget(Frame3, 3, 0, 1, 2);
    auto* rename = new QHBoxLayout();
    rename->addWidget(lblRename);
    rename->addWidget(txtRename, 1);
    grid->addLayout(rename, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    for (CandyButton* b : {Yes, btnYesAll, No, boolNoToAll}) buttons->addWidget(b);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(Yes, &CandyButton::Click, this, [this] { Yes_Click(); });
    connect(btnYesAll, &CandyButton::Click, this, [this] { btnYesAll_Click(); });
    connect(No, &CandyButton::Click, this, [this] { No_Click(); });
    connect(boolNoToAll, &CandyButton::Click, this, [this] { boolNoToAll_Click(); });
    for (QRadioButton* b : {optOverWrite, optSeq, optSkip})
        connect(b, &QRadioButton::clicked, this, [this] { optOther_Click(); });
    // The clicked signal does not come from setChecked, so code that changes the option itself
    // leaves the rename field and btnYesAll as they were.
    connect(optRename, &QRadioButton::clicked, this, [this] { optRename_Click(); });
}

// Each button's answer ends with Accepted, No included, so the dialog's result code does not tell
// the answers apart; the flags do.
void frmWarning::Answered() {
    hide();
    done(QDialog::Accepted);
}

// Every early return here leaves the window open for another try, with no flag changed. With
// Rename the typed name replaces the base name only: for "/out/a.jpg" and the input "b.png" the
// result is "/out/b.jpg".
void frmWarning::Yes_Click() {
    if (optRename->isChecked()) {
        QString name = txtRename->text().trimmed();
        if (name.isEmpty()) return;
        // The new name stays inside the output folder.
        if (name.contains('/') || name.contains("..")) {
            MsgBox("Please type a file name without '/' or '..'.", vb::vbOKOnly);
            return;
        }
        // A typed ending of one to four characters is dropped, because the output keeps its own
        // extension. A longer one counts as part of the name, so "b.final2" becomes
        // "b.final2.jpg".
        if (!Extension(name).isEmpty()) {
            name = name.left(name.lastIndexOf('.'));
            txtRename->setText(name);
        }
        // Tested again because a name such as ".png" is empty once its ending is gone.
        if (name.isEmpty()) return;
        // Only the file name changes: a folder that shares the old base name is left alone.
        const std::filesystem::path target(TargetFile);
        // The folder is cut off by length and so keeps its final slash: "/out/a.jpg" has 10
        // characters and its file name 5, which leaves "/out/".
        const std::string ext = target.has_extension() ? target.extension().string() : std::string();
        const std::string folder =
            TargetFile.substr(0, TargetFile.size() - target.filename().string().size());
        TargetFile = folder + name.toStdString() + ext;
        // With the error code the test reports failure without throwing, and a path that cannot be
        // looked up counts as not existing.
        std::error_code ec;
        if (std::filesystem::exists(TargetFile, ec)) {
            MsgBox("File Exists please try another name.", vb::vbOKOnly);
            return;
        }
    }
    // Yes with Skip chosen sets the same flags as No. The other three options all set Yes, and
    // AnswerAfterClose tells them apart by the checked button.
    if (optSkip->isChecked()) {
        gOverwriteNo = true;
        gOverwriteYes = false;
    } else {
        gOverwriteNo = false;
        gOverwriteYes = true;
    }
    Answered();
}

// With Skip chosen this sets the four flags exactly as No to All does. Otherwise the option is not
// stored, so AnswerWithoutAsking reads the checked button again for each later picture.
void frmWarning::btnYesAll_Click() {
    if (optSkip->isChecked()) {
        gOverwriteYesToAll = false;
        gOverwriteYes = false;
        gOverwriteNoToAll = true;
        gOverwriteNo = true;
    } else {
        gOverwriteYesToAll = true;
        gOverwriteYes = true;
        gOverwriteNo = false;
    }
    Answered();
}

void frmWarning::No_Click() {
    // Only this picture is answered; the two To All flags keep their values.
    gOverwriteNo = true;
    gOverwriteYes = false;
    Answered();
}

void frmWarning::boolNoToAll_Click() {
    gOverwriteNoToAll = true;
    gOverwriteNo = true;
    gOverwriteYes = false;
    gOverwriteYesToAll = false;
    Answered();
}

void frmWarning::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window is reused, so the focus could otherwise still be where the last question left it.
    Yes->setFocus(Qt::ActiveWindowFocusReason);
}

void frmWarning::reject() {
    // This goes through Answered and not QDialog::reject, so Esc also ends the dialog with
    // Accepted and the flags set to No.
    No_Click();
}

void frmWarning::optOther_Click() {
    lblRename->hide();
    txtRename->hide();
    txtRename->clear();
    btnYesAll->show();
}

void frmWarning::optRename_Click() {
    lblRename->show();
    txtRename->show();
    txtRename->clear();
    // A typed name fits one file only, so Yes To All is not offered with Rename, and
    // AnswerWithoutAsking has no case for it.
    btnYesAll->hide();
}

bool frmWarning::AnswerWithoutAsking(Decision& decision) const {
    // No to All is tested first and wins over Yes To All. When Yes To All is set but Skip or
    // Rename is checked, no case matches: the result is false and decision is left untouched.
    if (gOverwriteNoToAll) {
        decision = Decision::Skip;
        return true;
    }
    if (gOverwriteYesToAll && optOverWrite->isChecked()) {
        decision = Decision::Overwrite;
        return true;
    }
    if (gOverwriteYesToAll && optSeq->isChecked()) {
        decision = Decision::Sequential;
        return true;
    }
    return false;
}

frmWarning::Decision frmWarning::AnswerAfterClose() const {
    // Anything short of a clear Yes skips the file, including both flags being false because no
    // answer was given.
    if (gOverwriteNo || !gOverwriteYes) return Decision::Skip;
    if (optOverWrite->isChecked()) return Decision::Overwrite;
    if (optRename->isChecked()) return Decision::Rename;
    if (optSeq->isChecked()) return Decision::Sequential;
    return Decision::Skip;
}
