// The statistics panel: file sizes in KB, download times over the five lines, the traffic-light
// colours, the trial encoding of Analyze and the Auto Analyzer switch.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QTabBar>
#include <array>
#include <filesystem>

#include "MainWindowFixture.h"
#include "output/PictureBox.h"
#include "platform/Settings.h"
#include "support/Joined.h"

namespace {

using mwtest::MainWindowTest;

const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGrey(224, 224, 224), kGreen(0, 255, 0);

QColor Back(const QLabel* l) {
    return l->palette().color(QPalette::Window);
}
QColor Fore(const QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}

// "14.63" with the user's decimal separator.
QString Decimal(const char* text) {
    return QString(text).replace('.', QLocale().decimalPoint());
}

class StatsPanel : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->InitSavingAndStatistics();
    }
    std::array<VbLabel*, 10> TimeLabels() const {
        frmVesk* w = window;
        return {w->lblModem,     w->lblBroadband,     w->lblADSL,     w->lblISDN,     w->lblT1,
                w->lblOrigModem, w->lblOrigBroadband, w->lblOrigADSL, w->lblOrigISDN, w->lblOrigT1};
    }
};

TEST_F(StatsPanel, FileLengthIsHalfEvenKilobytesPlusOne) {
    struct Case {
        size_t bytes;
        long kb;
    };
    for (const Case& c :
         {Case{0, 1}, Case{512, 1}, Case{1024, 2}, Case{1536, 3}, Case{2560, 3}, Case{2561, 4}}) {
        const std::string path = home.file(testsupport::Joined("f", c.bytes));
        testsupport::writeFile(path, std::string(c.bytes, 'x'));
        EXPECT_EQ(window->FileLength(QString::fromStdString(path)), c.kb) << c.bytes;
    }
    EXPECT_EQ(window->FileLength(QString::fromStdString(home.file("missing"))), 1);
}

TEST_F(StatsPanel, DownloadTimesOverTheFiveLines) {
    const std::array<double, 5> hundredKb{14.63, 0.8, 1.6, 6.4, 0.55};
    for (int16_t kind = 1; kind <= 5; ++kind)
        EXPECT_DOUBLE_EQ(window->CalcDLTime(kind, 100), hundredKb[kind - 1]);
    EXPECT_EQ(window->CalcDLTime(0, 100), 0);
    EXPECT_EQ(window->CalcDLTime(6, 100), 0);
    EXPECT_EQ(window->CalcDLTime(1, 0), 0);

    gOptimizedFileSize = 100;
    gOriginalFileSize = 2000;
    window->SetDLTime();
    EXPECT_EQ(window->lblModem->text(), Decimal("14.63"));
    EXPECT_EQ(window->lblBroadband->text(), Decimal("0.8"));
    EXPECT_EQ(window->lblADSL->text(), Decimal("1.6"));
    EXPECT_EQ(window->lblISDN->text(), Decimal("6.4"));
    EXPECT_EQ(window->lblT1->text(), Decimal("0.55"));
    EXPECT_EQ(window->lblOrigModem->text(), Decimal("292.57"));
    EXPECT_EQ(window->lblOrigBroadband->text(), "16");
    EXPECT_EQ(window->lblOrigT1->text(), Decimal("10.92"));
}

TEST_F(StatsPanel, TimeLabelsAreColouredLikeATrafficLight) {
    struct Case {
        const char* text;
        QColor back;
        QColor fore;
    };
    for (VbLabel* label : TimeLabels()) {
        SCOPED_TRACE(label->objectName().toStdString());
        for (const Case& c :
             {Case{"5.01", kRed, Qt::white}, Case{"0", kGrey, Qt::black}, Case{"6", kRed, Qt::white},
              Case{"0.01", kGreen, Qt::black}, Case{"9", kRed, Qt::white}, Case{"1", kGreen, Qt::black},
              Case{"1.01", kYellow, Qt::black}, Case{"5", kYellow, Qt::black}}) {
            label->setText(Decimal(c.text));
            EXPECT_EQ(Back(label), c.back) << c.text;
            EXPECT_EQ(Fore(label), c.fore) << c.text;
        }
    }
}

