// The main window's four step-window runs, as thin entries into the batch subsystem, and what
// those runs read of this window and the wizard.
#include <QToolButton>
#include <QVariant>

#include "batch/AltRuns.h"
#include "browsers/frmMainFolders.h"
#include "controls/ucCanvas.h"
#include "mainwindow/Corvel.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "shell/WizardQuality.h"
#include "shell/basThumbs.h"

namespace {

class frmVeskAltRunHost : public altruns::AltRunHost {
public:
    bool PictureOnShow() override {
        // The picture on screen lives in the canvas; the preview control holds it while a drag
        // resizes it.
        frmVesk* w = frmVesk::Instance();
        return w && (w->Image2->HasPicture() || w->Canvas->DIB.Width() > 0);
    }
    void RefreshSizeFields() override { basThumbs::RefreshSizeFields(); }
    std::string StripFolder() override {
        frmVesk* w = frmVesk::Instance();
        if (!w) return {};
        // An empty folder stays empty, so the picture path is the bare file name.
        std::string folder = w->filHidden->Path().toStdString();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder;
    }
    std::vector<std::string> StripNames() override {
        std::vector<std::string> names;
        if (frmVesk* w = frmVesk::Instance())
            for (QToolButton* thumb : w->optThumb) {
                const QString name = thumb->property("Tag").toString();
                if (!name.isEmpty()) names.push_back(name.toStdString());
            }
        return names;
    }
    bool ChooseOutputFolder() override {
        frmVesk* w = frmVesk::Instance();
        return w && w->ChooseOutputFolder(false);
    }
    QSize FitPicture(const Picture& picture, QSize box) override {
        frmVesk* w = frmVesk::Instance();
        if (!w) return {picture.width, picture.height};
        // The main window's own fitting, on a stand-in of the step window's picture.
        PictureBox image;
        image.SetStretch(true);
        image.SetPicture(picture);
        image.resize(picture.width, picture.height);
        if (box.isEmpty()) {
            w->Reset_Image(&image, w->picBaseSize, false);
        } else {
            PictureBox frame;
            frame.resize(box);
            w->Reset_Image(&image, &frame, false);
        }
        return image.size();
    }
    void StretchMainPicture() override {
        if (frmVesk* w = frmVesk::Instance()) w->Image2->SetStretch(true);
    }
    int WizardQuality() override { return basThumbs::QualityFromText(wizardquality::Text()); }
    QSize WizardTargetSize() override {
        // The size page's target in pixels: the new size the main window's fields hold.
        const int width = rounding::RoundHalfEvenTo<int>(gNewWidth);
        const int height = rounding::RoundHalfEvenTo<int>(gNewHeight);
        if (width >= 1 && height >= 1) return {width, height};
        frmVesk* w = frmVesk::Instance();
        return w ? w->picBaseSize->size() : QSize(640, 480);
    }
    std::vector<slideshow::Slide> HandOverList() override {
        std::vector<slideshow::Slide> rows;
        BrowserRows& list = frmMainFolders::instance().Rows();
        for (int i = 0; i < list.Count(); ++i)
            rows.push_back({list.Text(i).toStdString(), list.Tag(i).toStdString()});
        return rows;
    }
    batch::BatchSettings SaveSettings() override {
        batch::BatchSettings s;
        const QSize size = WizardTargetSize();
        s.width = size.width();
        s.height = size.height();
        s.type = batch::OutputType::Keep;
        s.quality = std::clamp(WizardQuality(), 1, 100);
        return s;
    }
};

}  // namespace

altruns::AltRunHost& frmVesk::AltRunHost() {
    static frmVeskAltRunHost host;
    return host;
}

void frmVesk::ViewIt() {
    altruns::ViewIt(AltRunHost());
}

void frmVesk::listitCD() {
    altruns::listitCD(AltRunHost());
}

void frmVesk::listitWeb() {
    altruns::listitWeb(AltRunHost());
}

void frmVesk::MultiBatch() {
    altruns::MultiBatch(AltRunHost());
}
