/*
 * Builds a modal box that reports through two globals instead of a return value. The constructor
 * resets both, the check box and the buttons write them, and the caller reads them once the box
 * has closed and before another is built.
 */
#include "shell/frmMsgboxX.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/Globals.h"

frmMsgboxX::frmMsgboxX(QWidget* owner) : QDialog(owner) {
    setObjectName("frmMsgboxX");
    setWindowTitle(QApplication::applicationName());
    setModal(true);
    // Closing the box without a button writes nothing, so this 0 stands, the same value OK gives.
    gMsgBoxAnswer = 0;
    gMsgBoxNoShow = false;

    rtfText = new QTextEdit(this);
    rtfText->setObjectName("rtfText");
    rtfText->setReadOnly(true);
    rtfText->setAcceptRichText(false);

    chkNoShow = new QCheckBox("Do not show this again.", this);
    chkNoShow->setObjectName("chkNoShow");
    // clicked comes from the user's clicks, not from setChecked, so ticking the box in code leaves
    // the global as it was.
    connect(chkNoShow, &QCheckBox::clicked, this, [this] { gMsgBoxNoShow = chkNoShow->isChecked(); });

    auto makeButton = [this](const char* name) {
        auto* b = new QPushButton(name, this);
        b->setObjectName(name);
        // Inside a dialog buttons are auto-default, and the default mark would move with the
        // focus; switched off, it stays where showEvent puts it.
        b->setAutoDefault(false);
        return b;
    };
    Yes = makeButton("Yes");
    No = makeButton("No");
    OK = makeButton("OK");
    connect(OK, &QPushButton::clicked, this, [this] { answer(0); });
    connect(Yes, &QPushButton::clicked, this, [this] { answer(1); });
    connect(No, &QPushButton::clicked, this, [this] { answer(2); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkNoShow);
    buttons->addStretch();
    buttons->addWidget(Yes);
    buttons->addWidget(No);
    buttons->addWidget(OK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtfText);
    layout->addLayout(buttons);
    resize(420, 220);
}

void frmMsgboxX::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // isVisibleTo tells whether OK was hidden explicitly, whatever the state of the dialog itself;
    // OK wins when both are present.
    QPushButton* def = OK->isVisibleTo(this) ? OK : Yes;
    def->setDefault(true);
    def->setFocus(Qt::ActiveWindowFocusReason);
}

void frmMsgboxX::answer(int value) {
    // Stored before accept(), which ends the dialog with the same result for every button.
    gMsgBoxAnswer = value;
    accept();
}
