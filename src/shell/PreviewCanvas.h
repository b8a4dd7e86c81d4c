#pragma once
// The image view of the file dialog's preview: it owns a working image and paints it fitted
// into its area (fit mode) or at full size from the top-left corner.
#include <QWidget>

#include "imaging/cDib.h"

struct Picture;

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    cDib& DIB() { return dib_; }
    // Copies a loaded picture into the working image; false when there is nothing to copy.
    bool SetPicture(const Picture& picture);

    bool FitMode() const { return fitMode_; }
    void SetFitMode(bool fit) { fitMode_ = fit; }
    // Lays the view out again for the current picture and redraws it.
    void Resize();
    void Repaint();

    // What is shown, for tests and for painting: empty when the image was destroyed.
    QImage image() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    cDib dib_;
    bool fitMode_ = true;
};
