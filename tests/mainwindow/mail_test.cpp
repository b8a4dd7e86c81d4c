// The main window's Email: the picture on screen goes to the mail program as its file.
#include "MainWindowFixture.h"
#include "batch/MailStandIn.h"
#include "batch/ModMail.h"

namespace {

using MainWindowMail = mwtest::MainWindowTest;

// OpenPattern returns the path of the picture it opened, and the mail program must get that same
// path, not a copy under another name. The file must still be there afterwards, since the mail
// program reads it by its path.
TEST_F(MainWindowMail, EmailAttachesTheOpenPicture) {
    mailtest::MailStandIn standIn;
    const std::string path = OpenPattern(30, 20);
    ASSERT_EQ(gCurrentFile, path);
    QuestionService::instance().clear();
    window->ToolBar_ButtonClick("Email");
    EXPECT_EQ(standIn.args(), (std::vector<std::string>{"--attach", path}));
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_FALSE(mwtest::Messages().empty());
    EXPECT_EQ(mwtest::Messages().back().toStdString(),
              "Your mail program was opened with 1 picture attached.");
}

// No picture is opened first, so the command has to stop before it starts the mail program and
// leave only its message.
TEST_F(MainWindowMail, EmailWithoutAPictureSaysSoAndStartsNothing) {
    mailtest::MailStandIn standIn;
    window->mnuEmail_Click();
    EXPECT_FALSE(standIn.ran());
    ASSERT_FALSE(mwtest::Messages().empty());
    EXPECT_EQ(mwtest::Messages().back().toStdString(), "There is no picture to email.");
}

TEST_F(MainWindowMail, RunMailAttachesTheWrittenFilesFromTheTargetFolder) {
    mailtest::MailStandIn standIn;
    testsupport::TempDir run;
    testsupport::writeFile(run.file("one.jpg"), "1");
    testsupport::writeFile(run.file("two.jpg"), "2");
    gTargetFolder = run.path().string();  // without its trailing '/'
    // The names are given out of alphabetical order, so the arguments show that the caller's order
    // is kept.
    window->SendMailMultiple({"two.jpg", "one.jpg"});
    EXPECT_EQ(standIn.args(),
              (std::vector<std::string>{"--attach", run.file("two.jpg"), "--attach", run.file("one.jpg")}));
    // The missing '/' has been added to the global itself, not just to the attached paths.
    EXPECT_EQ(gTargetFolder, run.folder());
    // The global outlives this test, while the folder it names goes away with run.
    gTargetFolder.clear();
}

}  // namespace
