#include "output/MakeItFitCore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

#include "imaging/Resample.h"
#include "platform/PictureCodec.h"
#include "platform/Rounding.h"
#include "shell/LocaleNumbers.h"

namespace makeitfit {

namespace {

constexpr double kTwipsPerPixel = 15.0;

// Twips in one of the unit as an exact fraction (twips / units); a conversion divides once, so
// a value exactly on a half hundredth rounds as that exact value does. Twips 0 for a unit the
// dialogs do not know.
struct Ratio {
    double twips = 0;
    double units = 1;
};

Ratio TwipsPerUnit(const std::string& unit, bool ignoreCase) {
    static const std::pair<const char*, Ratio> kUnits[] = {
        {"Inches", {1440, 1}},         {"Twips", {1, 1}},        {"Pixels", {kTwipsPerPixel, 1}},
        {"Points", {20, 1}},           {"Characters", {120, 1}}, {"Millimeters", {7200, 127}},
        {"Centimeters", {72000, 127}},
    };
    for (const auto& [name, ratio] : kUnits) {
        const std::string n = name;
        const bool same = ignoreCase
                              ? n.size() == unit.size() &&
                                    std::equal(n.begin(), n.end(), unit.begin(),
                                               [](char a, char b) {
                                                   return std::tolower(static_cast<unsigned char>(a)) ==
                                                          std::tolower(static_cast<unsigned char>(b));
                                               })
                              : n == unit;
        if (same) return ratio;
    }
    return {};
}

bool IsPixels(const Ratio& ratio) {
    return ratio.twips == kTwipsPerPixel && ratio.units == 1;
}

int WholePixels(double v) {
    return std::max(1, rounding::RoundHalfEvenTo<int>(v));
}

}  // namespace

long long KilobytesOf(std::size_t bytes) {
    return rounding::RoundHalfEvenTo<long long>(static_cast<double>(bytes) / 1024.0) + 1;
}

double QualityLevel(const std::string& text) {
    if (text == "Highest Quality") return 95;
    if (text == "Higher Quality") return 85;
    if (text == "Medium Quality") return 75;
    if (text == "Lower Quality") return 65;
    if (text == "Lowest Quality") return 50;
    if (text == "Low Quality") return 60;
    return 0;
}

double QualityLevel2(const std::string& text) {
    if (text == "Highest Quality") return 95;
    if (text == "Higher Quality") return 85;
    if (text == "Medium Quality") return 75;
    if (text == "Lower Quality") return 65;
    if (text == "Low Quality") return 70;
    if (text == "Lowest Quality") return 50;
    const std::optional<double> value = localenumbers::Parse(QString::fromStdString(text));
    return value.value_or(0);
}

long long LimitKilobytes(double value, const std::string& unit) {
    const double kb = unit == "KB" ? value : value * 1000.0;
    if (!std::isfinite(kb)) return kb > 0 ? (1LL << 53) : -1;
    return rounding::RoundHalfEvenTo<long long>(std::clamp(kb, -9.0e15, 9.0e15));
}

double UnitToPixels(double value, const std::string& unit) {
    const Ratio r = TwipsPerUnit(unit, false);
    if (r.twips == 0) return 0;
    if (IsPixels(r)) return value;
    return rounding::RoundHalfEven(value * r.twips * 100.0 / (r.units * kTwipsPerPixel)) / 100.0;
}

double PixelsToUnit(double pixels, const std::string& unit) {
    const Ratio r = TwipsPerUnit(unit, true);
    if (r.twips == 0) return 0;
    if (IsPixels(r)) return pixels;
    return rounding::RoundHalfEven(pixels * kTwipsPerPixel * r.units * 100.0 / r.twips) / 100.0;
}

bool FitInBox(int width, int height, double boxWidth, double boxHeight, int& outWidth, int& outHeight) {
    if (width <= 0 || height <= 0 || !(boxWidth >= 1) || !(boxHeight >= 1)) return false;
    // A box of 316.8 pixels holds 316 whole ones; the tolerance keeps 384.0000001 at 384.
    const double bw = std::floor(std::min(boxWidth, 1.0e6) + 1e-6);
    const double bh = std::floor(std::min(boxHeight, 1.0e6) + 1e-6);
    if (width <= bw && height <= bh) {
        outWidth = width;
        outHeight = height;
        return true;
    }
    const double rw = bw / width;
    const double rh = bh / height;
    if (rw < rh) {
        outWidth = static_cast<int>(bw);
        outHeight = std::clamp(rounding::RoundHalfEvenTo<int>(rw * height), 1, static_cast<int>(bh));
    } else {
        outHeight = static_cast<int>(bh);
        outWidth = std::clamp(rounding::RoundHalfEvenTo<int>(rh * width), 1, static_cast<int>(bw));
    }
    return true;
}

Reducer::Reducer() : Reducer(codec::EncodeJpeg) {}

Reducer::Reducer(Encoder encoder) : encoder_(std::move(encoder)) {}

bool Reducer::Encode(const cDib& picture, int quality, long long& kilobytes) {
    if (encoder_(picture.View(), quality, jpeg_) != GpStatus::Ok || jpeg_.empty()) return false;
    kilobytes = KilobytesOf(jpeg_.size());
    return true;
}

// The picture of a trial at width x height. At the start size it is the untouched picture
// resampled (what the main window makes). At a smaller size the quick look resamples the
// fitted picture, which is small and fast; `exact` asks for the untouched picture resampled
// to that size instead, which is what a result must be measured on.
const cDib* Reducer::PictureAt(const Request& r, int width, int height, bool exact) {
    auto make = [](cDib& into, const PixelView& from, int w, int h) -> const cDib* {
        if (into.hDIB() && into.Width() == w && into.Height() == h) return &into;
        PixelBytes bits;
        if (!resample::Bicubic(from, w, h, bits) || !into.Adopt(w, h, std::move(bits))) {
            into.Destroy();
            return nullptr;
        }
        return &into;
    };
    if (width == r.width && height == r.height) return make(fitted_, r.source, width, height);
    if (exact_.hDIB() && exact_.Width() == width && exact_.Height() == height) return &exact_;
    if (exact) return make(exact_, r.source, width, height);
    const cDib* start = make(fitted_, r.source, r.width, r.height);
    if (!start) return nullptr;
    return make(quick_, start->View(), width, height);
}

Reducer::Measure Reducer::TrialAt(const Request& r, int width, int height, int quality, Result& result) {
    const cDib* picture = PictureAt(r, width, height, false);
    const bool isExact = picture == &fitted_ || picture == &exact_;
    long long kb = 0;
    if (!picture || !Encode(*picture, quality, kb)) return Measure::Failed;
    result.trials.push_back({width, height, quality, kb, isExact});
    if (kb > r.limitKilobytes) return Measure::TooLarge;
    if (!isExact) {
        // The quick look fits; only the picture the main window will make decides.
        picture = PictureAt(r, width, height, true);
        if (!picture || !Encode(*picture, quality, kb)) return Measure::Failed;
        result.trials.push_back({width, height, quality, kb, true});
        if (kb > r.limitKilobytes) return Measure::TooLarge;
    }
    resultPicture_ = picture;
    result.width = width;
    result.height = height;
    result.quality = quality;
    result.kilobytes = kb;
    return Measure::Fits;
}

Result Reducer::Run(const Request& r, int& jpegQuality, const std::function<void()>& betweenSteps) {
    Result result;
    resultPicture_ = nullptr;
    if (!r.source.bits || r.source.width <= 0 || r.source.height <= 0 || r.width <= 0 || r.height <= 0)
        return result;
    // A new run may bring another picture: nothing resampled before is reused.
    fitted_.Destroy();
    quick_.Destroy();
    exact_.Destroy();

    // The size steps scale both sides by one factor, so the picture keeps its shape: a tenth
    // comes off each time, less where a side would fall below the minimum box (or one pixel).
    // A trial takes the nearest whole pixels, halves to even.
    double scale = 1.0;
    const double minScale =
        std::max(std::max(1.0, r.minWidth) / r.width, std::max(1.0, r.minHeight) / r.height);
    Priority priority = r.first;
    bool tried = false;
    for (;;) {
        if (betweenSteps) betweenSteps();
        if (priority == Priority::QualityFirst) {
            // The level is tested before the step down, so the lowest quality written is one
            // below the level; the encoder takes nothing below 1.
            if (r.qualityLevel <= jpegQuality && jpegQuality > 1) {
                jpegQuality = std::min(jpegQuality, 101) - 1;
                const Measure m = TrialAt(r, WholePixels(r.width * scale), WholePixels(r.height * scale),
                                          jpegQuality, result);
                if (m == Measure::Failed) {
                    result.outcome = Outcome::TrialFailed;
                    return result;
                }
                if (m == Measure::Fits) {
                    result.outcome = Outcome::Fitted;
                    return result;
                }
                tried = false;
            } else if (tried) {
                result.outcome = Outcome::QualityUsedUp;
                return result;
            } else {
                priority = Priority::SizeFirst;
                tried = true;
            }
        } else {
            if (scale > minScale) {
                scale = std::max(scale * 0.9, minScale);
                const Measure m = TrialAt(r, WholePixels(r.width * scale), WholePixels(r.height * scale),
                                          std::clamp(jpegQuality, 1, 100), result);
                if (m == Measure::Failed) {
                    result.outcome = Outcome::TrialFailed;
                    return result;
                }
                if (m == Measure::Fits) {
                    result.outcome = Outcome::Fitted;
                    result.bySizeStep = true;
                    return result;
                }
                tried = false;
            } else if (tried) {
                result.outcome = Outcome::SizeUsedUp;
                return result;
            } else {
                priority = Priority::QualityFirst;
                tried = true;
            }
        }
    }
}

}  // namespace makeitfit
