/*
 * Turns the picture shown in a step window into a JPEG file and records it for an e-mail or a
 * slide show. Both Add functions pass gCurrentFile to SaveShownPicture, which names, resamples and
 * writes the file and does the warning itself, and they add their record only when it returns a
 * path. They derive the recorded name with OutputName again, so it matches the file written.
 */
#include "batch/PictureSteps.h"

#include <QString>
#include <algorithm>

#include "batch/SlideShow.h"
#include "imaging/Resample.h"
#include "imaging/cDIBSection.h"
#include "imaging/mIntelJPEGLibrary.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"
#include "shell/clsFileSystem.h"

namespace picturesteps {

std::string OutputName(const std::string& sourcePath) {
    const clsFileSystem files;
    const std::string name = files.GetFileName(sourcePath);
    const std::string jpg = pictureformats::MainExtension(*pictureformats::Of(codec::Format::Jpeg));
    // The case is ignored for the comparison only; Photo.jpeg is not "jpg" and becomes Photo.jpg.
    if (QString::fromStdString(files.GetFileExtension(name)).toLower().toStdString() == jpg) return name;
    return files.GetFileBaseName(name) + "." + jpg;
}

int Quality(const QString& qualityText) {
    bool ok = false;
    const long long value = qualityText.trimmed().toLongLong(&ok);
    if (!ok) return 1;
    // Clamped while still 64 bits wide, so the cast cannot overflow: 250 gives 100 and -5 gives 1,
    // while "7.5" or empty text has already given 1 above.
    return static_cast<int>(std::clamp<long long>(value, 1, 100));
}

std::string SlideViewerOption(const std::string& name, const QString& caption) {
    // The name sits in single quotes, so a quote of its own must be escaped or it would end the
    // value early, as in Tom's.jpg.
    return "<option value = '" + slideshow::EscapeHtml(name) + "'>" +
           slideshow::EscapeHtml(caption.toStdString()) + "</option>";
}

std::string SaveShownPicture(const Picture& picture, int shownWidth, int shownHeight,
                             const QString& qualityText, const std::string& sourcePath,
                             const std::string& folder) {
    const std::string path = paths::WithSlash(folder) + OutputName(sourcePath);
    Picture shown;
    shown.width = shownWidth;
    shown.height = shownHeight;
    shown.bitsPerPixel = 32;
    cDIBSection dib;
    // Bicubic fills only the bits, so size and depth are set above; an empty picture skips it and
    // ends in the warning.
    const bool resampled = !picture.bits.empty() &&
                           resample::Bicubic(PixelView{picture.width, picture.height, picture.bits.data()},
                                             shownWidth, shownHeight, shown.bits);
    if (resampled) dib.CreateFromPicture(shown);
    if (!resampled || dib.Width() <= 0 || dib.DIBSectionBitsPtr() == nullptr ||
        !mIntelJPEGLibrary::SaveJpegFile(dib, path, Quality(qualityText))) {
        MsgBox(QString("Failed to save the picture to the file: '%1'").arg(QString::fromStdString(path)),
               vb::vbOKOnly | vb::vbExclamation);
        return {};
    }
    return path;
}

bool AddEmailPicture(const Picture& picture, int shownWidth, int shownHeight, const QString& qualityText,
                     const std::string& folder, MailMessage& message) {
    const std::string path =
        SaveShownPicture(picture, shownWidth, shownHeight, qualityText, gCurrentFile, folder);
    if (path.empty()) return false;
    ModMail::AddAttachment(message, OutputName(gCurrentFile), path);
    return true;
}

bool AddSlideViewerPicture(const Picture& picture, int shownWidth, int shownHeight,
                           const QString& qualityText, const QString& caption, const std::string& folder,
                           std::vector<std::string>& slides) {
    const std::string path =
        SaveShownPicture(picture, shownWidth, shownHeight, qualityText, gCurrentFile, folder);
    if (path.empty()) return false;
    slides.push_back(SlideViewerOption(OutputName(gCurrentFile), caption));
    return true;
}

}  // namespace picturesteps
