#pragma once
// The four slide-show and e-mail runs that hand every picture to a step window instead of the
// batch engine: the slide viewer (ViewIt), the CD slide show (listitCD), the web slide show
// over the hand-over list (listitWeb) and the multi-picture e-mail (MultiBatch). Each returns
// when its run is over; the step window is shown modally once per picture, and Cancel there
// ends the run with nothing of its end written or sent, as a termination request ends it (one
// that stops a picture's read as well). The slide viewer and the CD slide show end in their end
// window only when the show they wrote plays. The main window supplies what the runs read of it
// through AltRunHost, which it registers.
#include <QSize>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "batch/SlideShow.h"
#include "platform/Picture.h"

namespace altruns {

// Pictures handled by the step windows' Add in the current run.
inline int gBatchSavedCount = 0;

// What the runs read of the main window and the wizard.
class AltRunHost {
public:
    virtual ~AltRunHost() = default;
    // True when the main window shows a picture.
    virtual bool PictureOnShow() = 0;
    // basThumbs.RefreshSizeFields over the main window.
    virtual void RefreshSizeFields() = 0;
    // The thumbnail strip: its folder (ending in '/', or empty) and its file names in order.
    virtual std::string StripFolder() = 0;
    virtual std::vector<std::string> StripNames() = 0;
    // Asks for the CD show's output folder into gOutputFolder; false when none was chosen.
    virtual bool ChooseOutputFolder() = 0;
    // The size at which the main window fits `picture` into `box` (its picture frame when
    // `box` is empty).
    virtual QSize FitPicture(const Picture& picture, QSize box) = 0;
    // The main window's picture fills its control (the e-mail run sets it).
    virtual void StretchMainPicture() = 0;
    // The wizard's JPEG quality (1 to 100), its target size in pixels, its hand-over list
    // (file name and caption) and the save settings of its size page.
    virtual int WizardQuality() = 0;
    virtual QSize WizardTargetSize() = 0;
    virtual std::vector<slideshow::Slide> HandOverList() = 0;
    virtual batch::BatchSettings SaveSettings() = 0;
};

void Register(AltRunHost* host);
AltRunHost* Host();

// The runs over the registered host; without one they do nothing.
void ViewIt(AltRunHost& host);
void listitCD(AltRunHost& host);
void listitWeb(AltRunHost& host);
void MultiBatch(AltRunHost& host);
// The batch engine over the hand-over list into gTargetFolder, as the web slide-show welcome
// starts it; failures are listed in one message.
batch::BatchResult RunEngine(AltRunHost& host);

// Form1's save step for one picture: the source file at the shown size, named, converted,
// written and recorded by the batch engine's rules into `folder`. `number` counts the pictures
// already saved in this run, for running numbers after a new name.
batch::BatchResult SaveStep(const std::string& sourcePath, QSize shown, const std::string& folder,
                            batch::BatchSettings settings, int number);

}  // namespace altruns
