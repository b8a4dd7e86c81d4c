#pragma once
// The picture editors' effect engine: flip, resize, rotate and invert a picture (the paint
// area's or a floating selection's) in place. The editor sets the settings below just before
// each call; for a resize the engine calls the editor back to keep its frame and layout in step.
#include <QImage>
#include <QSize>
#include <functional>

// The effect settings (platform/Globals.h), 0 when the program starts: the scale factors of
// a resize (gResizeFactorX, gResizeFactorY; kind 2), the direction (gRotateClockwise, true:
// clockwise) and the angle in degrees (gRotateAngle) of a rotation (kind 3).
#include "platform/Globals.h"

namespace mdlEffect {

enum Kind { FlipHorizontal = 0, FlipVertical = 1, Resize = 2, Rotate = 3, Invert = 4 };

// What the engine calls on the editor window whose picture it changes.
class EffectWindow {
public:
    virtual ~EffectWindow() = default;
    // Draws the selection frame, or removes it when it shows (the calls come in pairs).
    virtual void DrawSelectionRect() = 0;
    // Places the canvas resize handles for the picture's new size.
    virtual void AdjustPaintResizeBox() = 0;
    // Lays the window out again.
    virtual void Form_Resize() = 0;
};

// Told how far a long effect has come: `done` of `total` steps.
using Progress = std::function<void(int done, int total)>;

// Applies effect `kind` to `surface`: 0 mirrors it left to right, 1 top to bottom, 2 scales it
// by gResizeFactorX and gResizeFactorY (nearest pixel), 3 turns it by gRotateAngle in the
// direction of gRotateClockwise, 4 inverts its colours. Kind 2 calls the window's
// DrawSelectionRect before and DrawSelectionRect, AdjustPaintResizeBox and Form_Resize after
// the change (`window` may be null). False, with the picture as it was, when the memory for
// the result cannot be had or the kind is unknown.
bool ApplyImageEffect(int kind, QImage& surface, EffectWindow* window, const Progress& progress = {});

// The size a resize by (fx, fy) gives: each side times its factor, rounded, at least 1.
QSize ResizedSize(QSize size, double fx, double fy);

// The picture turned by `degrees` (clockwise when `clockwise`). A quarter or half turn moves
// the pixels exactly; any other angle samples each pixel of the result from the nearest
// source pixel, on a canvas of the source's size turned by a quarter (width and height
// swapped), with white where the turned picture does not reach. Null when out of memory.
QImage Rotated(const QImage& source, double degrees, bool clockwise, const Progress& progress = {});

}  // namespace mdlEffect
