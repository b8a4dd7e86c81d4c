#include "editor/UndoRing.h"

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

void Paste(QImage& target, const QImage& patch, const QRect& rect) {
    const size_t rowBytes = size_t(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(target.scanLine(rect.y() + y) + size_t(rect.x()) * 4, patch.constScanLine(y), rowBytes);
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
    if (pic.size() != state_.size()) {
        step.whole = true;
        step.before = state_;
        step.after = pic.copy();
        state_ = step.after;
    } else {
        step.rect = ChangedRect(state_, pic);
        if (!step.rect.isEmpty()) {
            step.before = state_.copy(step.rect);
            step.after = pic.copy(step.rect);
            Paste(state_, step.after, step.rect);
        }
    }
    mUndoNewest = mUndoCurrent;
    if (mUndoOldest == mUndoCurrent) mUndoOldest = Next(mUndoOldest);
    dropUnkept();
}

void UndoRing::apply(const QImage& patch, const QRect& rect, bool whole) {
    if (whole)
        state_ = patch;
    else if (!rect.isEmpty())
        Paste(state_, patch, rect);
}

QImage UndoRing::Undo() {
    if (CanUndo()) {
        const Step& step = steps_[mUndoCurrent];
        apply(step.before, step.rect, step.whole);
        mUndoCurrent = Previous(mUndoCurrent);
    }
    return state_.copy();
}

QImage UndoRing::Redo() {
    if (CanRedo()) {
        mUndoCurrent = Next(mUndoCurrent);
        const Step& step = steps_[mUndoCurrent];
        apply(step.after, step.rect, step.whole);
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

std::size_t UndoRing::BytesHeld() const {
    std::size_t n = state_.sizeInBytes();
    for (const auto& s : steps_) {
        // A whole step's after-picture may share its pixels with the current state.
        if (!s.before.isNull()) n += s.before.sizeInBytes();
        if (!s.after.isNull() && !(s.whole && s.after.constBits() == state_.constBits()))
            n += s.after.sizeInBytes();
    }
    return n;
}
