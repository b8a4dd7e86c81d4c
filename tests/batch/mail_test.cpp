// E-mail through the user's mail program: a recording xdg-email stand-in first on PATH.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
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
        // The global outlives the test, so its value is kept here and put back in TearDown; later
        // tests would otherwise keep using this test's temporary folder.
        oldData = gDataFolder;
        gDataFolder = data.folder();
    }
    void TearDown() override {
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
    // The blank and the "#" in the second name would split or cut the path if it went through a
    // shell or a link; comparing the whole list shows each path arriving as one argument, in the
    // order added.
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
        // One missing file stops the whole mail, although a.png is there.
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
    // Counted over all three blocks, so just one of these failures may show a message.
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(),
              "No mail program could be started. Please check that a mail program is set up for e-mail "
              "(xdg-email).");
}

TEST_F(Mail, MailFoldersStayADayAndOlderOnesGoAtTheNextMail) {
    mailtest::MailStandIn standIn;
    // One hour past the day that folders are kept, taken from the file clock so that it can be set
    // as a write time.
    const auto dayAndABitAgo = fs::file_time_type::clock::now() - std::chrono::hours(25);
    const std::string first = ModMail::NewMailFolder();
    testsupport::writeFile(first + "a.jpg", "x");
    // Another instance's mail folder in the same data folder, and an old one.
    const std::string other = data.folder() + "mail-1-1/";
    const std::string old = data.folder() + "mail-1-2/";
    fs::create_directories(other);
    fs::create_directories(old);
    // Set after the folder is made, which stamps it with the present time. The two foreign folders
    // now differ in age, so only age can explain that one goes and the other stays.
    fs::last_write_time(old, dayAndABitAgo);

    EXPECT_EQ(ModMail::MailPictures({{"a.jpg", first + "a.jpg"}}), 0);
    EXPECT_EQ(Messages().back().toStdString(), "Your mail program was opened with 1 picture attached.");
    EXPECT_FALSE(fs::exists(old));

    const std::string second = ModMail::NewMailFolder();
    // A shared folder would let the second mail overwrite copies the first may still need.
    EXPECT_NE(second, first);
    testsupport::writeFile(second + "b.jpg", "x");
    testsupport::writeFile(second + "c.jpg", "x");
    EXPECT_EQ(ModMail::MailPictures({{"b.jpg", second + "b.jpg"}, {"c.jpg", second + "c.jpg"}}), 0);
    EXPECT_EQ(Messages().back().toStdString(), "Your mail program was opened with 2 pictures attached.");
    // The mail program may not have read the first mail's copies yet.
    EXPECT_TRUE(fs::exists(first + "a.jpg"));
    EXPECT_TRUE(fs::exists(other));

    // A day on, the next mail takes them away.
    fs::last_write_time(first, dayAndABitAgo);
    // Picks c.jpg again from the second folder, whose write time is recent, so the sweep must
    // spare the folder being mailed from while it removes the first one with a.jpg still inside.
    EXPECT_EQ(ModMail::MailPictures({{"c.jpg", second + "c.jpg"}}), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second + "c.jpg"));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(Mail, TheWindowsStayAliveWhileTheMailProgramIsStarted) {
    mailtest::MailStandIn standIn(0, true);
    MailMessage message;
    ModMail::AddAttachment(message, "a.png", target.file("a.png"));
    bool returned = false, ranMeanwhile = false;
    int16_t second = 0;
    // Runs when the window's events next run: while the hand-over waits, or only after it.
    QTimer::singleShot(0, [&] {
        // Still false in `returned` means that the timer fired inside the outer SendMail, which
        // therefore runs events while it waits.
        ranMeanwhile = !returned;
        // A second hand-over meanwhile starts nothing.
        MailMessage another;
        // The message is empty, but the busy status is expected before its contents matter.
        second = ModMail::SendMail(another);
        standIn.Answer("go");
    });
    EXPECT_EQ(ModMail::SendMail(message), 0);
    returned = true;
    // Had SendMail not run events, the timer would fire here, while the captured locals still
    // exist, and ranMeanwhile would stay false.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(second, ModMail::kMailBusy);
    // Arguments of a second start would show up here too.
    EXPECT_EQ(standIn.args(), (std::vector<std::string>{"--attach", target.file("a.png")}));
}

}  // namespace
