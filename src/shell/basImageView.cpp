/*
 * Fills a tree widget with one row per existing file, and supplies the text and cursor helpers
 * this needs. FillFileList trims each name, looks the file up, formats its details and sizes the
 * columns once at the end. Window events run during the fill, so handlers can see a list that is
 * only partly filled.
 */
#include "shell/basImageView.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeWidget>
#include <cmath>

#include "platform/Rounding.h"
#include "platform/qt/NativeNames.h"

namespace basImageView {
namespace {

// The last column is left out of the sizing. An empty list is left alone, as there are no contents
// to measure.
void SizeColumns(QTreeWidget* list) {
    if (!list || list->topLevelItemCount() == 0) return;
    for (int c = 0; c + 1 < list->columnCount(); ++c) list->resizeColumnToContents(c);
}

}  // namespace

// Qt stacks override cursors, so each object must undo exactly the one it set. Copying is disabled
// for that reason, since a copy would restore twice.
WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

QString TrimBlanks(const QString& Text) {
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (begin < end && Text[begin].unicode() <= 32) ++begin;
    while (end > begin && Text[end - 1].unicode() <= 32) --end;
    // For a text of blanks only, begin meets end and the result is empty, which FillFileList
    // treats as no name.
    return Text.mid(begin, end - begin);
}

QString FormatFileSize(long long bytes) {
    if (bytes <= 1024) return QStringLiteral("1 KB");
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // "#,##0" groups the thousands
    // Rounds to whole kilobytes with halves going to the even number: 2560 bytes are exactly 2.5
    // and show as "2 KB", while 3584 bytes are 3.5 and show as "4 KB".
    const double kilobytes = rounding::RoundHalfEven(double(bytes) / 1024.0);
    return locale.toString(static_cast<qlonglong>(kilobytes)) + " KB";
}

void InitSystemImageList(const QString& Path, QTreeWidget* ListView) {
    (void)Path;
    SizeColumns(ListView);
}

void FillFileList(const QString& Folder, const QStringList& Names, QTreeWidget* ListView) {
    if (!ListView) return;
    // Declared before the work starts, so the cursor is restored however the function is left.
    WaitCursor wait;
    ListView->clear();
    if (ListView->columnCount() < 5) ListView->setColumnCount(5);
    InitSystemImageList(Folder, ListView);

    QString prefix = Folder;
    if (!prefix.endsWith('/')) prefix += '/';
    const QFileIconProvider icons;
    const QMimeDatabase types;
    const QLocale locale;
    // The type comes from the name, never from the content, and each type's icon is looked
    // up once: a folder of thousands of photos lists without reading one of them.
    QHash<QString, QIcon> iconOfType;
    int added = 0;
    for (const QString& entry : Names) {
        const QString name = TrimBlanks(entry);
        const QFileInfo info(prefix + name);
        // A name that is not UTF-8 is found by its bytes: QFileInfo would look for U+FFFD.
        struct stat byBytes {};
        // The lookup by bytes is tried only when QFileInfo finds nothing. From here on
        // foundByBytes decides whether size, time and permission come from byBytes or from info,
        // as info knows nothing about such a file.
        const bool foundByBytes = !name.isEmpty() && !info.exists() &&
                                  ::stat(nativenames::ToBytes(prefix + name).c_str(), &byBytes) == 0;
        if (!name.isEmpty() && (info.exists() || foundByBytes)) {
            const QMimeType type = types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
            // The first file of a type supplies the icon for all later rows of that type.
            auto icon = iconOfType.find(type.name());
            if (icon == iconOfType.end()) icon = iconOfType.insert(type.name(), icons.icon(info));
            auto* item = new QTreeWidgetItem(ListView);
            item->setText(0, name);
            item->setIcon(0, *icon);
            item->setText(1, FormatFileSize(foundByBytes ? byBytes.st_size : info.size()));
            item->setText(2, type.comment());
            const QDateTime modified =
                (foundByBytes ? QDateTime::fromSecsSinceEpoch(byBytes.st_mtim.tv_sec) : info.lastModified())
                    .toLocalTime();
            item->setText(3, locale.toString(modified.date(), QLocale::ShortFormat) + " " +
                                 locale.toString(modified.time(), QLocale::ShortFormat));
            // Read-only is the owner's missing write permission; hidden, system and archive
            // have no counterpart here.
            const bool writable =
                foundByBytes ? (byBytes.st_mode & S_IWUSR) != 0 : info.permission(QFileDevice::WriteOwner);
            item->setText(4, writable ? QString() : QStringLiteral("R"));
            ++added;
        }
        // Lets the window repaint and respond during a long fill.
        if (added % 50 == 0) QCoreApplication::processEvents();
    }
    SizeColumns(ListView);
    QCoreApplication::processEvents();
    ListView->viewport()->update();
}

}  // namespace basImageView
