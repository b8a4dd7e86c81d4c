#pragma once
// The facade other windows create to drive the main window without touching its controls:
// start the program, save, open a picture, choose a picture folder, read the size settings,
// set the unit and the size fields. Every operation works on the one main window, which is
// made and loaded on first use.
#include <QString>
#include <QStringList>
#include <QVariant>

class frmVesk;

class Corvel {
public:
    // What GetSize returns, under its keys, in their order.
    struct Size {
        QString currentsetting;  // the text of the batch wizard's quality list
        QString width;           // frmVesk.txtWidth
        QString height;          // frmVesk.txtHeight
        QStringList items;       // every entry of the wizard's quality list, in list order
        QString ScaleDefault;    // frmVesk.cboScale's text
        QStringList Scale;       // every entry of frmVesk.cboScale, in list order
    };

    // Runs the program's start-up.
    void CorvelShow();
    // The main window's Save as, with `name` as the saver's target folder; true when written.
    bool Export(const QString& name);
    // Opens the picture; an empty path asks in the Open dialog.
    void OpenImage(const QString& path);
    // Chooses a picture folder, starting in `folder`; `flag` has no effect.
    void OpenFolder(const QVariant& folder, bool flag);
    Size GetSize();
    // Sets the unit list's text; the list's own change handling follows.
    void setScale(const QString& unit);
    // Sets the height field, then the width field, to the values' text; nothing is recomputed.
    void SetHeightWidth(const QVariant& height, const QVariant& width);
    void SetQuickSize(const QVariant& value);
    void SetQuality(const QVariant& value);

private:
    static frmVesk& MainWindow();
};
