#pragma once
// Program-wide helpers that every window calls: unit conversion for the size fields, the
// program's own message box and prompts, JPEG quality names and the please-wait window.
// The window argument of the conversions is the main window (every caller passes it);
// nullptr means the registered main window.
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QWidget;
class MainWindowServices;
class frmSaveWait;

namespace basThumbs {

// Size fields and units. The unit is the window's unit list text ("Inches", "Pixels",
// "Points", "Characters", "Millimeters", "Centimeters"; "Twips" is understood too), compared
// without regard to case. Inches are written with the picture "#####.##"; the other units as
// numbers rounded to two decimals (halves to even); an unknown unit gives an empty text.
QString PixelsToUnitX(int32_t pixels, MainWindowServices* window = nullptr);
// The same for heights; lets pending window messages run three times after reading the unit.
QString PixelsToUnitY(int32_t pixels, MainWindowServices* window = nullptr);
// A value in the window's unit to pixels. Typed values keep their decimals: 3.5 inches is
// "336." and rounding happens only at the pixel.
QString UnitToPixelsX(double value, MainWindowServices* window = nullptr);
QString UnitToPixelsY(double value, MainWindowServices* window = nullptr);
// The same conversions for a unit given by name.
QString PixelsToUnit(int32_t pixels, const QString& unit);
QString UnitToPixels(double value, const QString& unit);
// Writes gNewWidth/gNewHeight and the canvas picture's size into the main window's fields
// and quick-size rows, with gUpdatingSizeFields true while it writes; then zoom 1, fit on.
void RefreshSizeFields();

// The program's message box. `kind` "HelpTip" and "MsgBoxOK" honour and remember "Do not show
// this again." under "Settings"/`key`; "MsgBoxNoShowHide" hides the box. Returns 3 when the
// message is suppressed, else gMsgBoxAnswer: 0 OK, 1 Yes, 2 No.
int ShowMsgBoxX(QWidget* window, const QString& kind, const QString& key, const QString& text, bool yesNo);

// JPEG quality from a quality list's text: the five names, a number as typed, else 97.
int QualityFromCombo(QComboBox* combo);
int QualityFromText(const QString& text);

// Asks whether to save a changed picture first. Returns whether the caller may go on: true
// when nothing changed, on No, and after a save that succeeded; false when the question was
// dismissed (Esc, the close box) and when the save after Yes was cancelled or failed.
bool ConfirmSaveChanges();

// Resets the overwrite answers before a save run.
void ResetOverwritePrompts();

// Hides the mat behind the main window's picture, or lays it out 5 units around the picture
// and shows it.
void ShowButtonShadow(bool show);

// The fading please-wait window: show fades it in to alpha 230, hide fades it out and closes
// it. The message replaces the label text in both cases.
void ShowSaveWait(bool show, const QString& message);
// The please-wait window while it exists, else nullptr.
frmSaveWait* SaveWaitWindow();
// Called with every alpha value the fade sets (tests watch the sequence).
void SetSaveWaitAlphaObserver(std::function<void(int)> observer);

}  // namespace basThumbs
