// The plain Open and Save-as dialogs, driven through the question service.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QTest>

#include "MainWindowStandIn.h"
#include "shell/mCommonDialog.h"
#include "support/FileDialogTyping.h"

namespace {

using namespace mCommonDialog;

// Built from a QChar because a "\0" inside a plain literal would end the string there; QString
// carries its own length, so joined pieces keep their embedded NULs.
const QString kNul(QChar(0));
const QString kFilter = "JPEG Files (*.JPG)|*.JPG|All Files (*.*)|*.*";

// The cast is to a reference, so a dialog of another type throws std::bad_cast instead of yielding
// a null pointer.
QFileDialog& AsFileDialog(QDialog& d) {
    return dynamic_cast<QFileDialog&>(d);
}

TEST(CommonDialogFilter, EntriesAndNulTrimming) {
    // The NUL form holds description and pattern in turn, each ended by a NUL, with one more NUL
    // closing the list.
    const QString prepared =
        "JPEG Files (*.JPG)" + kNul + "*.JPG" + kNul + "All Files (*.*)" + kNul + "*.*" + kNul + kNul;
    // Indexes count entries from 1, not strings: 2 skips the first description and its pattern.
    // With two entries, 3 lies past the end and gives an empty string, as 0 and -1 do. The last
    // case shows that an entry needs no closing NUL to be found.
    struct Case {
        QString filter;
        int index;
        QString expected;
    } cases[] = {
        {prepared, 1, "JPEG Files (*.JPG)" + kNul + "*.JPG"},
        {prepared, 2, "All Files (*.*)" + kNul + "*.*"},
        {prepared, 3, ""},
        {prepared, 0, ""},
        {prepared, -1, ""},
        {"", 1, ""},
        {"Text" + kNul + "*.txt;*.text", 1, "Text" + kNul + "*.txt;*.text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(FilterEntryAt(c.filter, c.index), c.expected);
    }
    // The cut falls at the first NUL, so whatever follows it is dropped, and a leading NUL leaves
    // nothing.
    EXPECT_EQ(TrimAtNul("photo.jpg" + kNul + kNul + "junk"), "photo.jpg");
    EXPECT_EQ(TrimAtNul("no nul"), "no nul");
    EXPECT_EQ(TrimAtNul(kNul + "x"), "");
}

// Holds the dialogs' arguments as members, since the calls write results back into them. They keep
// those results until set again, so a test that opens a dialog repeatedly must refill them before
// each call.
class CommonDialog : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        folder = QString::fromStdString(pics.path().string());
        QImage(8, 8, QImage::Format_RGB32).save(folder + "/photo.jpg", "JPG");
    }

    // Open with every argument; returns the result and keeps the written-back values.
    bool Open(bool mustExist = true, bool multi = false, bool readOnly = false) {
        // The values pass through members so that a test can read them after the call; `this->` is
        // needed because the parameter hides the member of the same name.
        fileMustExist = mustExist;
        multiSelect = multi;
        this->readOnly = readOnly;
        return ShowOpenDialog(fileName, fileTitle, fileMustExist, multiSelect, this->readOnly, hideReadOnly,
                              filter, filterIndex, initialFolder, title, defaultExtension, owner, flags);
    }
    bool Save(bool overwrite) {
        overwritePrompt = overwrite;
        return ShowSaveDialog(fileName, fileTitle, overwritePrompt, filter, filterIndex, initialFolder, title,
                              defaultExtension, owner, flags);
    }

    testsupport::TempDir pics;
    QString folder;
    QString fileName, fileTitle, filter = kFilter, initialFolder, title = "Pick one", defaultExtension;
    bool fileMustExist = true, multiSelect = false, readOnly = false, hideReadOnly = false,
         overwritePrompt = false;
    int32_t filterIndex = 1, owner = -1, flags = 0;
};

