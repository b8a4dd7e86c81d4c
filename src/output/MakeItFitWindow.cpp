/*
 * Lets the user set a file size limit, a maximum and a minimum box and a quality level, then
 * searches for a JPEG that meets them. Edits to the size fields are converted to pixel boxes and
 * stored as settings. CheckVals validates the fields and calls MakeItFit, which builds a request,
 * runs the reducer and passes a fitting size and quality to the main window through HandBack. The
 * outcome travels back in gFitSucceeded, which decides whether the window closes. While a run lets
 * events through, running_ and the disabled window keep the state from changing underneath it.
 */
#include "output/MakeItFitWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "output/MakeItFitHost.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Rounding.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/LocaleNumbers.h"

namespace {

// Empty until a test sets it; the constructor then falls back to codec::EncodeJpeg. Being a
// function-local static, it is made on first use.
makeitfit::Encoder& TrialEncoder() {
    static makeitfit::Encoder encoder;
    return encoder;
}

constexpr const char* kCannotFit =
    "Picture could not be resized to fit the selected parameters. Please try again.";

// A field's text as a number: blanks around it allowed, nothing else.
bool ReadNumber(const QString& text, double& value) {
    const std::optional<double> number = localenumbers::Parse(text);
    value = number.value_or(0);
    return number.has_value();
}

bool IsNumeric(const QString& text) {
    double ignored = 0;
    return ReadNumber(text, ignored);
}

// Text that is not a number counts as 0.
double NumberOf(const QString& text) {
    double v = 0;
    return ReadNumber(text, v) ? v : 0;
}

}  // namespace

// Affects only windows constructed afterwards, since each constructor hands the encoder to its own
// reducer.
void MakeItFitWindow::SetTrialEncoderForTests(makeitfit::Encoder encoder) {
    TrialEncoder() = std::move(encoder);
}

// Creates the fields and connects them but places none of them; BuildFields does the layout and
// FillLists the entries.
MakeItFitWindow::MakeItFitWindow(Border border)
    : SkinnedWindow(nullptr, border),
      reducer_(TrialEncoder() ? TrialEncoder() : makeitfit::Encoder(codec::EncodeJpeg)) {
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // Key releases in the field reach eventFilter this way, in addition to the textChanged
        // signal.
        e->installEventFilter(this);
        return e;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(true);
        // Text typed into the box and confirmed with Enter is not added to its list.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    txtFileSize = line("txtFileSize");
    txtWidth = line("txtWidth");
    txtHeight = line("txtHeight");
    txtWidthMin = line("txtWidthMin");
    txtHeightMin = line("txtHeightMin");
    cboFileSize = combo("cboFileSize");
    cboScale = combo("cboScale");
    cboQuality = combo("cboQuality");
    lblSelectScale = new QLabel("Select Scale", this);
    lblSelectScale->setObjectName("lblSelectScale");
    radQuality = new QRadioButton("Quality is the most important", this);
    radQuality->setObjectName("radQuality");
    radHW = new QRadioButton(" Height and Width are the most important", this);
    radHW->setObjectName("radHW");

    for (QLineEdit* field : {txtWidth, txtHeight, txtWidthMin, txtHeightMin})
        connect(field, &QLineEdit::textChanged, this, [this, field] { SizeFieldChanged(field, false); });
    // activated fires only when the user picks an entry, so filling or selecting from code
    // converts no numbers.
    connect(cboScale, &QComboBox::activated, this, [this] { cboScale_Click(); });
    connect(cboFileSize, &QComboBox::activated, this, [this] { cboFileSize_Click(); });
}

