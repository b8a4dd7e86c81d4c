// The picture search window: which extensions count as pictures, and the first picture of a
// folder or the one after a named file, in the order the file system lists the folder.
#include "browsers/frmSearch.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <filesystem>

#include "BrowserFixture.h"
#include "platform/qt/Desktop.h"

namespace {

using Search = BrowserTest;

TEST(SearchExtension, LowerCasesTheCallersTextAndKnowsSixExtensions) {
    const struct {
        const char* in;
        const char* after;
        bool picture;
    } cases[] = {{"JPG", "jpg", true},  {"Tif", "tif", true}, {"png", "png", true},    {"JPEG", "jpeg", true},
                 {"gif", "gif", true},  {"BMP", "bmp", true}, {"tiff", "tiff", false}, {"jpe", "jpe", false},
                 {"ICO", "ico", false}, {"", "", false}};
    for (const auto& c : cases) {
        QString text = c.in;
        EXPECT_EQ(frmSearch::CheckExtension(text), c.picture) << c.in;
        EXPECT_EQ(text, QString(c.after));
    }
}

TEST_F(Search, FindsPicturesInTheFoldersOwnOrder) {
    const std::filesystem::path dir = place.path() / "found";
    std::filesystem::create_directories(dir);
    testsupport::writeFile(dir / "empty.jpg", "");
    for (const char* name : {"one.jpg", "notes.txt.jpg", "two.JPG", "three.jpg", "four.jpg", "skip.txt"})
        testsupport::writeFile(dir / name, "data");
    // The order the file system hands the entries out in, which is not sorted.
    QStringList order;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        order << QString::fromStdString(e.path().filename());
    const QStringList jpgs =
        order.filter(QRegularExpression("\\.jpg$", QRegularExpression::CaseInsensitiveOption));

    frmSearch w;
    EXPECT_EQ(w.windowTitle(), "Form3");
    EXPECT_EQ(w.txtStartDir->text(), QDir::homePath());
    const QString folder = QString::fromStdString(dir.string());
    QString firstNonEmpty;
    for (const QString& n : jpgs)
        if (n != "empty.jpg") {
            firstNonEmpty = n;
            break;
        }
    // With or without the closing '/', the folder and the pattern are joined once.
    EXPECT_EQ(w.GetFirstImage(folder, "*.jpg"), firstNonEmpty);
    EXPECT_EQ(w.GetFirstImage(folder + "/", "*.jpg"), firstNonEmpty);
    EXPECT_EQ(w.GetFirstImage(folder, "*.gif"), "");

    for (qsizetype i = 0; i < jpgs.size(); ++i) {
        QString name = jpgs[i] + QChar(0) + "rest";
        w.ListFiles(folder, "*.jpg", name);
        EXPECT_EQ(name, jpgs[i]);  // cut at the NUL
        const QString expected = jpgs[i] == "empty.jpg" || i + 1 == jpgs.size() ? QString() : jpgs[i + 1];
        EXPECT_EQ(w.NextImage, expected) << jpgs[i].toStdString();
        EXPECT_EQ(w.CurrentImage, "");
    }
    QString missing = "nothere.jpg";
    w.ListFiles(folder, "*.jpg", missing);
    EXPECT_EQ(w.NextImage, "");

    // The button searches the window's own folder and pattern from its first picture.
    w.txtStartDir->setText(folder);
    QuestionService::instance().queueAnswer(vb::vbOK);
    QuestionService::instance().queueAnswer(vb::vbOK);
    w.cmdSearch->click();
    const auto& asked = QuestionService::instance().history();
    ASSERT_EQ(asked.size(), 2u);
    const qsizetype at = jpgs.indexOf(firstNonEmpty);
    EXPECT_EQ(asked[0].text, at + 1 < jpgs.size() ? jpgs[at + 1] : QString());
    EXPECT_EQ(asked[1].text, "");

    // A double click opens the entry, cut before its last " (", through the desktop's opener.
    QUrl opened;
    desktop::SetOpenerForTests([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    w.lstFiles->addItem(folder + "/one (copy).jpg (4 K)");
    w.lstFiles->setCurrentRow(0);
    w.lstFiles_DblClick();
    desktop::SetOpenerForTests({});
    EXPECT_EQ(opened, QUrl::fromLocalFile(folder + "/one (copy).jpg"));
}

}  // namespace
