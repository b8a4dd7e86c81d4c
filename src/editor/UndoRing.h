#pragma once
// The eleven-slot undo ring of an editing surface. Slot mUndoCurrent is the state on screen;
// the kept states run from mUndoOldest forward to mUndoNewest, wrapping from 10 to 0.
//
// Only the state of the current slot is held whole. Every other slot keeps the rectangle in
// which it differs from the slot before it, with the pixels of that rectangle on one side
// only: the side that is not on screen. Stepping back or forth swaps those pixels with the
// current state's, so a change of the whole picture costs one picture, not two. The steps
// together stay within a byte budget (Budget): once a new step passes it, the oldest steps go
// first. Each state keeps its own width and height.
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstddef>

class UndoRing {
public:
    static constexpr int kSlots = 11;
    // The least the steps may hold, whatever the picture's size.
    static constexpr std::size_t kMinimumBudget = std::size_t{512} << 20;

    // `minimumBudget` stands in for kMinimumBudget (tests use a small one).
    explicit UndoRing(std::size_t minimumBudget = kMinimumBudget) : minimumBudget_(minimumBudget) {}

    // Makes `picture` the only kept state, in slot 0.
    void ClearImageBuffers(const QImage& picture);
    // Records `picture` as the newest state after the current one; undone states are dropped
    // and, once the ring is full or the steps pass their budget, the oldest states go.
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
    // Bytes the steps (everything but the current state) hold.
    std::size_t StepBytes() const;
    // What the steps may hold for a current state of `pictureBytes`: four pictures, or the
    // minimum budget when that is more.
    std::size_t Budget(std::size_t pictureBytes) const;

    static int Next(int i) { return i < kSlots - 1 ? i + 1 : 0; }
    static int Previous(int i) { return i >= 1 ? i - 1 : kSlots - 1; }

private:
    // How slot k differs from the slot before it: the changed rectangle with the pixels of the
    // side not on screen (before k while k is applied, after k once it is undone), or that
    // whole picture when the size changed or the whole picture changed.
    struct Step {
        bool whole = false;
        QRect rect;
        QImage patch;
    };
    // Swaps the step's pixels with the current state's.
    void swap(Step& step);
    void dropUnkept();
    void keepWithinBudget();

    std::size_t minimumBudget_;
    QImage state_;
    std::array<Step, kSlots> steps_{};
};
