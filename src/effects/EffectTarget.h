#pragma once
// What an effect dialog changes. The dialog previews the target's picture and, when the user
// accepts, hands the target the operation it previewed; the target applies it to its own
// full-size picture as one undoable step. The main window is one target, an editing surface
// (its picture, or its floating selection) another. The dialogs never include their openers.
#include <QImage>
#include <QString>
#include <functional>

#include "platform/HostRegistry.h"
#include "platform/Picture.h"

class cDib;

// The accepted change, as the preview showed it, for a picture of any size.
using EffectOperation = std::function<void(cDib&)>;

class EffectTarget {
public:
    EffectTarget() = default;
    EffectTarget(const EffectTarget&) = delete;
    EffectTarget& operator=(const EffectTarget&) = delete;
    // A target that goes away closes the dialogs that work on it.
    virtual ~EffectTarget();

    // The picture to preview: the target's picture as it shows it, or the part an effect acts
    // on (an editor's floating selection). An empty picture means there is nothing to change.
    virtual Picture EffectPicture() const = 0;
    // Applies `operation` to the target's own full-size picture (or selection) as one undo
    // step named `stepName`. False when it could not be applied: the target has told the user
    // and nothing changed.
    virtual bool ApplyEffect(const QString& stepName, const EffectOperation& operation) = 0;
    // Brings the target's window forward once the change is in.
    virtual void ShowTargetWindow() {}

    // For a dialog that computes the accepted change itself, away from the window: the
    // picture to change as a 32-bit image (a target may share its own pixels, which the dialog
    // only reads), and the finished result put in as one undo step named `stepName`, as
    // ApplyEffect does. False when it could not be put in: nothing changed.
    virtual QImage EffectImage() const;
    virtual bool TakeEffectImage(const QString& stepName, QImage result);
    // True while such a change is being computed: the target finishes its open work first
    // and takes no input until it is called with false, so that what the result replaces is
    // still what it was made from.
    virtual void EffectRunning(bool running) { (void)running; }
};

// What the effect dialogs use of the main window: its target. The main window implements it
// and registers itself; tests register a stand-in.
class EffectHost {
public:
    virtual ~EffectHost() = default;
    virtual EffectTarget& MainTarget() = 0;
};

// The registered main window (effecthost::Register, effecthost::Get); nullptr when none.
using effecthost = HostRegistry<EffectHost>;
