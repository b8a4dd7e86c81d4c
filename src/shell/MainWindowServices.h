#pragma once
// What the shell's helpers and windows use of the main window. The main window implements
// this interface and registers a factory at start-up; the shell never includes it directly,
// and tests register a small stand-in instead.
#include <QString>
#include <functional>

class QLabel;
class QWidget;
class cDib;

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The window itself: owner of the message box and the file dialogs.
    virtual QWidget* window() = 0;
    // Shows the window (loading it first when needed).
    virtual void show() = 0;

    // Size fields and unit list. Setting a text runs the window's own change handling.
    virtual QString scaleText() const = 0;
    virtual void setScaleText(const QString& unit) = 0;
    virtual QString newWidthText() const = 0;
    virtual void setNewWidthText(const QString& text) = 0;
    virtual QString newHeightText() const = 0;
    virtual void setNewHeightText(const QString& text) = 0;
    virtual void setWidthText(const QString& text) = 0;
    virtual void setHeightText(const QString& text) = 0;
    // One row of the quick-size list, keyed by the preset's name ("Original Size", "Custom"):
    // sub-item 1 the width, 2 the height, 3 the unit.
    virtual void setQuickSizeRow(const QString& key, const QString& width, const QString& height,
                                 const QString& unit) {
        (void)key, (void)width, (void)height, (void)unit;
    }

    // The working image on the canvas, or nullptr before the window exists.
    virtual cDib* canvasDib() = 0;
    virtual void setCanvasZoom(int zoom) = 0;
    virtual void setCanvasFitMode(bool fit) = 0;
    virtual void resizeCanvas() = 0;

    // The extended dialog's memory.
    virtual QString fileExt() const = 0;
    virtual void setFileExt(const QString& pattern) = 0;
    virtual bool dialogPreview() const = 0;
    virtual void setDialogPreview(bool on) = 0;
    virtual void setDialogFitMode(bool on) = 0;

    // Commands.
    virtual void setExtDef(const QString& path) = 0;
    virtual void openImage(const QString& path) = 0;  // empty: ask in the Open dialog
    // Opens the picture at `path` as openImage does; `opening` runs only once the open has got
    // past the window's question about its changed picture and has read the picture, before the
    // window takes it. Esc at the question, or a picture that does not open, leaves the window,
    // and all `opening` would change, as it was. Only the window knows when its open has got that
    // far, so each window says it.
    virtual void openImageOnceAsked(const QString& path, const std::function<void()>& opening) = 0;
    // Lists the folder in the window's folder list (frmVesk.filHidden).
    virtual void listFolder(const QString& folder) { (void)folder; }
    // Selects the quick-size row of that key and scrolls it into view.
    virtual void selectQuickSize(const QString& key) { (void)key; }
    // Save as (export): true only when the picture was written; false when the user cancelled
    // a question or the Save dialog, or the save failed.
    virtual bool exportPicture(const QString& targetFolder) = 0;
    virtual void clearAllDib() = 0;  // pvClearAllDIB
    // The picture image (Image2) and the mat behind it (imgBackMat); nullptr when absent.
    virtual QWidget* pictureImage() { return nullptr; }
    virtual QLabel* backMatImage() { return nullptr; }
    // Start-up lays out the thumbnail strip and frames once the window is shown.
    virtual void layoutAfterStartup() {}
    // Creates the command object gMainCommands.
    virtual void createMainCommands() {}
    // Closes the window as its close does, without asking anything, and ends the program.
    virtual void endWithoutQuestions() {}
    // Before the program closes itself: each other window with unsaved work asks its own save
    // question; false when one of them keeps the program open.
    virtual bool otherWindowsMayEnd() { return true; }
};

namespace mainwindow_services {
// The registered main window, created through the factory on first use; nullptr when none.
void SetFactory(std::function<MainWindowServices*()> factory);
MainWindowServices* Get();
// The window if it is already loaded, without loading it.
MainWindowServices* IfLoaded();
void Reset();  // tests: forget the window and the factory
}  // namespace mainwindow_services