TEST_F(CommonDialog, OpenGivesThePathTitleAndChosenFilterEntry) {
    QStringList seenFilters;
    QString seenTitle;
    // Starts at a mode the test does not expect, so the check below also fails if the handler
    // never runs.
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;
    // The handler plays the user while Open() is running, so it has to be queued first. It only
    // records what the dialog shows; the checks follow once the call has returned.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        seenFilters = fd.nameFilters();
        seenTitle = fd.windowTitle();
        seenMode = fd.fileMode();
        // Picks the second entry although the dialog starts on the first, so that the written-back
        // index and filter must change. value() gives an empty string if the list is too short.
        fd.selectNameFilter(seenFilters.value(1));
        fd.selectFile(folder + "/photo.jpg");
        d.accept();
        return d.result();
    });
    initialFolder = folder;
    flags = OFN_ENABLEHOOK;  // hooks are the dialog's own business and are dropped
    EXPECT_TRUE(Open(true, false, true));

    // The pattern is appended in brackets even where the description already names it, and "*.*"
    // becomes "*", which also matches names without a dot.
    EXPECT_EQ(seenFilters, (QStringList{"JPEG Files (*.JPG) (*.JPG)", "All Files (*.*) (*)"}));
    EXPECT_EQ(seenTitle, "Pick one");
    EXPECT_EQ(seenMode, QFileDialog::ExistingFile);
    EXPECT_EQ(fileName, folder + "/photo.jpg");
    EXPECT_EQ(fileTitle, "photo.jpg");
    // The whole list passed in is replaced by the one chosen entry, in NUL form.
    EXPECT_EQ(filter, "All Files (*.*)" + kNul + "*.*");
    EXPECT_EQ(filterIndex, 2);
    // The flags come back rebuilt from the switches: must-exist and read-only were true, and the
    // hook bit passed in is gone.
    EXPECT_EQ(flags, OFN_FILEMUSTEXIST | OFN_READONLY);
    EXPECT_TRUE(readOnly);  // no read-only box: it comes back as it went in
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "mCommonDialog");
}

TEST_F(CommonDialog, ColonSeparatesEntriesAndMultipleSelectionGivesTheFolder) {
    QImage(4, 4, QImage::Format_RGB32).save(folder + "/second.jpg", "JPG");
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;
    QStringList seenFilters;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        seenMode = fd.fileMode();
        seenFilters = fd.nameFilters();
        // One string carries both names, each quoted and separated by a space, relative to the
        // initial folder.
        fd.selectFile("\"photo.jpg\" \"second.jpg\"");
        d.accept();
        return d.result();
    });
    // Here a colon parts description from patterns, a bar parts entries and a semicolon parts
    // patterns, which the dialog shows separated by spaces.
    filter = "Pictures:*.jpg;*.png|Text:*.txt";
    filterIndex = 2;  // selected at the start and kept
    initialFolder = folder;
    EXPECT_TRUE(Open(false, true));
    EXPECT_EQ(seenMode, QFileDialog::ExistingFiles);
    EXPECT_EQ(seenFilters, (QStringList{"Pictures (*.jpg *.png)", "Text (*.txt)"}));
    // With two files chosen, only their folder comes back, without a name.
    EXPECT_EQ(fileName, folder);
    EXPECT_EQ(filter, "Text" + kNul + "*.txt");
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(flags, OFN_ALLOWMULTISELECT);
}

TEST_F(CommonDialog, CancelClearsEverythingAndLeavesTheIndexPerDialog) {
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "Open" : "Save");
        // Refilled on each pass with non-empty values, because the cancelled dialog before has
        // emptied them and the checks must see them cleared again.
        fileName = folder + "/photo.jpg";
        fileTitle = "photo.jpg";
        filter = kFilter;
        filterIndex = 2;
        flags = OFN_HIDEREADONLY;
        // Nothing queued: the dialog is cancelled.
        EXPECT_FALSE(open ? Open() : Save(true));
        EXPECT_TRUE(fileName.isEmpty());
        EXPECT_TRUE(fileTitle.isEmpty());
        EXPECT_TRUE(filter.isEmpty());
        EXPECT_EQ(flags, 0);
        // Both start from 2, so neither result can be a value left untouched: a cancelled Open
        // gives -1, a cancelled Save 0.
        EXPECT_EQ(filterIndex, open ? -1 : 0);
    }
}

TEST_F(CommonDialog, MissingFileIsRefusedWhenItMustExist) {
    bool acceptedMissing = true;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        QFileDialog& fd = AsFileDialog(d);
        fd.selectFile(folder + "/nothere.jpg");
        // Accepting a missing file leaves the dialog open, so its result is read at once and
        // reject() then ends it.
        d.accept();
        acceptedMissing = d.result() == QDialog::Accepted;
        d.reject();
        return d.result();
    });
    initialFolder = folder;
    EXPECT_FALSE(Open(true));
    EXPECT_FALSE(acceptedMissing);
    ASSERT_GE(QuestionService::instance().history().size(), 1u);
    EXPECT_TRUE(QuestionService::instance().history()[0].text.startsWith("nothere.jpg\nFile not found."));
}

