#pragma once
// "Zoom and Scroll": a picture shown zoomed in steps of 25 % inside a fixed viewport, with
// scroll bars up to the overhang; a picture smaller than the viewport sits centred.
#include <QDialog>

#include "platform/Picture.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class frmPreview : public QDialog {
public:
    explicit frmPreview(QWidget* parent = nullptr);

    // Puts a picture into the source box (Picture1 takes its size); UpdatePic then shows it.
    void SetSourcePicture(const Picture& picture);
    // Takes the source box's picture and size into the zoomed box at 100 %.
    void UpdatePic();
    // The zoomed box's place and size in the viewport, for the slider's value.
    void HScroll5_Change();
    void HScroll1_Change();
    void VScroll1_Change();
    void CentreOrScroll();

    QLabel* Picture1 = nullptr;
    QWidget* Picture5 = nullptr;
    QLabel* PictureZoom = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* HScroll5 = nullptr;
    QLineEdit* Text1 = nullptr;

private:
    void addInactiveStepControls();
    Picture source_;
};
