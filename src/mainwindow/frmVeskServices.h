/*
 * Joins two interfaces in one adapter around a single frmVesk, so that shell code can hold a
 * MainWindowServices and saver code a SaverHost while both work on the same window. The adapter
 * keeps nothing but a reference, so its answers follow the window's present state. Pointers and
 * references it hands out lead to objects of the window, and callers must not delete them.
 */
#pragma once
// The main window as the shell (MainWindowServices) and the savers (SaverHost) see it: each
// call goes to the window's own control or operation.
#include "output/SaverHost.h"
#include "shell/MainWindowServices.h"

class frmVesk;

class frmVeskServices : public MainWindowServices, public SaverHost {
public:
    // Construction only binds the reference and touches no control, so it does not depend on the
    // controls being built yet.
    explicit frmVeskServices(frmVesk& window) : w_(window) {}

    // MainWindowServices
    QWidget* window() override;
    void show() override;
    QString scaleText() const override;
    void setScaleText(const QString& unit) override;
    QString newWidthText() const override;
    void setNewWidthText(const QString& text) override;
    QString newHeightText() const override;
    void setNewHeightText(const QString& text) override;
    void setWidthText(const QString& text) override;
    void setHeightText(const QString& text) override;
    void setQuickSizeRow(const QString& key, const QString& width, const QString& height,
                         const QString& unit) override;
    // Differs only by case from CanvasDib in the SaverHost part; both must keep returning the same
    // bitmap.
    cDib* canvasDib() override;
    void setCanvasZoom(int zoom) override;
    void setCanvasFitMode(bool fit) override;
    void resizeCanvas() override;
    QString fileExt() const override;
    void setFileExt(const QString& pattern) override;
    bool dialogPreview() const override;
    void setDialogPreview(bool on) override;
    void setDialogFitMode(bool on) override;
    void setExtDef(const QString& path) override;
    void openImage(const QString& path) override;
    void openImageOnceAsked(const QString& path, const std::function<void()>& opening) override;
    void listFolder(const QString& folder) override;
    void selectQuickSize(const QString& key) override;
    bool exportPicture(const QString& targetFolder) override;
    void clearAllDib() override;
    QWidget* pictureImage() override;
    QLabel* backMatImage() override;
    void layoutAfterStartup() override;
    void createMainCommands() override;
    void endWithoutQuestions() override;
    bool otherWindowsMayEnd() override;

    // SaverHost
    cDib* CanvasDib() override;
    // Returned as a reference, so there is no way to report a missing control: Image2 and Picture1
    // must exist by then.
    SaverImageControl& Image2() override;
    SaverPictureBox& Picture1() override;
    Picture PicOriginalImage() const override;
    void SetPicHidden(const Picture& picture) override;
    cDIBSave& DIBSave() override;
    cDIBPal& DIBPal() override;
    cDIBDither& DIBDither() override;
    uint8_t BitCount() const override;
    QString FileTypeText() const override;
    QString MultiEditQualityText() const override;
    void SelectStatsTab() override;
    void SelectNewTab() override;
    void SetOriginalSizeCaption(const QString& text) override;
    void SetOptimizedSizeCaption(const QString& text) override;
    void SetDLTime() override;
    void Reset_Image(bool flag) override;
    void GetTemp(bool flag) override;

private:
    // Not owned; the window has to outlive this object.
    frmVesk& w_;
};