// Adding a field to a group's grid also makes the group its parent. The method sets the window's
// layout, so it is meant to run once; `buttons` may be null.
void MakeItFitWindow::BuildFields(QWidget* buttons) {
    auto group = [this](const QString& title) {
        auto* g = new QGroupBox(title, this);
        g->setLayout(new QGridLayout(g));
        return g;
    };
    auto* sizeGroup = group("Select maximum file size allowed:");
    auto* sizeGrid = static_cast<QGridLayout*>(sizeGroup->layout());
    sizeGrid->addWidget(new QLabel("Maximum File Size", sizeGroup), 0, 0);
    sizeGrid->addWidget(txtFileSize, 0, 1);
    sizeGrid->addWidget(cboFileSize, 0, 2);

    auto* scaleGroup = group("Set image size ");
    auto* scaleGrid = static_cast<QGridLayout*>(scaleGroup->layout());
    scaleGrid->addWidget(lblSelectScale, 0, 0);
    scaleGrid->addWidget(cboScale, 0, 1);

    auto* maxGroup = group("Select the maximum width and height of image allowed");
    auto* maxGrid = static_cast<QGridLayout*>(maxGroup->layout());
    maxGrid->addWidget(new QLabel("Maximum Width", maxGroup), 0, 0);
    maxGrid->addWidget(txtWidth, 0, 1);
    maxGrid->addWidget(new QLabel("Maximum Height", maxGroup), 1, 0);
    maxGrid->addWidget(txtHeight, 1, 1);

    auto* minGroup = group("Select Minimum Width and Height of Image allowed");
    auto* minGrid = static_cast<QGridLayout*>(minGroup->layout());
    minGrid->addWidget(new QLabel("Minimum Width", minGroup), 0, 0);
    minGrid->addWidget(txtWidthMin, 0, 1);
    minGrid->addWidget(new QLabel("Minimum Height", minGroup), 1, 0);
    minGrid->addWidget(txtHeightMin, 1, 1);

    auto* qualityGroup = group("Set minimum quality level");
    auto* qualityGrid = static_cast<QGridLayout*>(qualityGroup->layout());
    qualityGrid->addWidget(new QLabel("Minimum Quality", qualityGroup), 0, 0);
    qualityGrid->addWidget(cboQuality, 0, 1);
    qualityGrid->addWidget(radQuality, 1, 0, 1, 2);
    qualityGrid->addWidget(radHW, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    // A window without a frame keeps room for its own title and close button above the fields.
    const bool ownTitle = windowFlags() & Qt::FramelessWindowHint;
    layout->setContentsMargins(10, ownTitle ? 36 : 10, 10, 10);
    // The window is never smaller than its fields and buttons need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(sizeGroup);
    layout->addWidget(scaleGroup);
    layout->addWidget(maxGroup);
    layout->addWidget(minGroup);
    layout->addWidget(qualityGroup);
    if (buttons) layout->addWidget(buttons);
}

// Without a registered host the window still works, with Inches as its only listed unit and an
// empty quality list.
void MakeItFitWindow::FillLists(const QString& qualityText) {
    MakeItFitHost* host = makeitfithost::Get();
    cboFileSize->clear();
    cboFileSize->addItems({"MB", "KB"});
    cboScale->clear();
    cboScale->addItem("Inches");
    cboQuality->clear();
    if (host) {
        cboQuality->addItems(host->WizardQualityItems());
        // The host's units start with Inches as well; each unit is listed once.
        for (const QString& unit : host->ScaleItems())
            if (cboScale->findText(unit) < 0) cboScale->addItem(unit);
    }
    // Set after the entries are added, because the first item put into an empty combo box becomes
    // its text.
    cboQuality->setEditText(qualityText);
}

// ---- unit conversions ----

double MakeItFitWindow::setsizex(double value) const {
    // In Inches, 5 becomes 480 pixels (5 x 1440 / 15). A unit name that UnitToPixels does not know
    // gives 0.
    return makeitfit::UnitToPixels(value, cboScale->currentText().toStdString());
}
double MakeItFitWindow::setsizey(double value) const {
    // One conversion serves both directions, as pixels are taken to be square.
    return setsizex(value);
}
double MakeItFitWindow::getsizex(double pixels) const {
    // The result has two decimals except in Pixels: 100 pixels are 1.04 Inches.
    return makeitfit::PixelsToUnit(pixels, cboScale->currentText().toStdString());
}
double MakeItFitWindow::getsizey(double pixels) const {
    return getsizex(pixels);
}

QString MakeItFitWindow::NumberText(double value) {
    // Seven significant digits, as a single-precision number prints, without an exponent, with
    // the user's decimal separator.
    QString text = QString::number(value, 'g', 7);
    if (text.contains('e')) {
        // The 'g' format switches to an exponent for very large or very small values: 12345678
        // gives "1.234568e+07". It is printed again as "12345678.000000", and the loop trims that
        // to "12345678". The loop stops once the point is gone, so zeros of the whole part
        // survive.
        text = QString::number(value, 'f', 6);
        while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
    }
    // The separator is swapped last because the trimming above looks for a '.'.
    return text.replace('.', localenumbers::DecimalPoint());
}

QString MakeItFitWindow::FormatFileSize(double value) {
    // Rounding to thousandths happens before the split, so a carry reaches the whole part: 1.9996
    // becomes 2, not 1 and 1000 thousandths.
    const double rounded = rounding::RoundHalfEven(std::fabs(value) * 1000.0) / 1000.0;
    // A negative value that rounds to zero, such as -0.0004, loses its sign.
    const bool negative = value < 0 && rounded > 0;
    const double whole = std::floor(rounded);
    const long long thousandths = rounding::RoundHalfEvenTo<long long>((rounded - whole) * 1000.0);
    QString text = negative ? QStringLiteral("-") : QString();
    // "####" shows no digit for a zero whole part; only values of 1 or more use it.
    text += QString::number(static_cast<long long>(whole), 'f', 0);
    // The separator is written even when no decimals follow, so 2048 reads "2048." where the point
    // is the separator.
    text += localenumbers::DecimalPoint();
    if (thousandths > 0) {
        // Padding to three digits keeps leading zeros: for 1.05 the 50 thousandths become "050"
        // and then "05".
        QString decimals = QString::number(thousandths).rightJustified(3, '0');
        while (decimals.endsWith('0')) decimals.chop(1);
        text += decimals;
    }
    return text;
}

// ---- field handlers ----

void MakeItFitWindow::SizeFieldChanged(QLineEdit* field, bool keyReleased) {
    // Two paths lead here: textChanged, which counts only while BoxesFollowText() is true, and a
    // key release, which always counts.
    if (!keyReleased && !BoxesFollowText()) return;
    double value = 0;
    // Text that is not a number, such as a half-typed entry, leaves the box at its last valid
    // pixels.
    if (ReadNumber(field->text(), value)) {
        if (field == txtWidth) picHiddenW_ = setsizex(value);
        if (field == txtHeight) picHiddenH_ = setsizey(value);
        if (field == txtWidthMin) picMinW_ = setsizex(value);
        if (field == txtHeightMin) picMinH_ = setsizey(value);
    }
    if (keyReleased) {
        // This path stores the maximum height only; the other fields are stored on the text-change
        // path below.
        if (field == txtHeight) WriteSetting("MaxHeight", field->text());
        return;
    }
    // The text is stored as typed, whether or not it was a number.
    if (field == txtWidth) WriteSetting("MaxWidth", field->text());
    if (field == txtHeight) WriteSetting("MaxHeight", field->text());
    if (field == txtWidthMin) WriteSetting("MinWidth", field->text());
    if (field == txtHeightMin) WriteSetting("MinHeight", field->text());
}

bool MakeItFitWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        // The event is only observed: it still goes to the base class, so the field handles the
        // key as usual.
        for (QLineEdit* field : {txtWidth, txtHeight, txtWidthMin, txtHeightMin})
            if (watched == field) SizeFieldChanged(field, true);
    }
    return SkinnedWindow::eventFilter(watched, event);
}

