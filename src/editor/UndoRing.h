#pragma once
// The eleven-slot undo ring of an editing surface. Slot mUndoCurrent is the state on screen;
// the kept states run from mUndoOldest forward to mUndoNewest, wrapping from 10 to 0.
//
// Only the state of the current slot is held whole. Every other slot keeps the rectangle in
// which it differs from the slot before it, with the pixels on both sides, so that stepping
// back and forth rebuilds each state exactly while eleven snapshots of a large picture cost
// little more than the picture itself. Each state keeps its own width and height.
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstddef>

class UndoRing {
public:
    static constexpr int kSlots = 11;

    // Makes `picture` the only kept state, in slot 0.
    void ClearImageBuffers(const QImage& picture);
    // Records `picture` as the newest state after the current one; undone states are dropped
    // and, once the ring is full, the oldest state goes.
    void SetImageBuffer(const QImage& picture);
    // Steps back or forward one state and returns its picture (a copy of its own).
    QImage Undo();
    QImage Redo();

    bool CanUndo() const { return mUndoCurrent != mUndoOldest; }
    bool CanRedo() const { return mUndoCurrent != mUndoNewest; }
    int mUndoCurrent = 0;
    int mUndoNewest = 0;
    int mUndoOldest = 0;

    // The picture of the current slot.
    const QImage& State() const { return state_; }
    // Bytes of pixel memory the ring holds, the current state included.
    std::size_t BytesHeld() const;

    static int Next(int i) { return i < kSlots - 1 ? i + 1 : 0; }
    static int Previous(int i) { return i >= 1 ? i - 1 : kSlots - 1; }

private:
    // How slot k differs from the slot before it: the changed rectangle with its pixels on
    // both sides, or both whole pictures when the size changed.
    struct Step {
        bool whole = false;
        QRect rect;
        QImage before, after;
    };
    void apply(const QImage& patch, const QRect& rect, bool whole);
    void dropUnkept();

    QImage state_;
    std::array<Step, kSlots> steps_{};
};
