#pragma once
// The four welcome dialogs of the step-window runs, one class: each explains what to prepare;
// OK unloads the dialog and starts its run through the registered run host, Cancel unloads it
// and starts nothing. They are moved by dragging their background.
#include "controls/LinkWindows.h"

class QFrame;
class QLabel;
class QPushButton;

class WelcomeDialog : public LinkWindow {
public:
    // frmSlideViewerWelcome, frmVeskWelcome2, frmCDWelcome2, frmWelcomeMultiEmail.
    enum class Kind { SlideViewer, WebSlideShow, CDSlideShow, MultiEmail };

    // A new dialog of that kind; it deletes itself when it unloads.
    explicit WelcomeDialog(Kind kind);
    Kind WindowKind() const { return kind_; }

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOK_Click();
    void btnCancel_Click();

private:
    void unload();
    Kind kind_;
};
