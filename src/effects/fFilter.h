#pragma once
// The filter browser: a modal dialog over the filters of cDIBFilter. It shows the untouched
// copy in its own canvas and a reduced preview of the chosen filter beside it that follows the
// sliders; Preview runs the filter on the main window's picture at full size, Apply makes that
// result the untouched copy, and every way of closing puts the untouched copy back on the main
// window. It reaches the main window only through FilterBrowserHost.
#include <QDialog>
#include <QRect>
#include <array>
#include <cstdint>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "imaging/filters/cDIBFilter.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class FilterBrowserHost;
class ucCanvas;

class fFilter : public QDialog {
    Q_OBJECT
public:
    // Load: placed beside the main window's statistics, the entries listed.
    explicit fFilter(FilterBrowserHost& host, QWidget* parent = nullptr);
    ~fFilter() override;

    // Prepares one opening with filter FilterID (0 to 27) selected; false when the picture is a
    // TIFF one, which was refused and must not be shown.
    bool Initialize(int32_t FilterID);
    bool Previewing() const { return mPreviewing; }
    int FilterIndex() const { return mFilterIndex; }
    bool ParamsReady() const { return mParamsReady; }
    // Where the reduced preview is drawn in iAft, and the picture drawn there.
    QRect PreviewRect() const { return QRect(bfx, bfy, bfW, bfH); }
    const cDib& PreviewPicture() const { return oDIBAft; }
    // The dialog's filter engine: every filter of the dialog runs through it.
    cDIBFilter& Engine() { return oDIBAftPreview; }
    // The from- (0) and to-colour (1) swatches' colours, 0x00BBGGRR.
    int32_t SwatchColor(int k) const { return mColor[static_cast<size_t>(k)]; }
    // True once the dialog has closed by Close, Apply or the close box.
    bool Finished() const { return mFinished; }
    // Stretches the canvas picture into the reduced preview, runs the filter on it and repaints.
    void RecomputePreview();

    // ---- Event handlers ----
    void cbFilter_ItemClick();
    void sbParam_Change(int Index);
    void cmdPreview_Click();
    void cmdApply_Click();
    void cmdClose_Click();
    void chkFit_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void chkPickColor_Click();
    void ibfrCanvas_MouseDown(int Button, int Shift, int X, int Y);
    void ibfrCanvas_MouseMove(int Button, int Shift, int X, int Y);

    // ---- Controls (member name = objectName; arrays as name + index) ----
    QListWidget* cbFilter = nullptr;
    QLabel* lblComboFilter = nullptr;
    ucCanvas* ibfrCanvas = nullptr;
    QCheckBox* chkFit = nullptr;
    QPushButton* cmdZoomIn = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QCheckBox* chkPickColor = nullptr;
    QWidget* iAft = nullptr;
    QGroupBox* fraParams = nullptr;
    std::array<QFrame*, 3> fraParam{};
    std::array<QScrollBar*, 3> sbParam{};
    std::array<QLabel*, 3> lblParamName{};
    std::array<QLabel*, 3> lblParamValue{};
    QGroupBox* fraColorSelection = nullptr;
    std::array<QLabel*, 2> lblColor{};
    std::array<QLabel*, 2> lblColorT{};
    QCheckBox* chkLock = nullptr;
    QCheckBox* chkResetValues = nullptr;
    QCheckBox* chkNoClose = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdClose = nullptr;
    std::array<QFrame*, 2> lnSep{};
    QWidget* Command = nullptr;

public slots:
    // The close box and Esc close the way Close does.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    class PreviewBox;
    // Lays out the sliders and the colour pair for FilterIndex (with Reset), then recomputes.
    void SetupFilterParams(bool Reset);
    void SetParam(int Index, const QString& Caption, int32_t Min, int32_t Max, int32_t Default);
    void ShowColorSelection(int32_t DisabledIndex);
    void ApplyFilter(cDib& DIB);
    void setSwatch(int k, int32_t color);
    void pickColor(int Button, int X, int Y);
    // Locks the controls while Preview, Apply or Close let events run.
    void setBusy(bool busy);
    void finish(int result);
    // Copies the whole of `from` into `to` at its size.
    static bool copyPicture(cDib& to, cDib& from);

    FilterBrowserHost& host_;
    cDIBFilter oDIBAftPreview;
    cDib oDIBAft;
    cDIBPal mPal;
    cDIBDither mDither;
    int32_t bfx = 0, bfy = 0, bfW = 0, bfH = 0;
    int mFilterIndex = 0;
    bool mParamsReady = true;
    bool mPreviewing = false;
    bool mBusy = false;
    bool mFinished = false;
    std::array<int32_t, 2> mColor{};
};
