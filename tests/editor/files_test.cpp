// The File menu on a real surface: the save question, Open, Save, Save As and Print, with
// every dialog answered through the question service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <filesystem>

#include "EditorTestUtil.h"
#include "editor/frmPaint.h"
#include "effects/EffectDialog.h"
#include "effects/mdlAPI.h"
#include "platform/PictureCodec.h"
#include "platform/qt/QuestionService.h"
#include "support/FileDialogTyping.h"
#include "support/NodeFiles.h"
#include "support/PlantedLinks.h"
#include "support/QuestionHistory.h"
#include "support/ReadFaults.h"
#include "support/TestSupport.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.resize(700, 600);
        surface.show();
        picture = Blank(60, 40, Qt::yellow);
        surface.setPicture(picture);
        surface.ClearImageBuffers();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
    }
    void TearDown() override {
        QuestionService::instance().setScripted(false);
        QuestionService::instance().clear();
    }
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    // Answers the next file dialog with a name typed into it.
    static void AnswerFileDialog(const QString& typed) {
        QuestionService::instance().queueDialog([typed](QDialog& d) {
            if (auto* list = d.findChild<QListView*>("listView")) list->clearSelection();
            d.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            d.accept();
            return d.result();
        });
    }
    static ::Picture Decode(const QString& file) {
        ::Picture p;
        EXPECT_EQ(codec::LoadPicture(file.toStdString(), p), GpStatus::Ok) << file.toStdString();
        return p;
    }

    testsupport::TempDir dir;
    EditingSurface surface;
    Driver d{surface};
    QImage picture;
};

TEST_F(FilesTest, SaveQuestionStopsNewAfterACancelledSaveAs) {
    surface.setChanged(true);
    QuestionService::instance().queueAnswer(vb::vbYes);  // then Save As, which nobody answers
    surface.mnuNew->trigger();
    EXPECT_EQ(surface.Picture(), picture);
    EXPECT_TRUE(surface.Changed());
    const auto& h = QuestionService::instance().history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].text, "Do you want to save the changes?");
    EXPECT_EQ(h[0].buttons, vb::vbYesNoCancel | vb::vbExclamation);
    EXPECT_EQ(h[1].title, "Save As");

    // No goes on; without changes nothing is asked.
    QuestionService::instance().queueAnswer(vb::vbNo);
    surface.mnuNew->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 30, 20, Qt::white));
    EXPECT_EQ(surface.Picture().size(), QSize(60, 40));
    EXPECT_FALSE(surface.Changed());
    surface.mnuNew->trigger();
    EXPECT_EQ(QuestionService::instance().history().size(), 3u);
}

TEST_F(FilesTest, ADamagedPictureIsReportedAndKeepsPictureNameAndUndo) {
    d.tool(EditingSurface::Pencil);
    d.click({5, 5});
    surface.mFileName = "kept.bmp";
    testsupport::writeFile(dir.file("damaged.jpg"), std::string("\xFF\xD8\xFF\xE0 not really a jpeg", 22));
    QuestionService::instance().queueAnswer(vb::vbNo);
    surface.OpenImage(false, path("damaged.jpg"));
    const auto messages = testsupport::Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
              "Cannot open the file.\r\n\r\nThe file may be corrupt or not a valid picture file.");
    EXPECT_EQ(QuestionService::instance().history()[1].buttons, vb::vbOKOnly | vb::vbCritical);
    EXPECT_EQ(surface.mFileName, "kept.bmp");
    EXPECT_TRUE(IsColor(surface.Picture(), 5, 5, Qt::black));
    EXPECT_TRUE(surface.mnuUndo->isEnabled());
    EXPECT_TRUE(surface.Changed());
}