TEST_F(StatsPanel, SizeLabelsAreColouredBySize) {
    struct Case {
        const char* text;
        QColor back;
        QColor fore;
    };
    for (VbLabel* label : {window->lblOriginalSize, window->lblOptimizedSize}) {
        SCOPED_TRACE(label->objectName().toStdString());
        for (const Case& c :
             {Case{"101", kRed, Qt::white}, Case{"0", kGrey, Qt::black}, Case{"40", kGreen, Qt::black},
              Case{"41", kYellow, Qt::black}, Case{"100", kYellow, Qt::black}, Case{"", kGrey, Qt::black}}) {
            label->setText(c.text);
            EXPECT_EQ(Back(label), c.back) << c.text;
            EXPECT_EQ(Fore(label), c.fore) << c.text;
        }
    }
}

TEST_F(StatsPanel, AnalyzeMeasuresTheTrialAndTheCurrentFile) {
    gCurrentFile = OpenPattern(60, 40);
    window->TabStrip1->setCurrentIndex(1);
    window->TabStrip2->setCurrentIndex(0);
    window->cboFileType->setCurrentText("PNG .png");
    window->Analyze(true);

    const std::string trial = gWorkFolder + "tmp.png";
    ASSERT_EQ(codec::DetectFormat(trial), codec::Format::Png);
    const long trialKb = window->FileLength(QString::fromStdString(trial));
    const long currentKb = window->FileLength(QString::fromStdString(gCurrentFile));
    EXPECT_EQ(window->lblOptimizedSize->text(), QString::number(trialKb));
    EXPECT_EQ(gOptimizedFileSize, trialKb);
    EXPECT_EQ(window->lblOriginalSize->text(), QString::number(currentKb));
    EXPECT_EQ(gOriginalFileSize, currentKb);
    EXPECT_EQ(window->lblModem->text(), QLocale().toString(window->CalcDLTime(1, int32_t(trialKb))));
    EXPECT_EQ(Back(window->lblOptimizedSize), trialKb < 41 ? kGreen : trialKb > 100 ? kRed : kYellow);
    EXPECT_EQ(window->TabStrip2->currentIndex(), 1);
    EXPECT_TRUE(window->frameOriginal->isHidden());
    EXPECT_FALSE(window->frameOptimized->isHidden());
}

// With the Auto Analyzer off, a picture opened after an analysis shows none of the figures
// measured for the picture before it: its own new size is not measured yet.
TEST_F(StatsPanel, OpeningAnotherPictureDropsTheNewSizeOfTheOneBefore) {
    ASSERT_FALSE(window->AutoAnalyzerOn());
    OpenPattern(400, 300);
    window->TabStrip1->setCurrentIndex(1);
    window->cboFileType->setCurrentText("PNG .png");
    window->Analyze(true);
    ASSERT_GT(gOptimizedFileSize, 0);
    ASSERT_EQ(window->lblOptimizedSize->text(), QString::number(gOptimizedFileSize));

    gCurrentFile = OpenPattern(30, 40, 2);
    EXPECT_EQ(window->lblOptimizedSize->text(), "0");
    EXPECT_EQ(gOptimizedFileSize, 0);
    for (VbLabel* label :
         {window->lblModem, window->lblBroadband, window->lblADSL, window->lblISDN, window->lblT1})
        EXPECT_EQ(label->text(), "0") << label->objectName().toStdString();
    EXPECT_EQ(window->lblOriginalSize->text(),
              QString::number(window->FileLength(QString::fromStdString(gCurrentFile))));
}

TEST_F(StatsPanel, PreviewQualityFollowsTheSaveDialogList) {
    OpenPattern(48, 32);
    window->cboFileType->setCurrentText("JPEG .jpg");
    for (int quality : {95, 60}) {
        SCOPED_TRACE(quality);
        // 95 is "Highest Quality", where the list starts; 60 is what Make It Fit hands back.
        if (quality != 95) window->SetSaveDialogQuality(quality);
        window->Analyze(true);
        std::vector<uint8_t> expected;
        ASSERT_EQ(codec::EncodeJpeg(window->Canvas->DIB.View(), quality, expected), GpStatus::Ok);
        EXPECT_EQ(testsupport::readFile(gWorkFolder + "tmp.jpg"),
                  std::string(expected.begin(), expected.end()));
    }
}

