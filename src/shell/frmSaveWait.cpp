/*
 * Builds a small top-level window of two centred labels, the upper one enlarged; callers change
 * the message through lblMsg.
 */
#include "shell/frmSaveWait.h"

#include <QLabel>
#include <QVBoxLayout>

frmSaveWait::frmSaveWait() : QWidget(nullptr, Qt::Dialog) {
    setObjectName("frmSaveWait");
    setWindowTitle("Working...");
    // Keeps the keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    lblMsg = new QLabel("Saving picture...", this);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel("Please Wait", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    // A 10-point font becomes 15 points.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label1->setFont(big);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblMsg);
    resize(280, 110);
}