// A picture whose file read fails in the middle of its picture says why in the system's words, on
// a line of its own; one whose read the program's end stops says nothing. Either keeps the
// picture and its name.
TEST_F(FilesTest, AReadTheSystemFailsSaysWhyAndOneTheProgramsEndStopsSaysNothing) {
    surface.mFileName = "kept.bmp";
    ASSERT_TRUE(Blank(200, 150, Qt::red).save(path("failing.png")));
    const uint64_t middle = fs::file_size(dir.file("failing.png")) / 2;
    {
        const testsupport::ReadFault fault(dir.file("failing.png"), middle, EIO);
        surface.OpenImage(false, path("failing.png"));
    }
    EXPECT_EQ(testsupport::Messages(), std::vector<QString>{"Cannot open the file.\nInput/output error"});
    {
        const testsupport::ReadFault end(dir.file("failing.png"), middle,
                                         testsupport::ReadFault::EndOfProgram);
        surface.OpenImage(false, path("failing.png"));
    }
    EXPECT_EQ(testsupport::Messages().size(), 1u);
    EXPECT_EQ(surface.Picture(), picture);
    EXPECT_EQ(surface.mFileName, "kept.bmp");
}

// A named pipe chosen in the editor's own Open dialog is reported at once like a damaged file,
// and the editor goes on: the next open works.
TEST_F(FilesTest, APipeChosenInTheOpenDialogIsReportedAtOnce) {
    const std::string pipe = dir.file("pipe.png");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    AnswerFileDialog(QString::fromStdString(pipe));
    {
        testsupport::PipeWatchdog watchdog(pipe);
        surface.mnuOpen->trigger();
        EXPECT_TRUE(watchdog.Done()) << "the open waited for a writer";
    }
    EXPECT_EQ(testsupport::Messages(),
              std::vector<QString>{
                  "Cannot open the file.\r\n\r\nThe file may be corrupt or not a valid picture file."});
    EXPECT_EQ(surface.Picture(), picture);
    EXPECT_TRUE(surface.mFileName.isEmpty());

    ASSERT_TRUE(Blank(30, 20, Qt::red).save(path("next.png")));
    AnswerFileDialog(path("next.png"));
    surface.mnuOpen->trigger();
    EXPECT_EQ(surface.Picture().size(), QSize(30, 20));
    EXPECT_EQ(surface.mFileName, path("next.png"));
}

TEST_F(FilesTest, AJpegOpenedDrawnOnAndSavedStaysAJpeg) {
    QImage photo = Blank(80, 50, Qt::blue);
    ASSERT_TRUE(photo.save(path("photo.jpg"), "JPG"));
    AnswerFileDialog(path("photo.jpg"));
    surface.mnuOpen->trigger();
    EXPECT_EQ(surface.mFileName, path("photo.jpg"));
    EXPECT_EQ(surface.Picture().size(), QSize(80, 50));
    EXPECT_FALSE(surface.Changed());
    EXPECT_FALSE(surface.mnuUndo->isEnabled());
    d.tool(EditingSurface::Eraser);
    d.click({40, 25});
    EXPECT_TRUE(surface.Changed());
    EXPECT_TRUE(surface.mnuSave_Click());
    EXPECT_FALSE(surface.Changed());
    QImageReader reader(path("photo.jpg"));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), QSize(80, 50));
    EXPECT_GT(qRed(back.pixel(41, 24)), 200) << "the erased spot";
    EXPECT_LT(qRed(back.pixel(5, 5)), 60);
}

TEST_F(FilesTest, SaveFinishesTheSelectionAndTheOpenPolygonAndWritesNoFrame) {
    QImage marked = Blank(60, 40);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) marked.setPixel(x, y, qRgb(200, 0, 0));
    surface.setPicture(marked);
    surface.ClearImageBuffers();
    surface.mFileName = path("pic.bmp");
    d.tool(EditingSurface::SelectArea);
    d.drag({9, 9}, {20, 20});
    d.press({12, 12});
    d.move({42, 22});
    d.release({42, 22});
    ASSERT_EQ(surface.SelectionRect(), QRect(40, 20, 10, 10));
    EXPECT_TRUE(surface.mnuSave_Click());
    const QImage saved = effects::ImageFromPicture(Decode(path("pic.bmp")));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool placed = QRect(40, 20, 10, 10).contains(x, y);
            ASSERT_EQ(IsColor(saved, x, y, QColor(200, 0, 0)), placed) << x << "," << y;
            if (!placed) {
                ASSERT_TRUE(IsColor(saved, x, y, Qt::white)) << x << "," << y;
            }
        }

    d.tool(EditingSurface::Polygon);
    d.click({2, 2});
    d.click({30, 2});
    d.click({2, 30});
    ASSERT_TRUE(surface.mPolygonActive);
    EXPECT_TRUE(surface.mnuSave_Click());
    EXPECT_FALSE(surface.mPolygonActive);
    EXPECT_TRUE(IsColor(effects::ImageFromPicture(Decode(path("pic.bmp"))), 15, 2, Qt::black));
}

