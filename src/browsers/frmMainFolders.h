#pragma once
// The folder browser: the batch wizard's folder dialog and the list a batch run works from.
// The program never shows it. The first use of Browse, FillList, UpdateControls or the rows
// loads its window hidden; an unload discards the window, its rows and tabs, and keeps the
// form-level fields.
//
//   Browse(start)   asks for a folder; a chosen folder becomes gImageFolder (ending in '/').
//                   The window is unloaded afterwards, so its rows are gone.
//   FillList()      lists gImageFolder's pictures into the rows with the file filter
//                   dialog's pattern and logs the folder; the window stays loaded.
#include <QString>
#include <memory>

#include "browsers/BrowserRows.h"
#include "browsers/BrowserWindow.h"

class frmMainFolders : public BrowserHost {
public:
    static frmMainFolders& instance();

    // Asks for a folder, starting in StartPath when it exists. True when one was chosen; on
    // Cancel nothing changes. Does nothing (false) while a listing runs.
    bool Browse(const QString& StartPath);
    // True when gImageFolder named an existing folder and it was listed; false, with the rows,
    // the pattern and the log as they were, when it is empty or names no folder, or while
    // another listing runs.
    bool FillList();
    void UpdateControls();

    // The rows of the list; reading them loads the window.
    BrowserRows& Rows();

    bool IsLoaded() const { return window_ != nullptr; }
    // The window, loaded first when needed.
    BrowserWindow& Window();
    // Runs the unload handling and discards the window.
    void Unload() override;

    void btnOpen_Click() { CloseBrowser(); }
    void filFiles_PathChange() { PathChange(); }

    // BrowserHost.
    void SelectFolder() override;
    void CloseBrowser() override;
    void ExitProgram() override;
    void PathChange() override;

    BrowserFields fields;

private:
    frmMainFolders();
    // Hands the hidden list's folder back in gImageFolder (when asked) and unloads.
    void closeBrowser(bool handBack);

    std::unique_ptr<BrowserWindow> window_;
    std::unique_ptr<BrowserRows> rows_;
};
