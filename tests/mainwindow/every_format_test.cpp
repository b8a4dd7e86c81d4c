// Every place that lists picture formats reads the one format table: the main window's Open and
// Save dialogs, its save-type list and its file lists, the savers, the batch wizard's type list
// and its run, the folder browser's file filter and lists, the picture search and the paint
// editor. The windows show the designed texts, and each row of the table reaches every list it
// belongs in, so a row added to the table is checked here with no change to this file.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "batch/BatchEngine.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/BrowserWindow.h"
#include "browsers/frmFileFilter.h"
#include "browsers/frmMainFolders.h"
#include "browsers/frmSearch.h"
#include "controls/FileListBox.h"
#include "editor/EditingSurface.h"
#include "output/SaverObject.h"
#include "platform/PictureFormats.h"
#include "shell/FileDialogQuestions.h"

using namespace mwtest;
using pictureformats::PictureFormat;
namespace fs = std::filesystem;

namespace {

// The name filter a file dialog shows for one entry; the dialog folds runs of blanks into one.
QString Shown(const QString& caption, const QString& patterns) {
    // simplified() also trims both ends, so blanks at the edges of a caption or pattern text never
    // decide a comparison.
    return filedialog::NameFilter(caption, patterns).simplified();
}

QString Shown(const pictureformats::FilterEntry& entry) {
    return Shown(QString::fromUtf8(entry.caption), QString::fromUtf8(entry.patterns));
}

// The name filters a file dialog shows for a filter string ("caption|patterns|...").
QStringList NameFilters(const QString& filter) {
    // Fields alternate between caption and patterns. The loop needs a full pair, so "A|*.a|B"
    // gives one name and an empty string gives none.
    const QStringList fields = filter.split('|');
    QStringList names;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) names << Shown(fields[i], fields[i + 1]);
    return names;
}

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// Splitting lets the tests match whole entries: in a list "*.tif" is not found just because
// "*.tiff" is there. Empty parts are skipped, so an empty pattern gives an empty list instead of
// one blank entry.
QStringList Wildcards(const QString& pattern) {
    return pattern.split(';', Qt::SkipEmptyParts);
}

QStringList WildcardsOf(const PictureFormat& format) {
    return Wildcards(QString::fromStdString(pictureformats::Wildcards(format)));
}