TEST_F(CommonDialog, SaveAsksBeforeReplacingOnlyWithTheOverwritePrompt) {
    struct Case {
        bool prompt;
        int answer;  // 0: no question expected
        bool chosen;
    } cases[] = {{true, vb::vbNo, false}, {true, vb::vbYes, true}, {false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prompt << " " << c.answer);
        // Drops the previous case's records, so that the questions counted below belong to this
        // case alone.
        QuestionService::instance().clear();
        if (c.answer) QuestionService::instance().queueAnswer(c.answer);
        QuestionService::instance().queueDialog([&](QDialog& d) {
            AsFileDialog(d).selectFile(folder + "/photo.jpg");
            d.accept();
            // After a No the dialog has not been accepted and must be cancelled here, which makes
            // Save() return false and leaves the name empty.
            if (d.result() != QDialog::Accepted) d.reject();
            return d.result();
        });
        fileName.clear();
        flags = 0;
        filter = kFilter;
        filterIndex = 1;
        initialFolder = folder;
        EXPECT_EQ(Save(c.prompt), c.chosen);
        EXPECT_EQ(fileName, c.chosen ? folder + "/photo.jpg" : QString());
        const auto& asked = QuestionService::instance().history();
        int questions = 0;
        for (const auto& r : asked) {
            // The history also records the dialog itself, so only message boxes count as
            // questions.
            if (r.kind != "MsgBox") continue;
            ++questions;
            EXPECT_EQ(r.text, "photo.jpg already exists.\nDo you want to replace it?");
        }
        EXPECT_EQ(questions, c.answer ? 1 : 0);
        if (c.chosen) {
            // A successful save sets the hide-read-only bit although the flags went in as 0; the
            // overwrite bit follows the prompt switch.
            EXPECT_EQ(flags, OFN_HIDEREADONLY | (c.prompt ? OFN_OVERWRITEPROMPT : 0));
        }
    }
}

TEST_F(CommonDialog, SaveAddsTheDefaultExtension) {
    QuestionService::instance().queueDialog([&](QDialog& d) {
        AsFileDialog(d).selectFile(folder + "/new");
        d.accept();
        return d.result();
    });
    // Given without a dot, which the dialog supplies: "new" becomes "new.png" in both the path and
    // the title.
    defaultExtension = "png";
    EXPECT_TRUE(Save(true));
    EXPECT_EQ(fileName, folder + "/new.png");
    EXPECT_EQ(fileTitle, "new.png");
}

}  // namespace

// A name typed with "/" at its end names a folder and gets no extension: a folder that stands is
// entered, as a folder picked in the list is, and so is one typed without the "/"; a name where
// none stands is handed back as typed, for the save to refuse with the system's reason under the
// name the user gave.
TEST_F(CommonDialog, SaveAddsNoExtensionToANameEndingInASlash) {
    QDir(folder).mkdir("sub");
    struct Case {
        QString typed;
        QString chosen;   // empty: nothing chosen
        QString entered;  // the folder the dialog showed after Enter, while still open
    } cases[] = {
        {"newdir/", folder + "/newdir/", ""},
        {"newdir/x.jpg/", folder + "/newdir/x.jpg/", ""},
        {"sub/", "", folder + "/sub"},
        {"sub", "", folder + "/sub"},
    };
    // Set so that an extension wrongly added to a name ending in a slash would show up in the
    // result.
    defaultExtension = "png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString entered;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            testsupport::TypeIntoFileDialogOnceShown(d, c.typed);
            // A dialog still visible after Enter has gone into the folder instead of closing, so
            // its directory is noted and it is cancelled. For "newdir/" it has already closed, and
            // `entered` stays empty.
            if (d.isVisible()) {
                entered = AsFileDialog(d).directory().absolutePath();
                d.reject();
            }
            return d.result();
        });
        initialFolder = folder;
        fileName.clear();
        EXPECT_EQ(Save(true), !c.chosen.isEmpty());
        EXPECT_EQ(fileName.toStdString(), c.chosen.toStdString());
        EXPECT_EQ(entered.toStdString(), c.entered.toStdString());
    }
}

// The Save-as dialog offers its name selected, as desktop file dialogs do, even when its folder
// is read before it gets the focus: a path the user types replaces that name.
TEST_F(CommonDialog, SaveOffersItsNameSelectedSoATypedPathReplacesIt) {
    // The folder of the typed path must exist, so that only the handling of the offered name is
    // tested.
    QDir(folder).mkdir("other");
    const QString typed = folder + "/other/typed.jpg";
    testsupport::TypedName name;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        name = testsupport::TypeIntoFileDialogOnceShown(d, typed);
        return d.result();
    });
    // The full path goes in, yet the name box is expected to offer just "photo.jpg". Were that
    // name not selected, the typed path would be joined to it instead of replacing it.
    fileName = folder + "/photo.jpg";
    EXPECT_TRUE(Save(false));
    EXPECT_EQ(name.offered, "photo.jpg");
    EXPECT_EQ(name.selected, "photo.jpg");
    EXPECT_EQ(fileName, typed);
    EXPECT_TRUE(QuestionService::instance().history().size() == 1u);
}
