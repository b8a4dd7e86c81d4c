#pragma once
// The Add steps of the e-mail and slide-viewer step windows: the picture at the size shown in
// the window becomes a JPEG named after its source file, in a folder of the run, and is
// recorded for the run only when it was written.
#include <QString>
#include <string>
#include <vector>

#include "batch/ModMail.h"
#include "platform/Picture.h"

namespace picturesteps {

// The JPEG's name for a source path: the file name when its extension is "jpg" in any case
// (Beach.JPG stays), else the base name and ".jpg" (Beach.png gives Beach.jpg).
std::string OutputName(const std::string& sourcePath);
// The quality typed in the window as a whole number clamped to 1..100; 1 when it holds none.
int Quality(const QString& qualityText);
// The slide viewer's list entry: "<option value = 'name'>caption</option>", both escaped.
std::string SlideViewerOption(const std::string& name, const QString& caption);

// Writes `picture` resampled to shownWidth x shownHeight as folder + OutputName(sourcePath).
// On failure warns "Failed to save the picture to the file: '<path>'" and returns empty;
// else returns the path written.
std::string SaveShownPicture(const Picture& picture, int shownWidth, int shownHeight,
                             const QString& qualityText, const std::string& sourcePath,
                             const std::string& folder);

// The e-mail step for gCurrentFile: on success the file becomes an attachment of `message`.
bool AddEmailPicture(const Picture& picture, int shownWidth, int shownHeight, const QString& qualityText,
                     const std::string& folder, MailMessage& message);
// The slide-viewer step for gCurrentFile: on success its option line joins `slides`.
bool AddSlideViewerPicture(const Picture& picture, int shownWidth, int shownHeight,
                           const QString& qualityText, const QString& caption, const std::string& folder,
                           std::vector<std::string>& slides);

}  // namespace picturesteps
