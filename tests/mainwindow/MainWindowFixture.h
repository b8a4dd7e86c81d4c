#pragma once
// The real main window, loaded headless over fresh user folders (settings store, data and
// work folder), with every question answered from the test's script; and small pictures the
// tests write in each format.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmVeskServices.h"
#include "output/PictureBox.h"
#include "output/SaverHost.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/QuickSizes.h"
#include "shell/basThumbsMain.h"
#include "support/TestSupport.h"

namespace mwtest {

// A w x h picture whose pixels differ from their neighbours (bottom-up BGRX).
inline Picture Pattern(int w, int h, int seed = 1) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 32;
    p.bits.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.bits.data() + (static_cast<size_t>(y) * w + x) * 4;
            px[0] = static_cast<uint8_t>((x * 7 + seed * 13) & 0xFF);
            px[1] = static_cast<uint8_t>((y * 11 + x * 3) & 0xFF);
            px[2] = static_cast<uint8_t>((x * y + seed * 5) & 0xFF);
            px[3] = 0;
        }
    return p;
}

// The launchers' promise: the wizard is up in `mode` on its first page, owned by the main
// window. The wizard is unloaded again afterwards.
inline void ExpectWizardOpened(const std::string& mode, QWidget* owner) {
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    ASSERT_NE(wizard, nullptr) << mode;
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->parentWidget(), owner);
    EXPECT_EQ(gMultiEditType, mode);
    EXPECT_EQ(wizard->CurrentStep, frmMultiEditWiz::Page::Welcome);
    EXPECT_EQ(wizard->ShownPage(), frmMultiEditWiz::Page::Welcome);
    EXPECT_FALSE(wizard->cmdBack->isVisible());
    frmMultiEditWiz::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline PixelView View(const Picture& p) {
    return PixelView{p.width, p.height, p.bits.data()};
}

// The pixels of a working image without the fourth byte.
inline std::vector<uint8_t> Rgb(const uint8_t* bits, int w, int h) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        out.insert(out.end(), bits + i * 4, bits + i * 4 + 3);
    return out;
}
inline std::vector<uint8_t> Rgb(const cDib& d) {
    return Rgb(d.lpBits(), d.Width(), d.Height());
}
inline std::vector<uint8_t> Rgb(const Picture& p) {
    return Rgb(p.bits.data(), p.width, p.height);
}

// Types a name into a file dialog's name box as a user does: the list's selection follows the
// name box (offscreen the box never has the focus that makes the dialog drop it).
inline void TypeName(QDialog& dialog, const QString& name) {
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!box) {
        ADD_FAILURE() << dialog.objectName().toStdString() << " has no name box";
        return;
    }
    if (auto* list = dialog.findChild<QListView*>("listView")) list->clearSelection();
    box->setText(name);
}

// The place of a format's entry in the type list of the main window's Save dialog: the table's
// order of the formats that dialog offers.
inline int SaveDialogIndex(codec::Format format) {
    const std::vector<const pictureformats::PictureFormat*> types =
        pictureformats::OfferedIn(&pictureformats::PictureFormat::saveFilter);
    const auto at = std::find(types.begin(), types.end(), pictureformats::Of(format));
    EXPECT_NE(at, types.end()) << codec::FormatName(format) << " is not offered";
    return int(at - types.begin());
}

// The messages the question service showed, in order.
inline std::vector<QString> Messages() {
    std::vector<QString> out;
    for (const auto& r : QuestionService::instance().history())
        if (r.kind == "MsgBox") out.push_back(r.text);
    return out;
}

class MainWindowTest : public ::testing::Test {
protected:
    // False: the window's load finds an empty store and writes the presets itself.
    virtual bool SeedPresets() const { return true; }

    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            savedEnv_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        }
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        gIniPath.clear();
        ASSERT_TRUE(platform::StartFolders());
        for (auto& row : gUndoTable) row = {};
        gPictureChanged = false;
        gCurrentFile.clear();
        gImageFolder.clear();
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        basThumbs::hooks().end = [this] { ++ends; };
        if (SeedPresets()) {
            // The built-in presets written in one go, as the window's first load writes them.
            std::string ini = "[Custom Sizes]\n";
            for (const auto& p : QuickSizes::BuiltIn())
                ini += (p.name + "=" + QuickSizes::Record(p) + "\n").toStdString();
            const std::filesystem::path store = settings::SettingsFilePath(settings::kAppName);
            std::filesystem::create_directories(store.parent_path());
            testsupport::writeFile(store, ini);
        }
        window = new frmVesk;
        frmVesk* w = window;
        mainwindow_services::SetFactory([w] { return &w->Services(); });
        saverhost::Register(&w->Services());
        window->Show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        delete window;
        window = nullptr;
        mainwindow_services::Reset();
        saverhost::Register(nullptr);
        basThumbs::hooks().end = nullptr;
        QuestionService::instance().clear();
        platform::RemoveWorkFolder();
        gIniPath.clear();
        for (const auto& [name, value] : savedEnv_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Writes a picture file of the format its extension names.
    std::string WritePicture(const std::string& name, const Picture& p) {
        const std::string path = home.file(name);
        const std::string ext = std::filesystem::path(name).extension().string();
        GpStatus status = GpStatus::Ok;
        if (ext == ".jpg" || ext == ".jpeg")
            status = codec::SaveJpeg(path, View(p), 95);
        else if (ext == ".png")
            status = codec::SavePng(path, View(p));
        else if (ext == ".tif")
            status = codec::SaveTiff(path, View(p));
        else if (ext == ".bmp")
            status = cDIBSave::WriteBmp24(path, View(p)) ? GpStatus::Ok : GpStatus::Win32Error;
        else if (ext == ".gif") {
            // A 16-colour picture: each pixel's index picks a grey.
            std::vector<uint32_t> palette;
            for (uint32_t i = 0; i < 16; ++i) palette.push_back((i * 17) * 0x010101u);
            std::vector<uint8_t> indices(static_cast<size_t>(p.width) * p.height);
            for (size_t i = 0; i < indices.size(); ++i) indices[i] = p.bits[i * 4] & 0x0F;
            status = codec::SaveGif(path, p.width, p.height, palette, indices);
        }
        EXPECT_EQ(status, GpStatus::Ok) << name;
        return path;
    }

    // Opens a fresh w x h picture (a PNG) through OpenImage with its path.
    std::string OpenPattern(int w, int h, int seed = 1) {
        const std::string path = WritePicture(
            "pic" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(seed) + ".png",
            Pattern(w, h, seed));
        window->OpenImage(QString::fromStdString(path));
        return path;
    }

    // Picks a quick-size row as a click on it does.
    void Pick(const QString& preset) {
        QTreeWidgetItem* row = window->QuickSizeRow(preset);
        ASSERT_NE(row, nullptr) << preset.toStdString();
        window->SelectQuickSize(preset);
        emit window->cboQuickSize->itemClicked(row, 0);
    }

    QSize CanvasSize() const { return {window->Canvas->DIB.Width(), window->Canvas->DIB.Height()}; }

    // The untouched copy resized to w x h, as every resize must produce it.
    std::vector<uint8_t> ExpectedResize(int w, int h) {
        Picture untouched;
        EXPECT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), untouched), GpStatus::Ok);
        cDib dib;
        cDIBPal pal;
        cDIBDither dither;
        dib.CreateFromStdPicture(untouched, pal, dither);
        EXPECT_TRUE(mGDIpEx::ResampleDib(dib, w, h, true));
        return Rgb(dib);
    }

    testsupport::TempDir home;
    frmVesk* window = nullptr;
    int ends = 0;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

}  // namespace mwtest
