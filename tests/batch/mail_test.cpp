// E-mail through the user's mail program: a recording xdg-email stand-in first on PATH.
#include <QCoreApplication>
#include <filesystem>

#include "MailStandIn.h"
#include "SlideShowFixture.h"
#include "batch/ModMail.h"

namespace fs = std::filesystem;
using slidetest::Messages;

namespace {

class Mail : public slidetest::SlideShowTest {
protected:
    void SetUp() override {
        SlideShowTest::SetUp();
        oldData = gDataFolder;
        gDataFolder = data.folder();
    }
    void TearDown() override {
        ModMail::RemoveMailFolders();
        gDataFolder = oldData;
        SlideShowTest::TearDown();
    }
    testsupport::TempDir data;
    std::string oldData;
};

TEST_F(Mail, AttachesEveryPictureInOrderAndLeavesTheFiles) {
    mailtest::MailStandIn standIn;
    MailMessage message;
    ModMail::AddAttachment(message, "a.png", target.file("a.png"));
    ModMail::AddAttachment(message, "b c #1.png", target.file("b c #1.png"));
    EXPECT_EQ(message.AttachmentCount, 2);
    EXPECT_TRUE(ModMail::MapiSignOn());
    EXPECT_EQ(ModMail::SendMail(message), 0);
    EXPECT_EQ(standIn.args(), (std::vector<std::string>{"--attach", target.file("a.png"), "--attach",
                                                        target.file("b c #1.png")}));
    EXPECT_TRUE(fs::exists(target.file("a.png")));
    EXPECT_TRUE(fs::exists(target.file("b c #1.png")));
}

TEST_F(Mail, StatusesForMissingFilesAndMailProgramsThatFail) {
    {
        // A missing attachment is found before anything starts.
        mailtest::MailStandIn standIn;
        MailMessage message;
        ModMail::AddAttachment(message, "a.png", target.file("a.png"));
        ModMail::AddAttachment(message, "gone.png", target.file("gone.png"));
        EXPECT_EQ(ModMail::SendMail(message), 1002);
        EXPECT_FALSE(standIn.ran());
    }
    {
        mailtest::MailStandIn failing(3);
        EXPECT_EQ(ModMail::MailPictures({{"a.png", target.file("a.png")}}), -2);
        EXPECT_TRUE(failing.ran());
    }
    {
        testsupport::TempDir nothing;
        testsupport::ScopedEnv path("PATH", nothing.path().string());
        EXPECT_FALSE(ModMail::MapiSignOn());
        MailMessage message;
        ModMail::AddAttachment(message, "a.png", target.file("a.png"));
        EXPECT_EQ(ModMail::SendMail(message), -2);
    }
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(),
              "No mail program could be started. Please check that a mail program is set up for e-mail "
              "(xdg-email).");
}

TEST_F(Mail, MailFoldersLastUntilTheNextMailOfThisProcess) {
    mailtest::MailStandIn standIn;
    const std::string first = ModMail::NewMailFolder();
    testsupport::writeFile(first + "a.jpg", "x");
    // Another instance's mail folder in the same data folder.
    const std::string other = data.folder() + "mail-1-1/";
    fs::create_directories(other);

    EXPECT_EQ(ModMail::MailPictures({{"a.jpg", first + "a.jpg"}}, first), 0);
    EXPECT_TRUE(fs::exists(first + "a.jpg"));  // the mail program still needs it
    EXPECT_EQ(Messages().back().toStdString(), "Your mail program was opened with 1 picture attached.");

    const std::string second = ModMail::NewMailFolder();
    EXPECT_NE(second, first);
    testsupport::writeFile(second + "b.jpg", "x");
    testsupport::writeFile(second + "c.jpg", "x");
    EXPECT_EQ(ModMail::MailPictures({{"b.jpg", second + "b.jpg"}, {"c.jpg", second + "c.jpg"}}, second), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second + "c.jpg"));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Messages().back().toStdString(), "Your mail program was opened with 2 pictures attached.");
}

}  // namespace
