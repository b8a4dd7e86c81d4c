#include "browsers/BrowserThumbs.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "effects/EffectDialog.h"
#include "imaging/Resample.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "platform/Rounding.h"
#include "platform/WorkerPool.h"
#include "platform/qt/QueuedCall.h"

namespace browserthumbs {

void FittedSize(int width, int height, int& fittedWidth, int& fittedHeight) {
    fittedWidth = std::max(1, width);
    fittedHeight = std::max(1, height);
    const int longer = std::max(fittedWidth, fittedHeight);
    if (longer <= kSide) return;
    const double factor = double(kSide) / longer;
    fittedWidth = std::clamp(rounding::RoundHalfEvenTo<int>(fittedWidth * factor), 1, kSide);
    fittedHeight = std::clamp(rounding::RoundHalfEvenTo<int>(fittedHeight * factor), 1, kSide);
}

bool MakeThumbnail(const std::string& path, Picture& out, const std::function<bool()>& stop) {
    out = Picture{};
    int tw = 0, th = 0;
    // The header alone tells the fitted size, so the picture decodes no larger than covers it.
    const auto plan = [&](int width, int height) {
        FittedSize(width, height, tw, th);
        return codec::BoxPlan{tw, th};
    };
    // The decode's memory is claimed on the picture budget the other pools share.
    const platform::Claim claim(platform::PictureBudget::Shared(), stop);
    bool fitted = false;
    const codec::BoxLoad load = codec::LoadForBox(path, plan, claim, [&](Picture& decoded) {
        out.width = tw;
        out.height = th;
        out.bitsPerPixel = 32;
        if (decoded.width == tw && decoded.height == th) {
            // A copy of at most kSide x kSide pixels; the thread keeps its block for its next load.
            out.bits.assign(decoded.bits.begin(), decoded.bits.end());
            fitted = true;
        } else {
            fitted = resample::Bicubic(PixelView{decoded.width, decoded.height, decoded.bits.data()}, tw, th,
                                       out.bits);
        }
    });
    if (load.status != GpStatus::Ok || !fitted) {
        out = Picture{};
        return false;
    }
    return true;
}

QImage MakeThumbnailImage(const std::string& path, const std::function<bool()>& stop) {
    Picture thumb;
    if (!MakeThumbnail(path, thumb, stop)) return {};
    return effects::ImageFromPicture(thumb);
}

}  // namespace browserthumbs

namespace {
std::function<void(const std::string&)> gDecodeGate;
}  // namespace

struct BrowserThumbs::Shared {
    struct Result {
        unsigned long long generation;
        int row;
        QString name;
        QImage image;
    };

    std::mutex mutex;
    bool stop = false;
    // The stop, as a worker waiting for picture budget reads it.
    std::atomic<bool> stopping{false};
    unsigned long long generation = 0;
    // Rows of the current generation: asked for, and their files.
    std::vector<char> requested;
    std::vector<std::string> paths;
    std::vector<QString> names;
    std::set<int> waiting;
    int first = 0, last = -1;  // the rows in view
    int busy = 0;
    std::deque<Result> results;
    bool drainPosted = false;
    std::function<void(const std::string&)> gate = gDecodeGate;
    // One task a requested row, each decoding the row that is best next when it runs. The
    // workers yield to the GUI thread, which keeps the window responsive with one worker on
    // every core.
    platform::WorkerPool pool{std::max(1, QThread::idealThreadCount()), 10};

    // The next row to decode: in view first, then those below the view, then the rest.
    int take() {
        auto it = waiting.lower_bound(first);
        if (it == waiting.end() || *it > last) {
            it = waiting.lower_bound(last + 1);
            if (it == waiting.end()) it = waiting.begin();
        }
        const int row = *it;
        waiting.erase(it);
        return row;
    }
};

BrowserThumbs::BrowserThumbs(QTreeWidget* rows, QListView* view, QObject* parent)
    : QObject(parent), rows_(rows), view_(view), shared_(std::make_shared<Shared>()) {}

BrowserThumbs::~BrowserThumbs() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->stopping = true;
        shared_->waiting.clear();
    }
    platform::PictureBudget::Shared().Wake();
    shared_->pool.Stop();
}

