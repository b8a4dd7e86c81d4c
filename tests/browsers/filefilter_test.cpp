// The file filter dialog as the wizard's user meets it: the folder listing follows its type
// choice, OK keeps a choice and Cancel drops the dialog, so that the next opening starts from
// the defaults; and the small path and
// version helpers that live beside it.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <functional>

#include "BrowserFixture.h"
#include "controls/CandyButton.h"
#include "platform/PictureFormats.h"
#include "shell/modGetOSVers.h"
#include "shell/modShortenPath.h"
#include "support/Clicks.h"
#include "support/ScriptedWindow.h"

namespace {

using FileFilterTest = BrowserTest;

// Opens the dialog as the wizard's button does; `choose` acts on it as the user would, then
// OK or Cancel is clicked.
void OpenFilter(const std::function<void(frmFileFilter&)>& choose, bool ok) {
    // The script has to be queued before ShowModal is called below, because it is what clicks a
    // button and ends the dialog. The cast inside it is unchecked and relies on the script being
    // queued under the name "frmFileFilter".
    testsupport::QueueFor("frmFileFilter", [choose, ok](QDialog& d) {
        auto& filter = static_cast<frmFileFilter&>(d);
        filter.show();
        choose(filter);
        testsupport::LeftClick(ok ? filter.btnOK : filter.btnCancel);
        EXPECT_FALSE(filter.isVisible());
        return d.result();
    });
    frmFileFilter::ShowModal(nullptr);
}

TEST_F(FileFilterTest, TypeChoiceDecidesTheListingOkKeepsItCancelStartsAfresh) {
    const std::filesystem::path dir = place.path() / "trip";
    std::filesystem::create_directories(dir);
    // The upper-case X.JPG must be listed like the others, while notes.txt must not appear in any
    // expected list.
    for (const char* file : {"X.JPG", "y.gif", "z.tiff", "notes.txt"})
        testsupport::writeFile(dir / file, "x");
    // Sets the folder again and refills on each call, so the rows reflect the filter as it stands
    // at that moment.
    const auto listed = [&] {
        gImageFolder = dir.string();
        EXPECT_TRUE(browser().FillList());
        return RowTexts();
    };
    const QStringList all{"X.JPG", "y.gif", "z.tiff"};
    const QStringList noGif{"X.JPG", "z.tiff"};
    // The order matters: the type boxes are disabled until chkFileTypeUse is ticked, and click()
    // on a disabled box does nothing.
    const auto dropGif = [](frmFileFilter& f) {
        f.chkFileTypeUse->click();
        f.chkGIF->click();
    };
    // Leaves chkFileTypeUse alone, since the earlier OK kept it ticked; clicking it here would
    // switch the type choice off and disable the GIF box.
    const auto toggleGif = [](frmFileFilter& f) {
        EXPECT_FALSE(f.chkGIF->isChecked());
        f.chkGIF->click();
    };
    const auto defaults = [](frmFileFilter& f) {
        EXPECT_FALSE(f.chkFileTypeUse->isChecked());
        for (const pictureformats::PictureFormat* format : pictureformats::FilterBoxList()) {
            EXPECT_TRUE(f.TypeBox(format->kind)->isChecked()) << format->name;
            EXPECT_FALSE(f.TypeBox(format->kind)->isEnabled()) << format->name;
        }
    };

    EXPECT_EQ(listed(), all);  // the dialog was never opened
    struct Step {
        const char* what;
        std::function<void(frmFileFilter&)> choose;
        bool ok;
        QStringList rows;
    };
    // The steps share one dialog state, so their order counts. Step 3 finds GIF unticked only
    // because step 2 ended with OK, and step 4 finds the defaults only because step 3 ended with
    // Cancel.
    const Step steps[] = {
        {"GIF unticked, Cancel", dropGif, false, all},
        {"GIF unticked, OK", dropGif, true, noGif},
        {"OK's choice shows; GIF ticked again, Cancel: every type again", toggleGif, false, all},
        {"Reopened with the defaults", defaults, true, all},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        OpenFilter(s.choose, s.ok);
        // Cancel unloads the dialog; the listing loads it afresh.
        EXPECT_EQ(frmFileFilter::Loaded() != nullptr, s.ok);
        // Comes after the Loaded() check, because listing loads the dialog again and would hide
        // whether Cancel had unloaded it.
        EXPECT_EQ(listed(), s.rows);
    }
    // Closing by the frame is Cancel as well.
    OpenFilter(dropGif, true);
    EXPECT_EQ(listed(), noGif);
    testsupport::QueueFor("frmFileFilter", [](QDialog& d) {
        d.show();
        static_cast<frmFileFilter&>(d).chkGIF->click();
        d.close();
        return d.result();
    });
    frmFileFilter::ShowModal(nullptr);
    EXPECT_EQ(listed(), all);
    // Four steps, the OK after them and the closing by the frame make six; the listings add no
    // entry of their own.
    EXPECT_EQ(QuestionService::instance().history().size(), 6u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "frmFileFilter");
}

TEST_F(FileFilterTest, OtherPanelsAreShownButDecideNothing) {
    frmFileFilter& f = frmFileFilter::Get();
    EXPECT_EQ(f.windowTitle(), "File Fllter");
    EXPECT_EQ(f.cboFileSize->currentText(), "All images");
    EXPECT_EQ(f.cboKBMB->currentText(), "mb");
    f.chkFileSizeuse->click();
    f.cboFileSize->setCurrentText("Greater than");
    f.txtFileSize->setText("2");
    f.chkFileHWUse->click();
    f.txtWidth->setText("100");
    f.chkFileDateUs->click();
    f.txtDate->setText("2024-01-01");
    // chkFileTypeUse was never ticked, so the pattern stays at its default although the size,
    // dimension and date panels are all switched on.
    EXPECT_EQ(f.FilePattern(), frmFileFilter::kDefaultPattern);
}

TEST(ShortenPath, KeepsBothEndsAroundAnEllipsisWhenTooWide) {
    // The braces are needed: with parentheses this line would declare a function instead of an
    // object.
    const QFontMetrics metrics{QFont()};
    const QString path = "/home/ana/Pictures/Holidays 2024/Lisbon/day three/tram_28.jpg";
    // The widths tried are derived from the measured path, so the cases hold whatever the default
    // font is.
    const int whole = metrics.horizontalAdvance(path);
    struct Case {
        int width;
        bool whole;
    };
    for (const Case& c : {Case{whole + 10, true}, Case{whole / 2, false}, Case{whole / 4, false}}) {
        SCOPED_TRACE(c.width);
        const QString s = modShortenPath::ShortenPath(path, c.width, metrics);
        if (c.whole) {
            EXPECT_EQ(s, path);
            continue;
        }
        EXPECT_LE(metrics.horizontalAdvance(s), c.width);
        // Stops here when there is no ellipsis, as the checks below split the text at it: section
        // 0 is the kept start, and section 1 onwards the kept end.
        ASSERT_TRUE(s.contains(QChar(0x2026))) << s.toStdString();
        EXPECT_TRUE(path.startsWith(s.section(QChar(0x2026), 0, 0)));
        EXPECT_TRUE(path.endsWith(s.section(QChar(0x2026), 1)));
        // endsWith() is also true for an empty text, so the check above would pass with the end of
        // the path lost.
        EXPECT_FALSE(s.section(QChar(0x2026), 1).isEmpty());
    }
}

TEST(GetOSVersionName, NamesTheKnownVersionsByTheFirstMatchingRow) {
    using modGetOSVers::VersionInfo;
    struct Case {
        VersionInfo v;
        const char* name;
    };
    // The rows after " c" and " A " show that blanks around the letter do not matter. Numbers
    // between known versions are not rounded to a neighbour: 4.20 gives an empty name, though 4.10
    // and 4.90 have one. For 5.1 with 3 in the fifth place, a last number of 2 gives the
    // Enterprise name and 0 the plain server name.
    const Case cases[] = {
        {{0, 3, 1, "", 0, 0}, "Windows 3.x"},
        {{1, 4, 0, " c", 0, 0}, "Windows 95 OSR2"},
        {{1, 4, 0, "", 0, 0}, "Windows 95"},
        {{1, 4, 10, " A ", 0, 0}, "Windows 98 SE"},
        {{1, 4, 90, "", 0, 0}, "Windows Me"},
        {{1, 4, 20, "", 0, 0}, ""},
        {{2, 3, 51, "", 0, 0}, "Windows NT 3.51"},
        {{2, 4, 0, "", 1, 0}, "Windows NT 4"},
        {{2, 5, 0, "", 1, 0}, "Windows 2000 Professional"},
        {{2, 5, 0, "", 3, 128}, "Windows 2000 DataCenter Server"},
        {{2, 5, 0, "", 3, 130}, "Windows 2000 Server"},  // the mask is compared whole
        {{2, 5, 0, "", 2, 0}, ""},
        {{2, 5, 1, "", 1, 0}, "Windows XP Professional"},
        {{2, 5, 1, "", 1, 512}, "Windows XP Home Edition"},
        {{2, 5, 1, "", 3, 2}, "Windows .NET Enterprise Server"},
        {{2, 5, 1, "", 3, 0}, "Windows .NET Server"},
        {{2, 6, 0, "", 1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modGetOSVers::VersionName(c.v), c.name);
    }
    // Not a Windows system: nothing to name.
    EXPECT_EQ(modGetOSVers::GetOSVersionName(), "");
}

}  // namespace
