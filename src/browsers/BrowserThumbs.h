#pragma once
// Thumbnails for the browsers' "Large Icons" view: each picture row's icon becomes the picture
// fitted into 128 x 128 (never enlarged), as a file manager shows a picture's large icon.
//
// MakeThumbnail is the picture work alone: the loader's reduced decode (a JPEG at the smallest
// DCT scale that still covers the thumbnail, other formats reduced row by row), then our
// bicubic resampler brings it to the fitted size; its memory is claimed on the picture budget
// the other pools share. A file's orientation (EXIF, TIFF tag) is the loader's.
//
// BrowserThumbs fills a list's rows from a pool of one worker per core. Rows in view are
// decoded first and a scroll re-orders what waits; Drop forgets what waits, and a result of
// work started before the last Drop never lands. Until a row's thumbnail arrives, and for a
// file that cannot be read, the row keeps its type icon. The workers start with the first
// request, so a browser that is never shown starts no thread and no decode.
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/Picture.h"

class QListView;
class QTreeWidget;

namespace browserthumbs {

inline constexpr int kSide = 128;

// The fitted size of a width x height picture: the longer side becomes kSide when it is
// larger, sizes round half to even and never fall below 1.
void FittedSize(int width, int height, int& fittedWidth, int& fittedHeight);

// The thumbnail of a picture file as a picture value; false (out empty) when it cannot be read,
// or when `stop` turned true while it waited for picture budget.
bool MakeThumbnail(const std::string& path, Picture& out, const std::function<bool()>& stop = nullptr);
// The same as an image for the screen; a null image when it cannot be read.
QImage MakeThumbnailImage(const std::string& path, const std::function<bool()>& stop = nullptr);

}  // namespace browserthumbs

class BrowserThumbs : public QObject {
    Q_OBJECT
public:
    // `rows` holds the items whose icons are set; `view` is the icon view that shows them and
    // tells which rows are in view.
    BrowserThumbs(QTreeWidget* rows, QListView* view, QObject* parent = nullptr);
    ~BrowserThumbs() override;

    // Asks for the thumbnail of every row of `folder` that has none yet and is not waiting.
    void Request(const QString& folder);
    // Forgets what waits; work under way finishes but its result is thrown away.
    void Drop();
    // Puts the rows now in view at the head of what waits.
    void Reorder();

    // Rows waiting or being decoded, and results not yet shown.
    int Outstanding() const;
    // The item data role that marks a row whose thumbnail was tried: 1 shown, 2 unreadable.
    static constexpr int kStateRole = Qt::UserRole + 7;
    // Tests: runs on the worker with the file's path before each decode; taken by every
    // BrowserThumbs made later.
    static void SetDecodeGateForTests(std::function<void(const std::string& path)> gate);

signals:
    // Every requested thumbnail is in (or found unreadable).
    void Finished();

private:
    struct Shared;
    // Decodes the row that is best next, on a worker.
    void decodeNext();
    void drain();
    void visibleRange(int& first, int& last) const;

    QTreeWidget* rows_;
    QListView* view_;
    std::shared_ptr<Shared> shared_;
};