TEST_F(StatsPanel, GetTempWithTheAnalyzerOffZeroesOnlyTheNewTimes) {
    gOptimizedFileSize = 300;
    gOriginalFileSize = 300;
    window->SetDLTime();
    window->lblOriginalSize->setText("300");
    window->lblOptimizedSize->setText("300");
    window->GetTemp(true);
    for (VbLabel* label :
         {window->lblModem, window->lblBroadband, window->lblADSL, window->lblISDN, window->lblT1}) {
        EXPECT_EQ(label->text(), "0");
        EXPECT_EQ(Back(label), kGrey);
        EXPECT_EQ(Fore(label), Qt::black);
    }
    EXPECT_EQ(window->lblOrigModem->text(), Decimal("43.89"));
    EXPECT_EQ(window->lblOriginalSize->text(), "300");
    EXPECT_EQ(window->lblOptimizedSize->text(), "300");
}

TEST_F(StatsPanel, AutoAnalyzerWarnsWhenSwitchedOnAndThenAnalyzesEveryChange) {
    OpenPattern(40, 30);
    window->cboFileType->setCurrentText("PNG .png");
    const std::string trial = gWorkFolder + "tmp.png";

    window->imgAutoAnalyzer_Click();
    ASSERT_EQ(mwtest::Messages().size(), 1u);
    EXPECT_EQ(mwtest::Messages()[0],
              "Warning! Auto Analyzer may slow down the speed of Lumarind, as it will analyze the image each "
              "time it "
              "is resized. Turn off to gain back speed.");
    EXPECT_TRUE(window->AutoAnalyzerOn());
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "AutoAnalyzer"), "True");
    ASSERT_TRUE(std::filesystem::exists(trial)) << "switching on analyzes";

    // While on, every GetTemp is a fresh trial.
    std::filesystem::remove(trial);
    window->GetTemp(true);
    EXPECT_TRUE(std::filesystem::exists(trial));
    EXPECT_EQ(window->lblOptimizedSize->text(),
              QString::number(window->FileLength(QString::fromStdString(trial))));

    QuestionService::instance().clear();
    window->imgAutoAnalyzer_Click();
    EXPECT_TRUE(mwtest::Messages().empty());
    EXPECT_FALSE(window->AutoAnalyzerOn());
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "AutoAnalyzer"), "False");
    std::filesystem::remove(trial);
    window->GetTemp(true);
    EXPECT_FALSE(std::filesystem::exists(trial));
}

TEST_F(StatsPanel, TabsShowOneFrameOnlyWhileThePanelShows) {
    window->frameStats->show();
    window->TabStrip2->setCurrentIndex(1);
    window->TabStrip2->setCurrentIndex(0);
    EXPECT_FALSE(window->frameOriginal->isHidden());
    EXPECT_TRUE(window->frameOptimized->isHidden());
    window->TabStrip2->setCurrentIndex(1);
    EXPECT_TRUE(window->frameOriginal->isHidden());
    EXPECT_FALSE(window->frameOptimized->isHidden());

    window->frameStats->hide();
    window->TabStrip2->setCurrentIndex(0);
    EXPECT_TRUE(window->frameOriginal->isHidden());
    EXPECT_TRUE(window->frameOptimized->isHidden());
}

TEST_F(StatsPanel, CreateTempShowsTheSizeOfTheCopyItWrote) {
    gCurrentFile = OpenPattern(40, 30);
    window->Image2->resize(40, 30);
    window->Image2->SetPicture(mwtest::Pattern(40, 30));
    const QString written = window->CreateTemp("whatever.jpg");
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.startsWith(QString::fromStdString(gWorkFolder)));
    EXPECT_EQ(codec::DetectFormat(written.toStdString()), codec::Format::Jpeg);
    EXPECT_EQ(window->lblOptimizedSize->text(), QString::number(window->FileLength(written)));
}

}  // namespace
