// Pictures one pixel thin (1 x 5000, 5000 x 1) and a single pixel in the real main window: the
// view shows them fitted and at every zoom, the crop window has them to crop, and the fitting
// presets resize them to a picture of at least one pixel a side, as the saved file shows.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "editor/frmCrop.h"
#include "output/PictureBox.h"
#include "support/Clicks.h"
#include "support/ShownColour.h"

using namespace mwtest;
using testsupport::ExpectShown;
using testsupport::FindColour;
using testsupport::kThin;
using testsupport::kVivid;
using testsupport::LeftClick;
using testsupport::SizeText;
using testsupport::Thin;

namespace {

class ThinPictures : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->CreateMainCommands();
    }
    void TearDown() override {
        delete frmCrop::IfLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    void OpenVivid(const Thin& t) {
        const std::string path = WritePicture(
            t.name, testsupport::SolidPicture(t.w, t.h, qRed(kVivid), qGreen(kVivid), qBlue(kVivid)));
        gCurrentFile = path;
        window->OpenImage(QString::fromStdString(path));
        ASSERT_EQ(CanvasSize(), QSize(t.w, t.h));
    }

    bool SaveAsPng(const std::string& file) {
        QuestionService::instance().queueDialog([file](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            const int png = types->findText("PNG", Qt::MatchStartsWith);
            types->setCurrentIndex(png);
            emit types->activated(png);
            emit types->textActivated(types->itemText(png));
            TypeName(d, QString::fromStdString(file));
            d.accept();
            return d.result();
        });
        return window->Export(QString());
    }
};

}  // namespace

TEST_F(ThinPictures, TheViewShowsThemFittedAndAtEveryZoomItOffers) {
    for (const Thin& t : kThin) {
        SCOPED_TRACE(testing::Message() << t.w << "x" << t.h);
        OpenVivid(t);
        ASSERT_TRUE(window->Canvas->FitMode());
        ExpectShown(window->Canvas, t.size(), 1);
        // The zoom list's factors, then the zoom button up to its largest factor.
        for (int i = 1; i < window->cbQuick->count(); ++i) {
            window->cbQuick->setCurrentIndex(i);
            emit window->cbQuick->activated(i);
            ASSERT_FALSE(window->Canvas->FitMode());
            ExpectShown(window->Canvas, t.size(), window->Canvas->Zoom());
        }
        while (window->Canvas->Zoom() < 25) {
            LeftClick(window->btnZoomQuick);
            ExpectShown(window->Canvas, t.size(), window->Canvas->Zoom());
        }
        window->Canvas->setZoom(1);
        window->Canvas->setFitMode(true);
    }
}

TEST_F(ThinPictures, TheCropWindowShowsThemFittedAndAtEveryZoom) {
    for (const Thin& t : kThin) {
        SCOPED_TRACE(testing::Message() << t.w << "x" << t.h);
        OpenVivid(t);
        window->mnuCrop->trigger();
        frmCrop* crop = frmCrop::IfLoaded();
        ASSERT_NE(crop, nullptr);
        ASSERT_TRUE(crop->Canvas->FitMode());
        ExpectShown(crop->Canvas, t.size(), 1);
        LeftClick(crop->btnCropit);
        LeftClick(crop->btnZoomIn);  // the first click only leaves the fit
        ExpectShown(crop->Canvas, t.size(), 1);
        while (crop->Canvas->Zoom() < 25) {
            LeftClick(crop->btnZoomIn);
            ExpectShown(crop->Canvas, t.size(), crop->Canvas->Zoom());
        }
        LeftClick(crop->btnCancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The preview image beside the view takes the box's height and the picture's proportions, or
// the view picture's best fit: a tall thin picture keeps one pixel across either way.
TEST_F(ThinPictures, ThePreviewImageKeepsOnePixelAcross) {
    OpenVivid(kThin[0]);
    PictureBox* image = window->Image2;
    window->picBaseSize->resize(200, 100);
    image->SetPicture(testsupport::SolidPicture(1, 5000, qRed(kVivid), qGreen(kVivid), qBlue(kVivid)));
    struct Case {
        bool bestFit, typed;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "best fit " << c.bestFit << ", typed " << c.typed);
        window->chkSmartSize->blockSignals(true);
        window->chkBestfit->blockSignals(true);
        window->chkSmartSize->setChecked(true);
        window->chkBestfit->setChecked(c.bestFit);
        window->chkSmartSize->blockSignals(false);
        window->chkBestfit->blockSignals(false);
        window->chgManual = window->chgManual1 = c.typed;
        window->Reset_Image(image, window->picBaseSize, false);
        image->show();
        const testsupport::ColourArea shown = FindColour(image->grab().toImage(), kVivid);
        EXPECT_EQ(SizeText(shown.box.size()), SizeText({1, 100}));
        EXPECT_TRUE(shown.solid());
    }
}

TEST_F(ThinPictures, FittingPresetsKeepOnePixelAcrossInTheSavedFile) {
    struct Case {
        Thin t;
        bool force;
        QSize resized;
    };
    // "Email Large" is 640 x 480: the long side decides, the thin one rounds to nothing.
    const Case cases[] = {
        {kThin[0], false, {1, 480}},
        {kThin[0], true, {1, 480}},
        {kThin[1], false, {640, 1}},
        {kThin[1], true, {640, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t.w << "x" << c.t.h << (c.force ? " forced" : " best fit"));
        QuestionService::instance().clear();
        OpenVivid(c.t);
        window->chkForceSize->setChecked(c.force);
        Pick("Email Large");
        EXPECT_TRUE(Messages().empty()) << Messages().front().toStdString();
        EXPECT_EQ(CanvasSize(), c.resized);

        const std::string file = home.file("saved" + std::to_string(&c - cases) + ".png");
        ASSERT_TRUE(SaveAsPng(file));
        Picture written;
        ASSERT_EQ(codec::LoadPicture(file, written), GpStatus::Ok);
        ASSERT_EQ(QSize(written.width, written.height), c.resized);
        const PixelView v = View(written);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                const uint8_t* px = v.bits + (size_t(y) * v.width + x) * 4;
                ASSERT_EQ(qRgb(px[2], px[1], px[0]), kVivid) << x << "," << y;
            }
    }
}
