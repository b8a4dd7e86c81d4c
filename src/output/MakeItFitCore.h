#pragma once
// The reduction behind Make It Fit, without windows: the picture is fitted into the maximum
// box, then, while its JPEG is larger than the limit, the JPEG quality goes down one step at a
// time or the picture loses a tenth of its width on both sides, switching to the other way
// when the first is used up.
//
// Every trial is encoded in memory with the JPEG saver's own encoder (codec::EncodeJpeg uses
// the settings of codec::SaveJpeg), from the picture exactly as the main window will make it:
// the untouched picture resampled bicubically to the trial's size (mGDIpEx::ResampleDib). So
// the size measured is the size of the file the user then saves at that size and quality.
//
// No window code, but not Qt-free: a typed quality level is read as every field reads a number
// (shell/LocaleNumbers.h, on QtCore), so the core is part of the output library.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/cDib.h"
#include "platform/Picture.h"

namespace makeitfit {

// The size of `bytes` in kilobytes as the main window's FileLength reports a file's size:
// bytes / 1024 rounded half to even, plus 1.
long long KilobytesOf(std::size_t bytes);

// Minimum quality level of the Make It Fit window: "Highest Quality" 95, "Higher Quality" 85,
// "Medium Quality" 75, "Lower Quality" 65, "Lowest Quality" 50, "Low Quality" 60, else 0.
double QualityLevel(const std::string& text);
// The second window's level: "Low Quality" is 70 there, and a number counts as typed; any other
// text has no level and lets the ladder run down to quality 1 (0).
double QualityLevel2(const std::string& text);

// The size limit in kilobytes: `unit` exactly "KB" takes the value as it is, any other unit
// counts it in megabytes of 1000 kilobytes; rounded half to even.
long long LimitKilobytes(double value, const std::string& unit);

// A size in the unit named as the dialogs list it ("Inches", "Twips", "Pixels", "Points",
// "Characters", "Millimeters", "Centimeters") to pixels, at 96 pixels to the inch, widths and
// heights alike. The name is compared exactly; any other name gives 0. Every unit but
// "Pixels" is rounded to two decimals (halves to even).
double UnitToPixels(double value, const std::string& unit);
// Pixels to the unit; the name is compared without regard to case.
double PixelsToUnit(double pixels, const std::string& unit);

// Fits width x height inside a box of boxWidth x boxHeight pixels (fractions of a pixel do not
// count), keeping the aspect ratio; a picture that already fits keeps its size, nothing is
// enlarged. False when the box holds no whole pixel or the picture is empty.
bool FitInBox(int width, int height, double boxWidth, double boxHeight, int& outWidth, int& outHeight);

// Which way is tried first: the quality ladder ("Height and Width are the most important") or
// the size steps ("Quality is the most important").
enum class Priority { QualityFirst, SizeFirst };

enum class Outcome {
    Fitted,         // a trial met the limit
    QualityUsedUp,  // "Picture could not be resized to fit the selected parameters. ..."
    SizeUsedUp,     // "Cannot resize pic."
    TrialFailed,    // a trial could not be encoded; nothing was measured
    NoPicture,      // nothing to fit
};

struct Trial {
    int width = 0;
    int height = 0;
    int quality = 0;
    long long kilobytes = 0;
    // True when encoded from the untouched picture resampled to this size (what the main window
    // makes); false for the quick look from the fitted picture that a size step takes first.
    bool exact = false;
};

struct Request {
    // The untouched picture the main window resizes from.
    PixelView source;
    // The size the reduction starts at (already fitted into the maximum box).
    int width = 0;
    int height = 0;
    // The minimum box in pixels: the size steps never take a side below it.
    double minWidth = 0;
    double minHeight = 0;
    // The minimum quality level; the ladder writes one step below it at most, never below 1.
    double qualityLevel = 0;
    long long limitKilobytes = 0;
    Priority first = Priority::QualityFirst;
};

struct Result {
    Outcome outcome = Outcome::NoPicture;
    // The trial that met the limit: its exact size, quality and measured size.
    int width = 0;
    int height = 0;
    int quality = 0;
    long long kilobytes = 0;
    // True when the limit was met by a size step (the window then says "reduced size reached: ").
    bool bySizeStep = false;
    std::vector<Trial> trials;
};

// The JPEG encoder the trials use: codec::EncodeJpeg, or a stand-in in tests.
using Encoder = std::function<GpStatus(const PixelView&, int, std::vector<uint8_t>&)>;

class Reducer {
public:
    Reducer();
    explicit Reducer(Encoder encoder);

    // One run. `jpegQuality` is the window's quality of the next trial: the ladder lowers it
    // first and then encodes, so a run starting at 99 writes its first ladder trial at 98, and a
    // second run continues where the first stopped. `betweenSteps` runs between trials (the
    // windows process their pending events there).
    Result Run(const Request& request, int& jpegQuality, const std::function<void()>& betweenSteps = {});
    // The picture of the trial that met the limit in the last run (the untouched picture
    // resampled to the result's size); nullptr when the last run did not meet it.
    const cDib* ResultPicture() const { return resultPicture_; }

private:
    enum class Measure { Fits, TooLarge, Failed };
    Measure TrialAt(const Request& r, int width, int height, int quality, Result& result);
    bool Encode(const cDib& picture, int quality, long long& kilobytes);
    const cDib* PictureAt(const Request& r, int width, int height, bool exact);

    Encoder encoder_;
    // One output buffer for every trial, so its memory is taken once.
    std::vector<uint8_t> jpeg_;
    // The start size resampled from the untouched picture, the quick look at the current size
    // from it, and the untouched picture resampled to the current size.
    cDib fitted_;
    cDib quick_;
    cDib exact_;
    const cDib* resultPicture_ = nullptr;
};

}  // namespace makeitfit