void BrowserThumbs::decodeNext() {
    Shared* s = shared_.get();
    std::unique_lock lock(s->mutex);
    if (s->stop || s->waiting.empty()) return;
    const int row = s->take();
    const unsigned long long generation = s->generation;
    const std::string path = s->paths[size_t(row)];
    const QString name = s->names[size_t(row)];
    ++s->busy;
    lock.unlock();
    if (s->gate) s->gate(path);
    QImage image = browserthumbs::MakeThumbnailImage(path, [s] { return s->stopping.load(); });
    lock.lock();
    --s->busy;
    if (generation != s->generation) return;
    s->results.push_back({generation, row, name, std::move(image)});
    if (!s->drainPosted) {
        s->drainPosted = true;
        queuedcall::Post(this, [this] { drain(); });
    }
}

void BrowserThumbs::SetDecodeGateForTests(std::function<void(const std::string& path)> gate) {
    gDecodeGate = std::move(gate);
}

void BrowserThumbs::Request(const QString& folder) {
    const int count = rows_->topLevelItemCount();
    QString prefix = folder;
    if (!prefix.endsWith('/')) prefix += '/';
    int first = 0, last = -1;
    visibleRange(first, last);
    int added = 0;
    {
        std::lock_guard lock(shared_->mutex);
        Shared& s = *shared_;
        s.requested.resize(size_t(count), 0);
        s.paths.resize(size_t(count));
        s.names.resize(size_t(count));
        s.first = first;
        s.last = last;
        for (int row = 0; row < count; ++row) {
            QTreeWidgetItem* item = rows_->topLevelItem(row);
            if (s.requested[size_t(row)] || item->data(0, kStateRole).isValid()) continue;
            s.requested[size_t(row)] = 1;
            s.names[size_t(row)] = item->text(0);
            s.paths[size_t(row)] = (prefix + item->text(0)).toStdString();
            s.waiting.insert(row);
            ++added;
        }
    }
    for (int i = 0; i < added; ++i) {
        // Without a thread to be had the rows are decoded here, one by one.
        if (!shared_->pool.Post([this] { decodeNext(); })) decodeNext();
    }
    if (added == 0 && Outstanding() == 0) {
        QMetaObject::invokeMethod(this, &BrowserThumbs::Finished, Qt::QueuedConnection);
    }
}

void BrowserThumbs::Drop() {
    std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    ++s.generation;
    s.waiting.clear();
    s.requested.clear();
    s.paths.clear();
    s.names.clear();
    s.results.clear();
}

void BrowserThumbs::Reorder() {
    int first = 0, last = -1;
    visibleRange(first, last);
    std::lock_guard lock(shared_->mutex);
    shared_->first = first;
    shared_->last = last;
}

int BrowserThumbs::Outstanding() const {
    std::lock_guard lock(shared_->mutex);
    return int(shared_->waiting.size() + shared_->results.size()) + shared_->busy;
}

void BrowserThumbs::visibleRange(int& first, int& last) const {
    first = 0;
    last = -1;
    const QAbstractItemModel* model = view_->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0 || !view_->isVisible()) return;
    const int height = view_->viewport()->height();
    const auto rect = [&](int row) { return view_->visualRect(model->index(row, 0)); };
    // The icon view lays its rows out in order, so their tops never decrease.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rect(mid).bottom() < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    first = lo;
    lo = first;
    hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rect(mid).top() < height)
            lo = mid + 1;
        else
            hi = mid;
    }
    last = lo - 1;
}

void BrowserThumbs::drain() {
    std::deque<Shared::Result> ready;
    unsigned long long generation = 0;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->drainPosted = false;
        ready.swap(shared_->results);
        generation = shared_->generation;
    }
    // Icons go in a few milliseconds at a time, so the window stays responsive while a large
    // folder fills in.
    QElapsedTimer spent;
    spent.start();
    while (!ready.empty() && spent.elapsed() < 8) {
        Shared::Result r = std::move(ready.front());
        ready.pop_front();
        if (r.generation != generation) continue;
        QTreeWidgetItem* item = rows_->topLevelItem(r.row);
        if (!item || item->text(0) != r.name) continue;
        if (r.image.isNull()) {
            item->setData(0, kStateRole, 2);
        } else {
            item->setData(0, kStateRole, 1);
            item->setIcon(0, QIcon(QPixmap::fromImage(r.image)));
        }
    }
    bool finished = false;
    {
        std::lock_guard lock(shared_->mutex);
        Shared& s = *shared_;
        if (!ready.empty() && s.generation == generation) {
            s.results.insert(s.results.begin(), std::make_move_iterator(ready.begin()),
                             std::make_move_iterator(ready.end()));
            if (!s.drainPosted) {
                s.drainPosted = true;
                queuedcall::Post(this, [this] { drain(); });
            }
        }
        finished = s.waiting.empty() && s.busy == 0 && s.results.empty();
    }
    if (finished) emit Finished();
}