void MakeItFitWindow::cboScale_Click() {
    // The unit and the four fields it rewrites are stored in one write.
    const settings::Transaction unitAndFields;
    WriteSetting("Scale", cboScale->currentText());
    // The boxes keep their pixels; the fields show them in the new unit (and save them).
    const double maxW = picHiddenW_, maxH = picHiddenH_, minW = picMinW_, minH = picMinH_;
    // Each setText that changes a field runs SizeFieldChanged. If the boxes follow the text, the
    // box is then read back from the rounded number: 100 pixels show as 1.04 Inches and return as
    // 99.84 pixels.
    txtHeight->setText(NumberText(getsizey(maxH)));
    txtWidth->setText(NumberText(getsizex(maxW)));
    txtHeightMin->setText(NumberText(getsizey(minH)));
    txtWidthMin->setText(NumberText(getsizex(minW)));
}

void MakeItFitWindow::cboFileSize_Click() {
    const QString unit = cboFileSize->currentText();
    // The chosen unit is stored even when it is picked again and no number changes.
    WriteSetting("SizeScale", unit);
    double value = 0;
    const bool numeric = ReadNumber(txtFileSize->text(), value);
    bool converted = false;
    // ShownSizeUnit is the unit the number is currently expressed in. Comparing with it converts 2
    // MB to 2048 KB once, and choosing KB again leaves the 2048 alone.
    if (unit == "KB" && ShownSizeUnit != "KB") {
        value *= 1024;
        converted = true;
    } else if (unit == "MB" && ShownSizeUnit != "MB") {
        value /= 1024;
        converted = true;
    }
    if (!converted) return;
    if (numeric) txtFileSize->setText(FormatFileSize(value));
    // The unit moves on even if the text was not a number, so a number typed later is taken to be
    // in the new unit.
    ShownSizeUnit = unit;
}

