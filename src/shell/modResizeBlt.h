#pragma once
// Sizing a picture box by its inner area.
class QWidget;

namespace modResizeBlt {

// Gives `box` an inner (contents) area of w by h, keeping its position and its border
// allowances. Sizes that do not fit 16 bits, or come out negative, leave the box as it was.
void SizePictureBoxClient(QWidget* box, int w, int h);

}  // namespace modResizeBlt