// Each helper opens one window or dialog, copies out its texts and leaves nothing open that it
// created itself, so the tests can call them in any order and compare plain string lists.
class EveryFormat : public MainWindowTest {
protected:
    void TearDown() override {
        // The extra windows go before the base fixture takes the main window down. Deletions
        // posted with deleteLater() wait for an event loop, so they are delivered by hand here.
        frmMultiEditWiz::Unload();
        frmMainFolders::instance().Unload();
        frmFileFilter::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // The name filters of the next file dialog, which is then cancelled.
    static void NoteFilters(QStringList& filters) {
        // The answer must be queued before the action that opens the dialog. The list is captured
        // by reference, so it has to outlive that dialog, and the cast throws if a dialog of
        // another type turns up.
        QuestionService::instance().queueDialog([&filters](QDialog& d) {
            filters = dynamic_cast<QFileDialog&>(d).nameFilters();
            return int(QDialog::Rejected);
        });
    }

    QStringList OpenDialogFilters() {
        QStringList filters;
        NoteFilters(filters);
        // The queued answer runs inside this call, so the list is filled when the click returns.
        // It stays empty if no file dialog opens.
        window->mnuOpenFile2_Click();
        return filters;
    }

    QStringList SaveDialogFilters() {
        // Export needs a picture to offer for saving, so a small pattern is opened when the canvas
        // holds none. A picture already there is kept.
        if (window->Canvas->DIB.hDIB() == 0) OpenPattern(20, 10);
        QStringList filters;
        NoteFilters(filters);
        window->Export(QString());
        return filters;
    }

    QStringList WizardTypes() {
        frmMultiEditWiz& wizard = frmMultiEditWiz::Load(window);
        // The texts are copied before the wizard is unloaded, since the combo box goes with it.
        // Pending deletions are then run so that the old window is gone before another one is
        // loaded.
        const QStringList items = Items(*wizard.cboImageType);
        frmMultiEditWiz::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return items;
    }

    static QString BrowserListPattern() { return frmMainFolders::instance().Window().filFiles->Pattern(); }

    // The editor's Open and Save As dialogs.
    static void EditorFilters(QStringList& open, QStringList& save) {
        EditingSurface surface;
        // One answer is queued just ahead of each action, so the first dialog fills `open` and the
        // second fills `save`.
        NoteFilters(open);
        surface.OpenImage(true, QString());
        NoteFilters(save);
        surface.mnuSaveAs_Click();
    }

    // Saves the picture on screen through the Save dialog's entry `caption` as `name`.
    bool SaveAs(const QString& caption, const QString& name) {
        QuestionService::instance().queueDialog([caption, name](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            // The entry is found by its exact text. A caption the dialog does not offer cancels
            // the save, which the caller sees as a failed result.
            const int entry = types->findText(caption);
            if (entry < 0) return int(QDialog::Rejected);
            types->setCurrentIndex(entry);
            // Qt sends textActivated only when a user picks an entry, not on setCurrentIndex(), so
            // it is sent by hand to make the dialog take up the new type.
            emit types->textActivated(caption);
            TypeName(d, name);
            d.accept();
            // A file dialog can stay open after accept() if the name does not suit it, so its real
            // result is returned instead of an assumed Accepted.
            return d.result();
        });
        // A saver that asks more of the user (the icon creator) is answered with OK.
        QuestionService::instance().queueDialog([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        const bool saved = window->Export(QString());
        // Most formats ask no second question, so the spare OK answer may still be queued. Left
        // there, it would answer the next dialog that opens.
        QuestionService::instance().clear();
        return saved;
    }
};

// The expected texts are written out here and not read from the table, because a comparison with
// the table would change along with it. Whole lists are compared, so an added, dropped or moved
// entry shows up too.
TEST_F(EveryFormat, TheWindowsShowTheDesignedTypeTexts) {
    EXPECT_EQ(OpenDialogFilters(),
              NameFilters(
                  "Supported files|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif|Bitmap files (*.bmp)|*.bmp|GIF "
                  "files (*.gif)|*.gif|JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|*.png|TIFF "
                  "files (*.tif)|*.tif"));
    // The Save list is not the Open list with other captions: JPEG offers only *.jpg here, and
    // ICON appears only here.
    EXPECT_EQ(SaveDialogFilters(),
              NameFilters("Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg)|*.jpg|PNG "
                          "(*.png)|*.png|TIFF (*.tif)|*.tif|ICON (*.ico)|*.ico"));
    EXPECT_EQ(Items(*window->cboFileType),
              (QStringList{"JPEG .jpg", "GIF .gif", "PNG .png", "TIFF .tif", "Bitmap .bmp"}));
    EXPECT_EQ(WizardTypes(), (QStringList{"Keep Original File Type", "JPEG (*.jpg)", "GIF (*.gif)",
                                          "PNG (*.png)", "TIFF (*.tif)", "BMP (*.bmp)"}));

    // The file filter's type boxes, two a row under the box that turns them on.
    const struct {
        const char* name;
        const char* caption;
        int row, column;
    } boxes[] = {{"chkJPEG", "JPEG (*.jpg, *.jpeg)", 1, 0},
                 {"chkGIF", "GIF (*.gif)", 1, 1},
                 {"chkTIFF", "TIFF (*.tif)", 2, 0},
                 {"chkBMP", "BMP (*.bmp)", 2, 1},
                 {"chkPNG", "PNG (*.png)", 3, 0}};
    frmFileFilter& filter = frmFileFilter::Get();
    for (const auto& b : boxes) {
        auto* box = filter.findChild<QCheckBox*>(b.name);
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->text(), b.caption);
        auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
        ASSERT_NE(grid, nullptr);
        // The starting values of -1 match no expected cell, so a box that the grid does not hold
        // cannot pass. The position comes from the layout, so the window need not be shown.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        EXPECT_EQ(row, b.row) << b.name;
        EXPECT_EQ(column, b.column) << b.name;
    }
    // Five type boxes and four use boxes make nine, so a type box missing from the list above
    // fails here.
    EXPECT_EQ(filter.findChildren<QCheckBox*>().size(), std::size(boxes) + 4) << "and the four use boxes";

    QStringList editorOpen, editorSave;
    EditorFilters(editorOpen, editorSave);
    EXPECT_EQ(editorOpen, NameFilters("All Picture Files|*.bmp;*.dib;*.gif;*.jpg;*.ico;*.cur|Bitmaps "
                                      "(*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|JPEG Images "
                                      "(*.jpg)|*.jpg|Icons (*.ico;*.cur)|*.ico;*.cur|All Files (*.*)|*.*"));
    EXPECT_EQ(editorSave, NameFilters("Bitmap Files (*.bmp) |*.bmp"));

    // The file lists keep their designed patterns, and the types added since after them.
    EXPECT_EQ(window->filHidden->Pattern(),
              "*.bmp;*.dib;*.rle;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur;*.jpeg;*.png;*.tif;*.tiff");
    // The next three lists hold the same seven wildcards in three different orders. Whole strings
    // are compared to fix each order, while the test below splits them and looks only at
    // membership.
    EXPECT_EQ(window->lstsearch->Pattern(), "*.jpg;*.png;*.bmp;*.gif;*.jpeg;*.tif;*.tiff");
    EXPECT_EQ(frmFileFilter::kDefaultPattern, "*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.png");
    EXPECT_EQ(BrowserListPattern(), "*.tif;*.tiff;*.png;*.bmp;*.gif;*.jpg;*.jpeg");
}

TEST_F(EveryFormat, EachRowOfTheTableReachesEveryListItBelongsIn) {
    // The lists are read once, before the loop, because they do not depend on the row being
    // checked. Only the saving, the type selection and the filter boxes are exercised again for
    // each row.
    const QStringList open = OpenDialogFilters();
    const QStringList save = SaveDialogFilters();
    const QStringList saveTypes = Items(*window->cboFileType);
    const QStringList wizardTypes = WizardTypes();
    const QStringList browserList = Wildcards(BrowserListPattern());
    const QStringList strip = Wildcards(window->filHidden->Pattern());
    const QStringList nextPrevious = Wildcards(window->lstsearch->Pattern());
    const QStringList unfiltered = Wildcards(frmFileFilter::kDefaultPattern);
    QStringList editorOpen, editorSave;
    EditorFilters(editorOpen, editorSave);
    EditingSurface editor;
    // One small picture serves every row: the editor is given a new file name for each save and
    // draws nothing in between.
    editor.setPicture([] {
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture;
    }());
    const std::string pics = home.folder() + "pics/";
    fs::create_directories(pics);

    for (const PictureFormat& format : pictureformats::All()) {
        // All rows run in one test, so the trace names the row a failure belongs to.
        SCOPED_TRACE(format.name);
        const QStringList wildcards = WildcardsOf(format);
        for (const QString& w : wildcards)
            EXPECT_TRUE(strip.contains(w)) << "the strip lists " << w.toStdString();

        if (format.openFilter) {
            // The dialog's patterns and the row's wildcards are checked apart because they can
            // differ: the Open dialog shows only *.tif for TIFF, while the file lists also hold
            // *.tiff.
            const QStringList patterns = QString::fromUtf8(format.openFilter.patterns).split(';');
            EXPECT_TRUE(open.contains(Shown(format.openFilter)));
            for (const QString& p : patterns) {
                // front() is the "Supported files" entry, a single string, so this looks for the
                // pattern inside its text and not among list items.
                EXPECT_TRUE(open.front().contains(p)) << "Supported files: " << p.toStdString();
                // Dropping the leading "*." and raising the case turns "*.jpeg" into "JPEG", the
                // form handed to the search.
                QString extension = p.mid(2).toUpper();
                EXPECT_TRUE(frmSearch::CheckExtension(extension)) << p.toStdString();
            }
            for (const QString& w : wildcards) {
                EXPECT_TRUE(browserList.contains(w)) << w.toStdString();
                EXPECT_TRUE(nextPrevious.contains(w)) << w.toStdString();
            }
        }

        if (format.saveFilter) {
            EXPECT_TRUE(save.contains(Shown(format.saveFilter)));
            // The Save dialog's entry reaches the format's saver, which writes the format.
            const QString name = QString::fromStdString(pics + "each_" + format.name);
            // The name is given without an extension, yet the file is looked for under the
            // format's main one, so this also checks that saving adds it. A failed save ends the
            // test, as there would be no file to examine.
            ASSERT_TRUE(SaveAs(format.saveFilter.caption, name));
            EXPECT_EQ(codec::DetectFormat(
                          (name + "." + pictureformats::MainExtension(format).c_str()).toStdString()),
                      format.kind);
        }
        if (format.saveType) {
            // The type's main text and each of its aliases must produce a saver. A row without
            // aliases simply runs the loop zero times.
            EXPECT_NE(CreateSaver(format.saveType), nullptr);
            for (const QString& alias :
                 QString::fromUtf8(format.saveTypeAliases).split('|', Qt::SkipEmptyParts))
                EXPECT_NE(CreateSaver(alias), nullptr) << alias.toStdString();
        }
        // Comparing with the flag checks both directions: a type that should be listed must be
        // there, and one that should not be must be absent.
        EXPECT_EQ(saveTypes.contains(format.saveType), format.inSaveTypeList);
        if (format.inSaveTypeList) {
            for (const std::string& extension : pictureformats::Extensions(format)) {
                // The selection is cleared before each extension. Otherwise the entry chosen for
                // the previous one, "JPEG .jpg" after a .jpg name, would still be showing and
                // could pass for the answer to .jpeg.
                window->cboFileType->setCurrentIndex(-1);
                window->SetExtDef(QString::fromStdString("/p/a." + extension));
                EXPECT_EQ(window->cboFileType->currentText(), format.saveType) << extension;
            }
        }

        EXPECT_EQ(wizardTypes.contains(format.wizardType), format.wizardType != nullptr);
        if (format.wizardType) {
            const batch::OutputType type = batch::OutputTypeFromText(format.wizardType);
            // Comparing the numbers holds the two enums together: for every type the wizard
            // offers, the batch value must equal the table's kind.
            EXPECT_EQ(int(type), int(format.kind));
            const std::string own = pictureformats::MainExtension(format);
            // A chosen output type overrides the source's extension, here "png". With Keep, the
            // source's own extension decides, and any spelling of it, even in capitals, comes out
            // as the row's main one.
            EXPECT_EQ(batch::OutputExtension("png", type), own);
            for (const std::string& extension : pictureformats::Extensions(format))
                EXPECT_EQ(batch::OutputExtension(QString::fromStdString(extension).toUpper().toStdString(),
                                                 batch::OutputType::Keep),
                          own);
        }

        if (format.filterBox) {
            // Each row starts from a newly loaded window, so ticks made for the previous row are
            // not carried along.
            frmFileFilter::Unload();
            frmFileFilter& filter = frmFileFilter::Get();
            // The box that turns the type boxes on is clicked first, because click() does nothing
            // on a disabled button.
            filter.chkFileTypeUse->click();
            // Only boxes in the wrong state are clicked, which leaves the row's own box as the one
            // ticked besides the use box. This also switches off the other use boxes, so no other
            // condition is left on.
            for (QCheckBox* box : filter.findChildren<QCheckBox*>())
                if (box != filter.chkFileTypeUse &&
                    box->isChecked() != (box->objectName() == format.filterBox))
                    box->click();
            EXPECT_EQ(filter.findChild<QCheckBox*>(format.filterBox)->text(), format.filterBoxCaption);
            // With one type ticked, the pattern must be exactly that row's wildcards, in the
            // table's order. The default pattern only has to contain them.
            EXPECT_EQ(Wildcards(filter.FilePattern()), wildcards);
            for (const QString& w : wildcards) EXPECT_TRUE(unfiltered.contains(w)) << w.toStdString();
        }

        if (format.editorOpenFilter) {
            EXPECT_TRUE(editorOpen.contains(Shown(format.editorOpenFilter)));
        }
        if (format.editorSaveFilter) {
            EXPECT_TRUE(editorSave.contains(Shown(format.editorSaveFilter)));
        }
        // The editor writes each format by any name its files go by.
        if (format.writable()) {
            for (const std::string& extension : pictureformats::Extensions(format, true)) {
                // No dialog answer is queued: with a file name set, Save writes straight to it.
                // The extension is the only thing that changes between saves, so it must be what
                // selects the format found in the file.
                editor.mFileName = QString::fromStdString(pics + "drawn." + extension);
                ASSERT_TRUE(editor.mnuSave_Click()) << extension;
                EXPECT_EQ(codec::DetectFormat(editor.mFileName.toStdString()), format.kind) << extension;
            }
        }
    }
}

}  // namespace
