/*
 * Converts sizes between pixels and the unit chosen in the main window, and gathers the message
 * box, quality, save prompt and fade helpers that windows share. Conversions go through twips at
 * 15 per pixel, and RefreshSizeFields uses them to write the size fields. The dialogs and prompts
 * pass results through globals such as gMsgBoxAnswer. Several functions run window events midway,
 * so they read what they need beforehand or check pointers again afterwards.
 */
#include "shell/basThumbs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <cmath>
#include <limits>
#include <optional>

#include "imaging/cDib.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/LocaleNumbers.h"
#include "shell/MainWindowServices.h"
#include "shell/frmMsgboxX.h"
#include "shell/frmSaveWait.h"
#include "shell/modTransparentForm.h"

namespace basThumbs {
namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kTwipsPerInch = 1440.0;

using desktop::DoEvents;

// Twips in one of a unit, as an exact fraction, for the units that are written as plain
// numbers; nullopt for the others. A conversion divides once, so a value that lies exactly on a
// half hundredth (60 pixels are 15.875 mm) rounds as that exact value does.
struct Ratio {
    double twips;
    double units;
};
// Expects the unit in lower case. An inch is 1440 twips and 25.4 mm, so a millimeter is 1440 /
// 25.4 = 7200 / 127 twips, and keeping both whole numbers avoids an inexact factor. Pixels and
// inches are not listed because the callers handle them first.
std::optional<Ratio> TwipsPerUnit(const QString& lowerUnit) {
    if (lowerUnit == "twips") return Ratio{1, 1};
    if (lowerUnit == "points") return Ratio{20, 1};
    if (lowerUnit == "characters") return Ratio{120, 1};
    if (lowerUnit == "millimeters") return Ratio{7200, 127};
    if (lowerUnit == "centimeters") return Ratio{72000, 127};
    return std::nullopt;
}

using rounding::RoundToInt32;

// A number of hundredths with the picture "#####.##": no leading zeros, at most two decimals
// without trailing zeros, and the decimal separator always written (600 gives "6.", 50 gives
// ".5", 0 gives ".").
QString FormatInches(double signedCents) {
    // Works on the absolute value, so whole and fraction are never negative, and the sign is put
    // in front. 1250 gives "12.5" and 1205 gives "12.05": a fraction ending in 0 drops that digit,
    // any other is padded to two digits.
    const double cents = std::fabs(signedCents);
    const long long whole = static_cast<long long>(cents / 100.0);
    const int fraction = int(cents - double(whole) * 100.0);
    QString text;
    if (cents != 0.0 && signedCents < 0) text += QLocale().negativeSign();
    if (whole != 0) text += QString::number(whole);
    text += localenumbers::DecimalPoint();
    if (fraction != 0) {
        text += fraction % 10 == 0 ? QString::number(fraction / 10)
                                   : QString("%1").arg(fraction, 2, 10, QChar('0'));
    }
    return text;
}

// Without a window the registered main window is asked. If there is none either, the unit is empty
// and the conversions return an empty text.
QString UnitOf(MainWindowServices* window) {
    if (!window) window = mainwindow_services::Get();
    return window ? window->scaleText() : QString();
}

}  // namespace

QString PixelsToUnit(int32_t pixels, const QString& unit) {
    const QString u = unit.toLower();
    if (u == "pixels") return QString::number(pixels);
    const double twips = double(pixels) * kTwipsPerPixel;
    // 100 pixels are 1500 twips, or 104.17 hundredths of an inch, which rounds to 104 and reads
    // "1.04".
    if (u == "inches") return FormatInches(rounding::RoundHalfEven(twips * 100.0 / kTwipsPerInch));
    const std::optional<Ratio> ratio = TwipsPerUnit(u);
    if (!ratio) return QString();
    // Rounds in hundredths before dividing back. For 60 pixels in millimeters this is 900 * 127 *
    // 100 / 7200 = 1587.5, which goes to the even 1588 and so to 15.88.
    return localenumbers::Format(rounding::RoundHalfEven(twips * ratio->units * 100.0 / ratio->twips) / 100.0,
                                 2);
}

QString UnitToPixels(double value, const QString& unit) {
    const QString u = unit.toLower();
    // Pixels are whole: a typed fraction is rounded here, at the pixel.
    if (u == "pixels") return QString::number(RoundToInt32(value));
    if (u == "inches")
        return FormatInches(rounding::RoundHalfEven(value * kTwipsPerInch * 100.0 / kTwipsPerPixel));
    const std::optional<Ratio> ratio = TwipsPerUnit(u);
    if (!ratio) return QString();
    // The inverse of PixelsToUnit with a single division: 1 centimeter is 7200000 / 1905 = 3779.53
    // hundredths of a pixel, rounded to 3780, or 37.8 pixels.
    return localenumbers::Format(
        rounding::RoundHalfEven(value * ratio->twips * 100.0 / (ratio->units * kTwipsPerPixel)) / 100.0, 2);
}

