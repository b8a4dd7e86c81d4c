#pragma once
// What the JPEG, GIF, PNG and TIFF savers share: each writes the picture on screen through the
// GDI+ writer in its own format, and differs only in the settings below.
#include <string>

#include "output/SaverObject.h"
#include "platform/PictureFormats.h"

class GdipSaver : public SaverObject {
public:
    struct Settings {
        codec::Format format = codec::Format::Jpeg;  // its row of the format table, which names its
                                                     // extension and its trial file ("tmp.jpg") and
                                                     // says whether the chosen quality counts
        bool keepExisting = false;                   // an existing target ends the save without writing
        bool selectStatsOnSave = false;
        bool previewDrawsWork = true;     // the preview draws the work picture first
        bool previewGivesSource = false;  // ... and shows it in the source control
    };

protected:
    explicit GdipSaver(Settings settings);

    std::string SaveFile(SaverArgs& args) override;
    std::optional<TrialEncode> PrepareTrial(SaverArgs& args) override;
    std::string SaveFiletoSpecLoc(bool& SelectTabs, std::string& Folder) override;

private:
    Settings s_;
    std::string ext_;        // ".jpg": the extension the format table gives the format first
    std::string trialFile_;  // "tmp.jpg", in the work folder
    bool hasQuality_;        // the quality comes from the Save dialog / quality list, else 90
};

// The folder copy that the JPEG, GIF, PNG and TIFF savers share: the picture at target size as
// a JPEG file named after the current file, with the batch wizard's quality.
std::string SaveJpegCopyToFolder(bool SelectTabs, const std::string& Folder);