TEST_F(FilesTest, SaveAsAddsBmpAndAReadOnlyTargetIsAskedAboutFirst) {
    AnswerFileDialog(path("pic"));
    EXPECT_TRUE(surface.mnuSaveAs_Click());
    EXPECT_EQ(surface.mFileName, path("pic.bmp"));
    EXPECT_EQ(codec::DetectFormat(dir.file("pic.bmp")), codec::Format::Bmp);
    EXPECT_EQ(Decode(path("pic.bmp")).width, 60);

    // Each writer by the name's extension.
    for (const char* name : {"pic.png", "pic.gif", "pic.tif"}) {
        surface.mFileName = path(name);
        EXPECT_TRUE(surface.mnuSave_Click()) << name;
    }
    EXPECT_EQ(codec::DetectFormat(dir.file("pic.png")), codec::Format::Png);
    EXPECT_EQ(codec::DetectFormat(dir.file("pic.gif")), codec::Format::Gif);
    EXPECT_EQ(codec::DetectFormat(dir.file("pic.tif")), codec::Format::Tiff);

    const std::string locked = dir.file("locked.bmp");
    testsupport::writeFile(locked, "old content");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    surface.mFileName = path("locked.bmp");
    surface.setChanged(true);
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbNo);
    EXPECT_FALSE(surface.mnuSave_Click());
    EXPECT_TRUE(surface.Changed());
    EXPECT_EQ(testsupport::readFile(locked), "old content");
    ASSERT_EQ(testsupport::Messages().size(), 1u);
    EXPECT_EQ(testsupport::Messages()[0],
              "The file is read-only/hidden. \r\nAre you sure you want to write into the file and remove the "
              "read-only/hidden property?");
    QuestionService::instance().queueAnswer(vb::vbYes);
    EXPECT_TRUE(surface.mnuSave_Click());
    EXPECT_EQ(Decode(path("locked.bmp")).height, 40);
}

// A name the save refuses at once (behind another user's link in a shared folder) is not asked
// about when the chosen type's extension completes it: the refusal is the only message, and the
// file at the link's far end stays as it was.
TEST_F(FilesTest, SaveAsAsksNothingAboutACompletedNameBehindAnotherUsersLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    const testsupport::SharedFolders folders(fs::path(dir.file("links")));
    ASSERT_TRUE(folders.made);
    fs::create_directories(folders.secret / "sub");
    testsupport::writeFile(folders.secret / "sub" / "x.webp.bmp", "the owner's picture");
    const fs::path planted = folders.shared / "planted";
    ASSERT_TRUE(testsupport::PlantLink(folders.secret, planted, testsupport::kOtherUser));
    QuestionService::instance().queueAnswer(vb::vbYes);
    AnswerFileDialog(QString::fromStdString((planted / "sub" / "x.webp").string()));
    EXPECT_FALSE(surface.mnuSaveAs_Click());
    for (const QString& message : testsupport::Messages())
        EXPECT_FALSE(message.contains("already exists")) << message.toStdString();
    EXPECT_EQ(testsupport::readFile(folders.secret / "sub" / "x.webp.bmp"), "the owner's picture");
}