QString PixelsToUnitX(int32_t pixels, MainWindowServices* window) {
    return PixelsToUnit(pixels, UnitOf(window));
}

QString PixelsToUnitY(int32_t pixels, MainWindowServices* window) {
    // The unit is read before events run, so a change of unit by a handler does not affect this
    // conversion.
    const QString unit = UnitOf(window);
    DoEvents(3);
    return PixelsToUnit(pixels, unit);
}

QString UnitToPixelsX(double value, MainWindowServices* window) {
    return UnitToPixels(value, UnitOf(window));
}

QString UnitToPixelsY(double value, MainWindowServices* window) {
    return UnitToPixels(value, UnitOf(window));
}

void RefreshSizeFields() {
    MainWindowServices* w = mainwindow_services::Get();
    if (!w) return;
    // Stays true while the fields are written and events run in between, so change handlers can
    // tell these writes from typing. It has to be cleared on the way out.
    gUpdatingSizeFields = true;
    w->setHeightText(PixelsToUnitY(RoundToInt32(gNewHeight), w));
    DoEvents(2);
    w->setWidthText(PixelsToUnitX(RoundToInt32(gNewWidth), w));
    DoEvents(2);
    for (const char* row : {"Original Size", "Custom"}) {
        // Read again for each row, since the events run before may have changed the unit.
        const QString unit = w->scaleText();
        const QString width = PixelsToUnitX(RoundToInt32(gNewWidth), w);
        const QString height = PixelsToUnitY(RoundToInt32(gNewHeight), w);
        w->setQuickSizeRow(row, width, height, unit);
        DoEvents();
    }
    // The fields above show the wanted size from gNewWidth and gNewHeight. These show the size of
    // the picture on the canvas, or 0 when there is none.
    const cDib* dib = w->canvasDib();
    w->setNewHeightText(PixelsToUnitY(dib ? dib->Height() : 0, w));
    DoEvents(2);
    w->setNewWidthText(PixelsToUnitX(dib ? dib->Width() : 0, w));
    DoEvents(2);
    gUpdatingSizeFields = false;
    w->setCanvasZoom(1);
    w->setCanvasFitMode(true);
    DoEvents();
}

int ShowMsgBoxX(QWidget* window, const QString& kind, const QString& key, const QString& text, bool yesNo) {
    (void)window;
    // Only these two kinds look up an earlier "do not show again". A stored "1" skips the box and
    // answers 3, also left in gMsgBoxAnswer for callers that read the global.
    const bool remembered = kind == "HelpTip" || kind == "MsgBoxOK";
    if (remembered && settings::GetSetting(settings::kAppName, "Settings", key.toStdString(), "0") == "1") {
        gMsgBoxAnswer = 3;
        return 3;
    }
    MainWindowServices* main = mainwindow_services::Get();
    frmMsgboxX box(main ? main->window() : nullptr);
    if (kind == "MsgBoxNoShowHide") box.chkNoShow->setVisible(false);
    // Cleared before the box opens, so a tick from an earlier box cannot be stored under this key.
    gMsgBoxNoShow = false;
    box.rtfText->setPlainText(text);
    box.Yes->setVisible(yesNo);
    box.No->setVisible(yesNo);
    box.OK->setVisible(!yesNo);
    QuestionService::instance().execDialog(box);

    // The answer is taken from the global and not from the return value of execDialog.
    const int result = gMsgBoxAnswer;
    // MsgBoxOK stores the tick either way, while HelpTip writes only when it is set. Other kinds
    // store nothing.
    if (kind == "MsgBoxOK") {
        settings::SaveSetting(settings::kAppName, "Settings", key.toStdString(), gMsgBoxNoShow ? "1" : "0");
    } else if (kind == "HelpTip" && gMsgBoxNoShow) {
        settings::SaveSetting(settings::kAppName, "Settings", key.toStdString(), "1");
    }
    return result;
}

