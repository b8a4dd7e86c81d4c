#pragma once
// The paint editor "Lumarind Editor": the editing surface with a tool bar, the File, Edit,
// Format, Effects, Filter and Help menus, the OK and Cancel title buttons and the three canvas
// resize handles. The main window hands it its untouched picture at full size; OK, the close
// box and File > Exit ask whether to hand the edited picture back and unload the editor, while
// Cancel only hides it, so that the next opening finds its tools, colours and file name again.
#include <QLabel>
#include <QMainWindow>
#include <array>
#include <memory>

#include "editor/EditingSurfaceHost.h"
#include "editor/EditorWindows.h"

class EditingSurface;
class ResizeHandles;
class QAction;
class QMenu;
class QToolBar;

// A label that reports its click, for the title buttons' picture and caption.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmPaint : public QMainWindow, public EditingSurfaceHost, public editorwindows::OneWindow<frmPaint> {
    Q_OBJECT
    friend class editorwindows::OneWindow<frmPaint>;

public:
    ~frmPaint() override;

    EditingSurface* surface = nullptr;
    QToolBar* tbToolBar = nullptr;
    // The seven buttons "New", "Open", "Save", "Print", "Cut", "Copy", "Paste"; each carries
    // its key as data.
    std::array<QAction*, 7> tbButtons{};
    ClickLabel* imgSave = nullptr;
    ClickLabel* lblSave = nullptr;
    ClickLabel* imgExit = nullptr;
    ClickLabel* lblExit = nullptr;
    std::unique_ptr<ResizeHandles> handles;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuEffects = nullptr;
    QMenu* mnuFilter = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuAbout = nullptr;

    // The main window's hand-in: the picture becomes the undo ring's only state; `folder` is
    // where the picture's file lies, where Save As starts while the picture has no file name.
    void TakePicture(const QImage& picture, const QString& folder = QString());
    // Whether an opening from the main window may replace the picture: always while the
    // window is hidden or has no unsaved changes; otherwise the save question decides, and
    // Cancel (or a save that did not happen) keeps everything.
    bool MayReplacePicture();
    // Shows the window in front and gives it the input.
    void BringToFront();

    void AdjustPaintResizeBox() override;
    void Form_Resize() override;
    QString Tag2() const { return mTag2; }
    void setTag2(const QString& value) { mTag2 = value; }

    // Asks whether to hand the picture back and does so on Yes; after No, unsaved edits get
    // the save question. False when the editor is to stay open: Cancel at the save question, a
    // save that did not happen, or a hand-back the main window could not take.
    bool RtnToMain();
    // Hands the picture back without asking and hides the editor.
    void RtnToMainNoPrmpt();
    // OK (imgSave, lblSave): unloads the editor. Cancel (imgExit, lblExit): hides it.
    void Command1_Click();
    void Command2_Click();
    void mnuExit_Click();
    void mnuAbout_Click();
    void tbToolBar_ButtonClick(const QString& Key);
    // Runs the unload (cleanup, then RtnToMain); false when the editor stays open.
    bool Unload();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmPaint();
    void Form_Load();
    bool Form_Unload();
    void buildMenus();
    void buildToolBar();

    QString mTag2;
    bool mUnloading = false;
};
