#pragma once
// The picture-open browser, "Select a picture to open": the folder browser's window whose tabs
// show their pictures in a preview that two scroll bars and the arrow and page keys pan, each
// tab keeping its own pan. Select Folder lists a folder and keeps the window open; Open hands
// the selected tab's picture path back in gImageFolder and unloads the window. It shares the
// folder browser's settings in the program INI file. Nothing in the program opens it.
#include <QString>
#include <memory>

#include "browsers/BrowserWindow.h"

class KRScroll;

class PictureBrowserWindow : public BrowserWindow {
    Q_OBJECT
public:
    PictureBrowserWindow(BrowserHost& host, BrowserFields& fields);

    void ShowTabPicture() override;
    // The preview layout: fits the view to the frame and sets both bars from it.
    void picFrame_Resize() override;
    void picView_KeyDown(int& KeyCode, int Shift);

    KRScroll* krsHorz = nullptr;
    KRScroll* krsVert = nullptr;

protected:
    void pointAtStartFolder() override;
    void placePreviewFrame() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void krs_Change(KRScroll* bar);
    void krs_KeyDown(int& KeyCode, int Shift);
    void krs_MouseWheel(KRScroll* bar, int Steps);
    // Sets one bar from the view's overflow and returns the pan it stores in the tab.
    long fitBar(KRScroll* bar, int viewSize, int visible, int viewStart);
    TabInfo* selectedTab();
};

class frmMain : public BrowserHost {
public:
    static frmMain& instance();

    bool IsLoaded() const { return window_ != nullptr; }
    // The window, loaded (hidden) first when needed.
    PictureBrowserWindow& Window();
    void Show();
    void Unload() override;

    // gImageFolder = the selected tab's picture path ("" when tab 1 has shown no file).
    void ChooseTabPicture();
    void btnOpen_Click() { CloseBrowser(); }

    // BrowserHost.
    void SelectFolder() override;
    void CloseBrowser() override;
    void ExitProgram() override;
    void PathChange() override;

    BrowserFields fields;

private:
    frmMain() = default;
    std::unique_ptr<PictureBrowserWindow> window_;
};
