/*
 * Setters called through the services interface store their value in public members, which a test
 * reads back directly or presets before the code under test asks for them. Writes to the size
 * fields also go, in call order, into one shared log together with the state of the global
 * updating flag at that moment. The fixture builds a new window for each test, hands it out
 * through the service factory, and undoes the registration and the environment changes afterwards.
 */
#pragma once
// A small stand-in for the main window behind MainWindowServices, recording what the shell's
// helpers write into it; and a fixture that registers it, scripts the question service and
// points the settings store at a fresh folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/cDib.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "support/TestSupport.h"

class MainWindowStandIn : public MainWindowServices {
public:
    struct Write {
        QString field;
        QString text;
        bool updating;  // gUpdatingSizeFields while the field was written
    };
    struct QuickRow {
        QString width, height, unit;
    };

    QWidget* window() override { return &widget; }
    void show() override { widget.show(); }

    QString scaleText() const override { return scale; }
    void setScaleText(const QString& unit) override { scale = unit; }
    QString newWidthText() const override { return newWidth; }
    void setNewWidthText(const QString& t) override { newWidth = t, record("lblNewWidth", t); }
    QString newHeightText() const override { return newHeight; }
    void setNewHeightText(const QString& t) override { newHeight = t, record("lblNewHeight", t); }
    void setWidthText(const QString& t) override { width = t, record("txtWidth", t); }
    void setHeightText(const QString& t) override { height = t, record("txtHeight", t); }
    // The map keeps only the latest row for a key, while the log keeps each write. Key "a" with
    // "640" and "480" is logged as field "cboQuickSize:a" with text "640x480"; the unit is found
    // only in the map.
    void setQuickSizeRow(const QString& key, const QString& w, const QString& h,
                         const QString& unit) override {
        quickRows[key] = {w, h, unit};
        record("cboQuickSize:" + key, w + "x" + h);
    }

    cDib* canvasDib() override { return &dib; }
    // Samples the flag at the time of the call, since it may have changed by the time a test
    // looks.
    void setCanvasZoom(int z) override { zoom = z, zoomSetWhileUpdating = gUpdatingSizeFields; }
    void setCanvasFitMode(bool f) override { fitMode = f; }
    void resizeCanvas() override {}

    QString fileExt() const override { return ext; }
    void setFileExt(const QString& p) override { ext = p, fileExtSet = true; }
    bool dialogPreview() const override { return preview; }
    void setDialogPreview(bool on) override { preview = on; }
    void setDialogFitMode(bool on) override { dialogFit = on; }

    void setExtDef(const QString&) override {}
    void openImage(const QString&) override {}
    // Opens nothing, so `opening` never runs.
    void openImageOnceAsked(const QString&, const std::function<void()>&) override {}
    bool exportPicture(const QString& folder) override {
        exportCalls.push_back(folder);
        return exportResult;
    }
    void clearAllDib() override {}
    QWidget* pictureImage() override { return image2; }
    QLabel* backMatImage() override { return backMat; }

    QWidget widget;
    // Null until a test assigns it, as is the label below; neither is deleted here, so the test
    // keeps ownership.
    QWidget* image2 = nullptr;
    QLabel* backMat = nullptr;
    cDib dib;
    QString scale = "Pixels";
    QString newWidth, newHeight, width, height;
    std::map<QString, QuickRow> quickRows;
    std::vector<Write> writes;
    int zoom = 5;
    // Starts as true so that a check for false passes only if the zoom was really set with the
    // flag down.
    bool zoomSetWhileUpdating = true;
    bool fitMode = false;
    QString ext = "unset";
    bool fileExtSet = false;
    bool preview = true;
    // Empty means the setter was never called, which differs from a call with false.
    std::optional<bool> dialogFit;
    std::vector<QString> exportCalls;
    bool exportResult = true;

private:
    void record(const QString& field, const QString& text) {
        writes.push_back({field, text, gUpdatingSizeFields});
    }
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            // Copied before setenv below replaces it, as the pointer from getenv may not survive
            // that. An unset variable is kept as nullopt, apart from one set to an empty string.
            savedEnv_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        }
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        main = std::make_unique<MainWindowStandIn>();
        MainWindowStandIn* w = main.get();
        // The factory holds a plain pointer and does not own the window, so it must be reset
        // before the window is destroyed.
        mainwindow_services::SetFactory([w] { return w; });
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
    }
    void TearDown() override {
        // Scripted mode stays on: no test of this program may wait on a real dialog.
        QuestionService::instance().clear();
        mainwindow_services::Reset();
        main.reset();
        for (const auto& [name, value] : savedEnv_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    testsupport::TempDir home;
    std::unique_ptr<MainWindowStandIn> main;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};
