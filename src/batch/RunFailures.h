#pragma once
// Telling the user which pictures of a run were not saved.
#include "batch/BatchEngine.h"

class QWidget;

namespace batch {

// The message over `owner` naming the pictures the run could not save: the first few in its
// text, the whole list in its details, which scroll, so the message fits the screen however many
// failed. Nothing when every picture was saved.
void ShowFailures(const BatchResult& result, QWidget* owner);

}  // namespace batch
