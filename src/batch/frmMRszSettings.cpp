/*
 * Builds a fixed-size settings window by placing each control at set coordinates, with small
 * lambdas for the parts that repeat. Four introduction frames share the top area, and the numbered
 * choices and a row of buttons follow below. The lists get no items here, so the code that shows
 * the window has to fill them first and read the choices back from the public control pointers.
 */
#include "batch/frmMRszSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/CandyButton.h"
#include "controls/ComboSelect.h"

namespace {

// The last paragraph of all four introduction frames, kept once so that they stay the same.
const char* const kClosing =
    "Lumarind will automatically resize your pictures to the size you select maintaining its aspect ratio so "
    "does not skew or stretch, your pictures will be resized to a professional quality.";

// Makes a wrapping label owned by its parent. The place is relative to that parent: to the frame
// for the introduction texts, to the window for the captions.
QLabel* Label(QWidget* parent, const QString& text, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setGeometry(place);
    return l;
}

}  // namespace

frmMRszSettings::frmMRszSettings(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMRszSettings");
    setWindowTitle("Form3");
    setFixedSize(480, 440);
    // Four frames in one place, one per wizard mode.
    const auto frame = [this](const char* name, const QString& first, const QString& second) {
        // All four frames get the same rectangle and none is hidden here, so whoever shows the
        // window has to choose the one to be seen.
        auto* f = new QGroupBox(this);
        f->setObjectName(name);
        f->setGeometry(8, 8, 464, 110);
        Label(f, first, QRect(8, 8, 448, 20));
        Label(f, second, QRect(8, 30, 448, 32));
        Label(f, kClosing, QRect(8, 64, 448, 40));
        return f;
    };
    frmQualSlideshow =
        frame("frmQualSlideshow", " We are almost ready to begin creating the web slide show.",
              " All we need to do now is decide what size and quality is best for the slide show.");
    frmQualResize = frame("frmQualResize", " We are almost ready to begin resizing the pictures.",
                          " All we need to do now is decide what size and quality is best for you.");
    frmQualCD = frame("frmQualCD", " We are almost ready to begin creating the CD/DVD slide show.",
                      " All we need to do now is decide what size and quality is best for the slide show.");
    frmQualEmail =
        frame("frmQualEmail", " We are almost ready to begin creating the email.",
              " All we need to do now is decide what size and quality is best for the pictures to be "
              "attached to the email");

    Label(this, "1. Select the image file format to save as:", QRect(8, 126, 300, 20));
    cboImageType = new QComboBox(this);
    cboImageType->setObjectName("cboImageType");
    cboImageType->setGeometry(8, 148, 220, 22);
    Label(this, "2. Choose a preset height and width size:", QRect(8, 178, 300, 20));
    cboQuickSize2 = new ComboSelect(this);
    cboQuickSize2->setObjectName("cboQuickSize2");
    cboQuickSize2->setGeometry(8, 200, 220, 22);
    Check1 = new QCheckBox("I want to set a custom size", this);
    Check1->setObjectName("Check1");
    Check1->setGeometry(8, 230, 220, 20);
    Label(this, "Width:", QRect(8, 258, 50, 20));
    txtWidth = new QLineEdit(this);
    txtWidth->setObjectName("txtWidth");
    txtWidth->setGeometry(60, 258, 60, 20);
    Label(this, "Height:", QRect(130, 258, 50, 20));
    txtHeight = new QLineEdit(this);
    txtHeight->setObjectName("txtHeight");
    txtHeight->setGeometry(182, 258, 60, 20);
    Label(this, "Scale:", QRect(252, 258, 40, 20));
    cboScale = new QComboBox(this);
    cboScale->setObjectName("cboScale");
    // Being editable, the box can show "Pixels" although its list is still empty.
    cboScale->setEditable(true);
    cboScale->setEditText("Pixels");
    cboScale->setGeometry(294, 258, 100, 22);
    chkAspectRatio = new QCheckBox("Keep aspect ratio", this);
    chkAspectRatio->setObjectName("chkAspectRatio");
    chkAspectRatio->setGeometry(8, 286, 160, 20);
    chkResample = new QCheckBox("Resample", this);
    chkResample->setObjectName("chkResample");
    chkResample->setGeometry(180, 286, 120, 20);
    Label(this, "JPEG (*.jpg) Quality Selection", QRect(8, 314, 220, 20));
    cboQuality = new QComboBox(this);
    cboQuality->setObjectName("cboQuality");
    cboQuality->setGeometry(8, 336, 220, 22);

    const auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = new CandyButton(this, name);
        b->setCaption(caption);
        // The buttons share one row: the last starts at 368 and ends at 468, inside the width of
        // 480, and the row ends at 428, inside the height of 440.
        b->setGeometry(x, 400, 100, 28);
        return b;
    };
    btnHelp = button("btnHelp", "Help", 8);
    cmdCancel = button("cmdCancel", "Cancel", 136);
    cmdBack = button("cmdBack", "< Back", 252);
    cmdNext = button("cmdNext", "Next >", 368);
    connect(cmdNext, &CandyButton::Click, this, [this] { cmdNext_Click(); });
}

void frmMRszSettings::cmdNext_Click() {
    // The window is hidden and not closed, so the controls keep their choices for the code that
    // reads them afterwards.
    hide();
}