int QualityFromText(const QString& text) {
    // The names must match exactly, including case; any other text is tried as a number.
    if (text == "Highest Quality") return 95;
    if (text == "Higher Quality") return 85;
    if (text == "Medium Quality") return 75;
    if (text == "Lower Quality") return 65;
    if (text == "Lowest Quality") return 50;
    const std::optional<double> number = localenumbers::Parse(text);
    // The limit keeps the rounded number within an int. The result is not held to 1..100, so a
    // typed 250 comes back as 250.
    if (number && std::fabs(*number) < 2147483647.0) return rounding::RoundHalfEvenTo<int>(*number);
    return 97;
}

int QualityFromCombo(QComboBox* combo) {
    // The text is copied before events run, so the result belongs to the choice at the time of the
    // call.
    const QString text = combo ? combo->currentText() : QString();
    DoEvents(3);
    return QualityFromText(text);
}

bool ConfirmSaveChanges() {
    // True tells the caller to go on, false to stop. An unchanged picture needs no question.
    if (!gPictureChanged) return true;
    const QString text = QStringLiteral(
        "The picture appears to have changed.\r\n"
        "Would you like to save it first? Select 'Yes' to save changes,\r\n"
        "or'No' to continue without saving changes.");
    // Esc and the close box change nothing: the picture stays unsaved and on screen, and the
    // close, open or paste that asked does not go on.
    const int answer = QuestionService::instance().msgBox(
        text, vb::vbYesNo, QCoreApplication::applicationName(), nullptr, vb::vbCancel);
    if (answer == vb::vbCancel) return false;
    if (answer != vb::vbYes) return true;
    MainWindowServices* main = mainwindow_services::Get();
    // The caller may go on only when the picture really reached a file.
    return main && main->exportPicture(QString());
}

void ResetOverwritePrompts() {
    gOverwriteNo = true;
    gMultiEditMode = false;
    gOverwriteYesToAll = false;
    gOverwriteNoToAll = false;
    gOverwriteYes = false;
}

void ShowButtonShadow(bool show) {
    MainWindowServices* main = mainwindow_services::Get();
    QLabel* mat = main ? main->backMatImage() : nullptr;
    if (!mat) return;
    // Hidden first, so every early return below leaves no shadow behind.
    mat->hide();
    if (!show) return;
    QWidget* picture = main->pictureImage();
    if (!picture) return;
    mat->setScaledContents(true);
    // Extends 5 pixels beyond the picture on each side: a picture of 200 x 150 at (100, 80) gets a
    // mat of 210 x 160 at (95, 75).
    mat->setGeometry(picture->x() - 5, picture->y() - 5, picture->width() + 10, picture->height() + 10);
    // stackUnder works only between widgets with the same parent.
    if (mat->parentWidget() == picture->parentWidget()) mat->stackUnder(picture);
    mat->show();
}

namespace {
// Becomes null by itself when the window is deleted, which the fade loops rely on after running
// events.
QPointer<frmSaveWait> gSaveWait;
std::function<void(int)> gAlphaObserver;

void SetSaveWaitAlpha(int alpha) {
    modTransparentForm::SetWindowAlpha(gSaveWait, alpha);
    if (gAlphaObserver) gAlphaObserver(alpha);
}
}  // namespace

void ShowSaveWait(bool show, const QString& message) {
    if (!gSaveWait) gSaveWait = new frmSaveWait;
    gSaveWait->lblMsg->setText(message);
    if (show) {
        // The opacity is set before the window is shown, so it appears almost transparent and does
        // not flash at full strength.
        SetSaveWaitAlpha(10);
        DoEvents();
        if (gSaveWait) gSaveWait->show();
        // Twelve steps from 10 to 230. Each step checks the pointer, because an event may have
        // closed the window in the meantime.
        for (int alpha = 10; alpha <= 230 && gSaveWait; alpha += 20) {
            SetSaveWaitAlpha(alpha);
            DoEvents(3);
        }
        return;
    }
    for (int alpha = 240; alpha >= 20 && gSaveWait; alpha -= 20) {
        SetSaveWaitAlpha(alpha);
        DoEvents(3);
    }
    // A show or hide run from a window event during the fade may have closed it already.
    if (frmSaveWait* window = gSaveWait.data()) {
        // The shared pointer is cleared before the window goes, so a call made while it is hiding
        // finds none and creates its own.
        gSaveWait = nullptr;
        window->hide();
        delete window;
    }
}

// Null whenever no wait window is open, so callers must check it.
frmSaveWait* SaveWaitWindow() {
    return gSaveWait.data();
}

// Replaces the earlier observer; an empty function ends the reports.
void SetSaveWaitAlphaObserver(std::function<void(int)> observer) {
    gAlphaObserver = std::move(observer);
}

}  // namespace basThumbs