// A name the writers do not know gets the chosen type's extension, so the file's name says what
// it holds; the picture's file name changes only once a file was written.
TEST_F(FilesTest, SaveAsGivesAnUnknownExtensionTheChosenTypesAndKeepsTheNameOfAFailedWrite) {
    AnswerFileDialog(path("x.webp"));
    EXPECT_TRUE(surface.mnuSaveAs_Click());
    EXPECT_FALSE(fs::exists(dir.file("x.webp")));
    EXPECT_EQ(surface.mFileName, path("x.webp.bmp"));
    EXPECT_EQ(codec::DetectFormat(dir.file("x.webp.bmp")), codec::Format::Bmp);
    EXPECT_EQ(effects::ImageFromPicture(Decode(path("x.webp.bmp"))), picture);

    // The added extension names a file that exists: it is asked about, and No writes nothing.
    const QImage before = effects::ImageFromPicture(Decode(path("x.webp.bmp")));
    surface.setPicture(Blank(60, 40, Qt::blue));
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbNo);
    AnswerFileDialog(path("x.webp"));
    EXPECT_FALSE(surface.mnuSaveAs_Click());
    ASSERT_EQ(testsupport::Messages().size(), 1u);
    EXPECT_TRUE(testsupport::Messages()[0].startsWith("x.webp.bmp already exists."));
    EXPECT_EQ(effects::ImageFromPicture(Decode(path("x.webp.bmp"))), before);

    // A write that fails keeps the name the picture had.
    surface.setChanged(true);
    AnswerFileDialog(path("y.bmp"));
    {
        testsupport::FileSizeLimit full(1024);
        EXPECT_FALSE(surface.mnuSaveAs_Click());
    }
    EXPECT_EQ(surface.mFileName, path("x.webp.bmp"));
    EXPECT_TRUE(surface.Changed());
    EXPECT_FALSE(fs::exists(dir.file("y.bmp")));
}

// A Save As the system refuses says why in the words and the layout of the main window's save:
// the file as typed, and the system's reason on a line of its own; the picture keeps its name and
// its unsaved state, and nothing is left behind.
TEST_F(FilesTest, AFailedSaveAsSaysWhyAndKeepsTheNameAndTheChangedFlag) {
    testsupport::writeFile(dir.file("plain"), "a file, not a folder");
    fs::create_directories(dir.file("locked"));
    testsupport::LockedFolder locked(dir.file("locked"));
    testsupport::SmallDisk disk(16);
    if (disk.mounted()) testsupport::writeFile(disk.path() / "filler", std::string(14 * 1024, 'f'));
    struct Case {
        QString target;
        const char* reason;
        bool possible;
    };
    const Case cases[] = {
        {path("missing-folder/pic.bmp"), "No such file or directory", true},
        {path("plain/pic.bmp"), "Not a directory", true},
        // Root is kept out of the folder by its attributes, others by its mode.
        {path("locked/pic.bmp"), ::geteuid() == 0 ? "Operation not permitted" : "Permission denied",
         locked.effective()},
        {QString::fromStdString((disk.path() / "pic.bmp").string()), "No space left on device",
         disk.mounted()},
    };
    surface.setPicture(Blank(200, 150, Qt::blue));
    surface.mFileName = path("before.bmp");
    for (const Case& c : cases) {
        if (!c.possible) continue;
        SCOPED_TRACE(c.target.toStdString());
        QuestionService::instance().clear();
        surface.setChanged(true);
        AnswerFileDialog(c.target);
        EXPECT_FALSE(surface.mnuSaveAs_Click());
        EXPECT_TRUE(surface.Changed());
        EXPECT_EQ(surface.mFileName, path("before.bmp"));
        EXPECT_FALSE(fs::exists(c.target.toStdString()));
        ASSERT_EQ(testsupport::Messages().size(), 1u);
        EXPECT_EQ(testsupport::Messages()[0].toStdString(),
                  ("Failed to save the picture to the file: '" + c.target + "'\n" + c.reason).toStdString());
    }
}