// ---- the run ----

bool MakeItFitWindow::CheckVals() {
    // The checks run in this order and stop at the first failure, so the user sees one message at
    // a time.
    const struct {
        QLineEdit* field;
        const char* message;
    } checks[] = {
        {txtFileSize, "Maximum File Size must be a number and not equal to 0, please try again."},
        {txtWidth, "Maximum Width must be a number and not equal to 0, please try again."},
        {txtHeight, "Maximum Height must be a number and not equal to 0, please try again."},
        {txtWidthMin, "Minimum Width must be a number and not equal to 0, please try again."},
        {txtHeightMin, "Minimum Height must be a number and not equal to 0, please try again."},
    };
    for (const auto& c : checks) {
        const QString text = c.field->text();
        if (!IsNumeric(text) || text == "0" || text.isEmpty()) {
            MsgBox(c.message, vb::vbOKOnly, QString());
            return false;
        }
    }
    // Whole parts in the shown unit are compared: a minimum of 5.9 against a maximum of 5.2
    // passes, as both count as 5.
    if (std::floor(NumberOf(txtHeightMin->text())) > std::floor(NumberOf(txtHeight->text()))) {
        MsgBox("Minimum Height cannot be more than the Maximum Height. Please try again.", vb::vbOKOnly,
               QString());
        return false;
    }
    if (std::floor(NumberOf(txtWidthMin->text())) > std::floor(NumberOf(txtWidth->text()))) {
        MsgBox("Minimum Width cannot be more than the Maximum Width. Please try again.", vb::vbOKOnly,
               QString());
        return false;
    }
    MakeItFit();
    // MakeItFit returns nothing and reports through this global. After a failure the window stays
    // open so that the user can change the fields and try again.
    if (!gFitSucceeded) return false;
    AfterFit();
    // running_ is false again by now, so closeEvent lets the window close.
    close();
    return true;
}

