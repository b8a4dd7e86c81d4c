#pragma once
// Typing a path into a file dialog as a user does once the window manager has given it the
// focus: the dialog is shown without the focus, its folder is read, and only then is it
// activated, the order in which a pre-filled name used to lose its selection.
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace testsupport {

struct TypedName {
    QString offered;   // the name the dialog put in its name box
    QString selected;  // the part of it that was selected when typing began
};

// Types `path` into the dialog's name box and presses Enter.
inline TypedName TypeIntoFileDialogOnceShown(QDialog& d, const QString& path) {
    d.setAttribute(Qt::WA_ShowWithoutActivating, true);
    d.show();
    auto* model = d.findChild<QFileSystemModel*>();
    const QString folder = static_cast<QFileDialog&>(d).directory().absolutePath();
    if (model && model->rowCount(model->index(folder)) == 0)
        QSignalSpy(model, &QFileSystemModel::directoryLoaded).wait(10000);
    QCoreApplication::processEvents();
    d.setAttribute(Qt::WA_ShowWithoutActivating, false);
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    QLineEdit* name = d.findChild<QLineEdit*>("fileNameEdit");
    TypedName typed{name->text(), name->selectedText()};
    QTest::keyClicks(name, path);
    QTest::keyClick(name, Qt::Key_Return);
    return typed;
}

}  // namespace testsupport