// The editor's File > Save As takes a typed name as the main window's Save dialog does. The name
// of a folder that stands, typed with or without "/" at its end, and Enter enter that folder, and
// nothing is written. A name ending in "/" where no folder stands gets no extension and nothing is
// made: the save says why in the system's words, as the main window's does, under the name as
// typed. The picture keeps its name and its unsaved state.
TEST(EditorSaveAs, ATypedFolderIsEnteredAndANameEndingInASlashIsRefusedAsTyped) {
    auto& questions = QuestionService::instance();
    questions.clear();
    questions.setScripted(true);
    testsupport::TempDir dir;
    fs::create_directories(dir.file("sub"));
    frmPaint* editor = frmPaint::Get();
    editor->TakePicture(Blank(60, 40, Qt::yellow), QString::fromStdString(dir.path().string()));
    editor->show();
    EditingSurface* surface = editor->surface;
    struct Case {
        const char* typed;
        const char* reason;  // none: the dialog enters the folder
    };
    const Case cases[] = {
        {"sub", nullptr},
        {"sub/", nullptr},
        {"ednew/", "Is a directory"},
        {"ednew/pic.bmp/", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        questions.clear();
        surface->mFileName.clear();
        surface->setChanged(true);
        QString entered;
        questions.queueDialog([&](QDialog& d) {
            testsupport::TypeIntoFileDialogOnceShown(d, c.typed);
            if (d.isVisible()) {  // Enter left the dialog open: the folder it shows now
                entered = static_cast<QFileDialog&>(d).directory().absolutePath();
                d.reject();
            }
            return d.result();
        });
        surface->mnuSaveAs->trigger();
        EXPECT_EQ(entered.toStdString(), c.reason ? std::string() : dir.file("sub"));
        std::vector<std::string> said;
        for (const QString& message : testsupport::Messages()) said.push_back(message.toStdString());
        EXPECT_EQ(said, c.reason ? std::vector<std::string>{"Failed to save the picture to the file: '" +
                                                            dir.file(c.typed) + "'\n" + c.reason}
                                 : std::vector<std::string>{});
        EXPECT_TRUE(surface->Changed());
        EXPECT_EQ(surface->mFileName.toStdString(), "");
        EXPECT_TRUE(fs::is_empty(dir.file("sub")));
        // Anything written beside the folder is named, and goes before the next case.
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() == "sub") continue;
            ADD_FAILURE() << entry.path().filename() << " was written";
            fs::remove_all(entry.path());
        }
    }
    delete frmPaint::IfLoaded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    questions.setScripted(false);
    questions.clear();
}

TEST_F(FilesTest, PrintMakesOneJobWithTheCopyCountAndNoWorkFile) {
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testsupport::writeFile(dir.file("temp.bmp"), "the user's own file");
    const QString pdf = path("out.pdf");
    QuestionService::instance().queueDialog([pdf](QDialog& dlg) {
        QPrinter* printer = static_cast<QPrintDialog&>(dlg).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setCopyCount(3);
        return int(QDialog::Accepted);
    });
    surface.mnuPrint->trigger();
    EXPECT_EQ(chdir(old), 0);
    free(old);
    ASSERT_NE(surface.Printer(), nullptr);
    EXPECT_EQ(surface.Printer()->copyCount(), 3);
    EXPECT_EQ(testsupport::readFile(dir.file("temp.bmp")), "the user's own file");
    const std::string out = testsupport::readFile(pdf.toStdString());
    ASSERT_EQ(out.rfind("%PDF", 0), 0u);
    int pages = 0;
    for (size_t at = out.find("/Type /Page"); at != std::string::npos; at = out.find("/Type /Page", at + 1))
        pages += out.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(testsupport::Messages().empty());
    // A cancelled dialog prints nothing.
    surface.mnuPrint->trigger();
    EXPECT_TRUE(testsupport::Messages().empty());
}

TEST(MdlApi, ErrorBoxKindsAndChooseValue) {
    auto& q = QuestionService::instance();
    q.clear();
    q.setScripted(true);
    for (int kind : {0, 5, -1}) mdlAPI::ReportFileError(kind, "ignored");
    EXPECT_TRUE(q.history().empty());
    mdlAPI::ReportFileError(2, "ignored");
    mdlAPI::ReportFileError(4);
    ASSERT_EQ(q.history().size(), 2u);
    EXPECT_EQ(q.history()[0].text, "Cannot print the file.\r\n\r\nMake sure the print is ready.");
    EXPECT_EQ(q.history()[1].text,
              "Cannot drawing using the selected tool.\r\n\r\nThe needed file may be missing.");
    EXPECT_EQ(q.history()[1].buttons, vb::vbOKOnly | vb::vbCritical);
    EXPECT_EQ(mdlAPI::ChooseValue(true, 1, -1), 1);
    EXPECT_EQ(mdlAPI::ChooseValue(false, QString("a"), QString("b")), "b");
    q.setScripted(false);
    q.clear();
}

}  // namespace
