// Captions as the user reads them: a literal "&" is written "&&" wherever a caption turns "&"
// into a keyboard mnemonic (menus, push buttons, check boxes, group titles, tabs), in the main
// window and in the dialogs it opens; and no two buttons of the sidebar read the same.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabBar>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "mainwindow/frmCustomAdd.h"
#include "output/frmICO.h"
#include "output/frmMakeItFit.h"
#include "output/frmWarning.h"
#include "shell/frmAbout.h"
#include "shell/frmWelcome.h"

using namespace mwtest;

namespace {

// A single "&" before a blank or at the end shows as a mnemonic mark or vanishes.
bool HasLiteralAmpersand(const QString& caption) {
    static const QRegularExpression single(QStringLiteral("(^|[^&])(&&)*&(\\s|$)"));
    return single.match(caption).hasMatch();
}

QStringList BadCaptions(const QWidget* root) {
    QStringList bad;
    const auto check = [&bad](const QString& where, const QString& caption) {
        if (HasLiteralAmpersand(caption)) bad << where + ": \"" + caption + "\"";
    };
    for (const QAction* a : root->findChildren<QAction*>()) check(a->objectName(), a->text());
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>()) check(b->objectName(), b->text());
    for (const QGroupBox* g : root->findChildren<QGroupBox*>()) check(g->objectName(), g->title());
    for (const QTabBar* t : root->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) check(t->objectName(), t->tabText(i));
    return bad;
}

class CaptionsTest : public MainWindowTest {};

}  // namespace

TEST(CaptionRule, SingleAmpersandBeforeABlankIsLiteral) {
    EXPECT_TRUE(HasLiteralAmpersand("Filter & Effects Sidebar"));
    EXPECT_TRUE(HasLiteralAmpersand("Save &"));
    EXPECT_FALSE(HasLiteralAmpersand("Filter && Effects Sidebar"));
    EXPECT_FALSE(HasLiteralAmpersand("E&xit"));
}

TEST_F(CaptionsTest, NoCaptionShowsAStrayMnemonic) {
    EXPECT_EQ(BadCaptions(window), QStringList());
    EXPECT_EQ(window->mnuFilterSidebar->text(), "Filter && Effects Sidebar");
    frmWelcome welcome;
    EXPECT_EQ(BadCaptions(&welcome), QStringList());
    EXPECT_EQ(BadCaptions(frmAbout::Get()), QStringList());
    EXPECT_EQ(BadCaptions(&frmICO::instance()), QStringList());
    EXPECT_EQ(BadCaptions(&frmWarning::instance()), QStringList());
    EXPECT_EQ(BadCaptions(&frmMakeItFit::Load()), QStringList());
    frmMakeItFit::Load().close();
    frmCustomAdd& presets = frmCustomAdd::Show();
    EXPECT_EQ(BadCaptions(&presets), QStringList());
    presets.close();
}

// The quick filters and the filter windows of the same name are told apart by their captions,
// and every button keeps its tool tip.
TEST_F(CaptionsTest, SidebarButtonsReadDifferently) {
    QStringList captions;
    for (CandyButton* b : window->frmQuickEditor->findChildren<CandyButton*>()) {
        if (b == window->btnQBHide) continue;
        EXPECT_FALSE(captions.contains(b->Caption())) << b->Caption().toStdString();
        captions << b->Caption();
    }
    EXPECT_EQ(window->btnSharpenQuick->toolTip(), "Quick Sharpen");
    EXPECT_EQ(window->btnSoftenQuick->toolTip(), "Quick Soften");
    EXPECT_EQ(window->btnSharpen->toolTip(), "Sharpen image");
    EXPECT_EQ(window->btnSoften->toolTip(), "Soften image");
}
