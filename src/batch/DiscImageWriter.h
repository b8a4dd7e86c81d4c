#pragma once
// Writes a disc image with the outside writer while the windows stay alive: the share written
// is reported as the writer tells it, and Cancel ends the writer and removes its half image.
#include <QObject>
#include <string>

#include "platform/DiscBurner.h"

class OutsideProgram;

class DiscImageWriter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Writes the image of `burner`'s files beside `stagingFolder` (DiscBurner::Begin), letting
    // the window's events run until it is written, has failed or was cancelled.
    DiscBurner::Result Write(const DiscBurner& burner, const std::string& stagingFolder);
    // Stops a write under way; its Write returns a cancelled result.
    void Cancel();
    bool Writing() const { return program_ != nullptr; }

signals:
    // The share of the image written so far, in percent.
    void Progress(int percent);

private:
    OutsideProgram* program_ = nullptr;
    bool cancelled_ = false;
};
