// The JPEG quality chooser: its list, its start from the batch wizard's quality, and OK.
#include "mainwindow/frmJPGQuality.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "mainwindow/Corvel.h"
#include "shell/WizardQuality.h"
#include "shell/basThumbs.h"

using namespace mwtest;

namespace {

// A press and release of the left button in the middle of the button.
void Click(QWidget* w) {
    const QPointF c = QRectF(w->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

class JPGQuality : public MainWindowTest {
protected:
    void TearDown() override {
        wizardquality::SetText("Highest Quality");
        MainWindowTest::TearDown();
    }
    // The wizard's quality as the savers read it.
    static int WizardQuality() {
        QComboBox wizard;
        wizard.setEditable(true);
        wizard.setEditText(wizardquality::Text());
        return basThumbs::QualityFromCombo(&wizard);
    }
};

}  // namespace

TEST_F(JPGQuality, OffersTheLevelsAndStartsAtTheWizardsChoice) {
    frmJPGQuality w;
    EXPECT_EQ(w.windowTitle(), "JPEG Quality");
    EXPECT_EQ(w.Label1->text(), "Select a quality level:");
    ASSERT_EQ(w.cboQuality->count(), 65);
    EXPECT_EQ(w.cboQuality->itemText(0), "Highest Quality");
    EXPECT_EQ(w.cboQuality->itemText(4), "Lowest Quality");
    EXPECT_EQ(w.cboQuality->itemText(5), "99");
    EXPECT_EQ(w.cboQuality->itemText(64), "40");
    EXPECT_EQ(w.cboQuality->currentText(), "Highest Quality");
    // OK is the only button.
    EXPECT_EQ(w.findChildren<CandyButton*>().size(), 1);
    EXPECT_EQ(w.btnOK->Caption(), "OK");

    wizardquality::SetText("72");
    frmJPGQuality again;
    EXPECT_EQ(again.cboQuality->currentText(), "72");
}

TEST_F(JPGQuality, OkHandsTheTextToTheWizardAndRefreshesThePreview) {
    struct Case {
        const char* chosen;
        int quality;
    };
    for (const Case& c : {Case{"Medium Quality", 75}, Case{"40", 40}, Case{"very good", 97}}) {
        SCOPED_TRACE(c.chosen);
        frmJPGQuality w;
        w.show();
        w.cboQuality->setEditText(c.chosen);
        window->lblModem->setText("7");
        Click(w.btnOK);
        EXPECT_EQ(wizardquality::Text(), c.chosen);
        EXPECT_EQ(WizardQuality(), c.quality);
        // The main window's quality handling ran: the analyzer is off, so the times read 0.
        EXPECT_EQ(window->lblModem->text(), "0");
        EXPECT_FALSE(w.isVisible());
    }
}
