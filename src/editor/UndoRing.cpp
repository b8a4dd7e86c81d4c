#include "editor/UndoRing.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest rectangle outside which two pictures of one size agree.
QRect ChangedRect(const QImage& a, const QImage& b) {
    const int w = a.width(), h = a.height();
    const size_t rowBytes = size_t(w) * 4;
    int top = 0;
    while (top < h && std::memcmp(a.constScanLine(top), b.constScanLine(top), rowBytes) == 0) ++top;
    if (top == h) return {};
    int bottom = h - 1;
    while (bottom > top && std::memcmp(a.constScanLine(bottom), b.constScanLine(bottom), rowBytes) == 0)
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        int x = 0;
        while (x < left && ra[x] == rb[x]) ++x;
        if (x < left) left = x;
        int r = w - 1;
        while (r > right && ra[r] == rb[r]) --r;
        if (r > right) right = r;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void Paste(QImage& target, const QImage& from, const QRect& rect) {
    const size_t rowBytes = size_t(rect.width()) * 4, offset = size_t(rect.x()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(target.scanLine(y) + offset, from.constScanLine(y) + offset, rowBytes);
}

// A rectangle this large a share of the picture is kept as the whole former picture: handing
// that picture over costs nothing, where copying the rectangle out and the new pixels in would
// cost more than one copy of the picture, for little memory saved.
bool NearlyWhole(const QRect& rect, const QSize& size) {
    return 4 * qint64(rect.width()) * rect.height() >= 3 * qint64(size.width()) * size.height();
}

}  // namespace

void UndoRing::ClearImageBuffers(const QImage& picture) {
    mUndoCurrent = mUndoNewest = mUndoOldest = 0;
    state_ = picture.convertToFormat(QImage::Format_RGB32).copy();
    for (auto& s : steps_) s = Step{};
}

void UndoRing::SetImageBuffer(const QImage& picture) {
    const QImage pic =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    mUndoCurrent = Next(mUndoCurrent);
    Step& step = steps_[mUndoCurrent];
    step = Step{};
    const QRect changed = pic.size() == state_.size() ? ChangedRect(state_, pic) : pic.rect();
    if (pic.size() != state_.size() || NearlyWhole(changed, pic.size())) {
        step.whole = true;
        step.patch = std::move(state_);
        state_ = pic.copy();
    } else if (!changed.isEmpty()) {
        step.rect = changed;
        step.patch = state_.copy(changed);
        Paste(state_, pic, changed);
    }
    mUndoNewest = mUndoCurrent;
    if (mUndoOldest == mUndoCurrent) mUndoOldest = Next(mUndoOldest);
    dropUnkept();
    keepWithinBudget();
}

void UndoRing::swap(Step& step) {
    if (step.whole) {
        std::swap(state_, step.patch);
        return;
    }
    const QRect& r = step.rect;
    for (int y = 0; y < r.height(); ++y) {
        auto* on = reinterpret_cast<quint32*>(state_.scanLine(r.y() + y)) + r.x();
        auto* off = reinterpret_cast<quint32*>(step.patch.scanLine(y));
        std::swap_ranges(on, on + r.width(), off);
    }
}

QImage UndoRing::Undo() {
    if (CanUndo()) {
        swap(steps_[mUndoCurrent]);
        mUndoCurrent = Previous(mUndoCurrent);
    }
    return state_.copy();
}

QImage UndoRing::Redo() {
    if (CanRedo()) {
        mUndoCurrent = Next(mUndoCurrent);
        swap(steps_[mUndoCurrent]);
    }
    return state_.copy();
}

// Slot k's step leads from the state before it to k, so only the slots after the oldest up to
// the newest need one.
void UndoRing::dropUnkept() {
    for (int k = 0; k < kSlots; ++k) {
        bool kept = false;
        for (int s = mUndoOldest; s != mUndoNewest;) {
            s = Next(s);
            if (s == k) kept = true;
        }
        if (!kept) steps_[k] = Step{};
    }
}

// The oldest states go while the steps hold more than their budget; the newest step stays, so
// the last change can always be taken back.
void UndoRing::keepWithinBudget() {
    const std::size_t budget = Budget(std::size_t(state_.sizeInBytes()));
    while (StepBytes() > budget && Next(mUndoOldest) != mUndoCurrent) {
        mUndoOldest = Next(mUndoOldest);
        steps_[mUndoOldest] = Step{};
    }
}

std::size_t UndoRing::Budget(std::size_t pictureBytes) const {
    return std::max(4 * pictureBytes, minimumBudget_);
}

std::size_t UndoRing::StepBytes() const {
    std::size_t n = 0;
    for (const auto& s : steps_) n += std::size_t(s.patch.sizeInBytes());
    return n;
}

std::size_t UndoRing::BytesHeld() const {
    return std::size_t(state_.sizeInBytes()) + StepBytes();
}