void MakeItFitWindow::MakeItFit() {
    // Clicks that arrive while a run lets events through do not start a second run.
    if (running_) return;
    // Two pictures matter: `start` supplies the size at which the reduction begins, `untouched`
    // the pixels that every trial is resampled from. If the host has no picture, the start picture
    // serves as both.
    MakeItFitHost* host = makeitfithost::Get();
    const Picture& start = StartPicture();
    const Picture fromHost = host ? host->UntouchedPicture() : Picture{};
    const Picture& untouched = fromHost.isNull() ? start : fromHost;

    // The box the picture must fit, straight from the fields.
    picBaseW_ = setsizex(NumberOf(txtWidth->text()));
    // The maximum box is recomputed from the text here, while the minimum box below uses the
    // pixels kept by SizeFieldChanged.
    picBaseH_ = setsizey(NumberOf(txtHeight->text()));
    makeitfit::Request request;
    // With no start picture the untouched one also supplies the size.
    const int startW = start.isNull() ? untouched.width : start.width;
    const int startH = start.isNull() ? untouched.height : start.height;
    if (untouched.isNull() ||
        !makeitfit::FitInBox(startW, startH, picBaseW_, picBaseH_, request.width, request.height)) {
        // Clearing the last result keeps an earlier run's trials from being taken for this one's.
        last_ = {};
        gFitSucceeded = false;
        MsgBox(kCannotFit, vb::vbOKOnly, QString());
        return;
    }
    // The view borrows the pixels, so the picture behind `untouched` must stay alive and unchanged
    // until Run returns.
    request.source = PixelView{untouched.width, untouched.height, untouched.bits.data()};
    request.minWidth = picMinW_;
    request.minHeight = picMinH_;
    request.qualityLevel = GetQualityMakeItFit();
    request.limitKilobytes =
        makeitfit::LimitKilobytes(NumberOf(txtFileSize->text()), cboFileSize->currentText().toStdString());
    // Giving priority to height and width means lowering the quality first; otherwise the size
    // steps come first. Run switches to the other way when the first is used up.
    request.first = radHW->isChecked() ? makeitfit::Priority::QualityFirst : makeitfit::Priority::SizeFirst;

    // Asked for only after the request is complete, so the early return above never leaves the
    // guard held. A refusal shows no message here.
    if (host && !host->BeginFit()) {
        gFitSucceeded = false;
        return;
    }
    // Ends the run's hold on the main window however the run ends.
    struct Holding {
        // The destructor runs when MakeItFit returns, so the result messages and HandBack still
        // happen under the guard. A null host is allowed.
        MakeItFitHost* host;
        ~Holding() {
            if (host) host->EndFit();
        }
    } holding{host};
    // The fields stay as they were checked for the length of the run.
    running_ = true;
    // DoEvents between trials would otherwise deliver clicks and typing to the fields.
    setEnabled(false);
    // Run lowers JpegQuality in place. The member keeps the lowered value, so another run in this
    // window continues from there instead of starting again at the top.
    last_ = reducer_.Run(request, JpegQuality, [] { desktop::DoEvents(); });
    setEnabled(true);
    running_ = false;
    // This is the size of the last trial measured, whether or not it met the limit.
    if (!last_.trials.empty()) TrialSize = last_.trials.back().kilobytes;

    switch (last_.outcome) {
        case makeitfit::Outcome::Fitted:
            // Only a fit reached by shrinking is announced; one reached by lowering the quality
            // alone goes straight to the hand-back.
            if (last_.bySizeStep) {
                MsgBox(QString("reduced size reached: %1 x %2 pixels, %3 KB")
                           .arg(last_.width)
                           .arg(last_.height)
                           .arg(last_.kilobytes),
                       vb::vbOKOnly, QString());
            }
            gFitSucceeded = true;
            HandBack(last_);
            break;
        case makeitfit::Outcome::SizeUsedUp:
            gFitSucceeded = false;
            MsgBox("Cannot resize pic.", vb::vbOKOnly, QString());
            break;
        // An encoding or resampling failure gets its own message, because it says nothing about
        // whether the limits could be met.
        case makeitfit::Outcome::TrialFailed:
            gFitSucceeded = false;
            MsgBox(kTrialFailedMessage, vb::vbExclamation, QString());
            break;
        case makeitfit::Outcome::QualityUsedUp:
        case makeitfit::Outcome::NoPicture:
            gFitSucceeded = false;
            MsgBox(kCannotFit, vb::vbOKOnly, QString());
            break;
    }
}

// The main window gets the exact size and quality of the trial that met the limit: the batch
// wizard's list and the Save dialog's quality box take the quality, so the next preview and
// Save as encode at it, and the untouched picture is resized to the trial's size.
void MakeItFitWindow::HandBack(const makeitfit::Result& result) {
    // Set even without a host, so the quality found applies to the next save in either case.
    gDialogJpegQuality = std::to_string(result.quality);
    MakeItFitHost* host = makeitfithost::Get();
    if (!host) return;
    host->SetWizardQualityText(QString::number(result.quality));
    // The quality is handed over before the resize, so whatever the resize refreshes already finds
    // the new value.
    host->SetSaveDialogQuality(result.quality);
    host->Command2_Click(result.width, result.height);
    host->Reset_Image(false);
    // The statistics come last, when the resized picture and its quality are both in place.
    host->GetTemp(true);
}

void MakeItFitWindow::keyPressEvent(QKeyEvent* event) {
    // The platform's cancel key, Escape on Windows, closes the window through closeEvent and so
    // has no effect during a run.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    SkinnedWindow::keyPressEvent(event);
}

void MakeItFitWindow::showEvent(QShowEvent* event) {
    SkinnedWindow::showEvent(event);
    activateWindow();
    // The focus moves after the window is activated; with no default button it stays where Qt put
    // it.
    if (QWidget* button = DefaultButton()) button->setFocus(Qt::ActiveWindowFocusReason);
}

void MakeItFitWindow::closeEvent(QCloseEvent* event) {
    // The run holds the window's state; it closes once the run is over.
    if (running_) {
        // The request is dropped, not remembered: after a successful run CheckVals closes the
        // window itself, and after a failed one the user has to close it again.
        event->ignore();
        return;
    }
    SkinnedWindow::closeEvent(event);
}

void MakeItFitWindow::resizeEvent(QResizeEvent* event) {
    SkinnedWindow::resizeEvent(event);
    // Keeps the close button at the right edge as the width changes: in a window 400 pixels wide
    // its left side is at 375. The pointer is tested because there may be no such button.
    if (imgClose()) imgClose()->move(width() - 25, 10);
}
