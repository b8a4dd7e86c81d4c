#pragma once
// A fresh data folder and program INI file for each browser test, the question service
// scripted, and the folder browser and file filter dialog unloaded afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "browsers/frmFileFilter.h"
#include "browsers/frmMainFolders.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ =
            std::make_unique<testsupport::ScopedEnv>("XDG_CONFIG_HOME", (home.path() / "config").string());
        data_ = std::make_unique<testsupport::ScopedEnv>("XDG_DATA_HOME", (home.path() / "data").string());
        gIniPath.clear();
        ASSERT_TRUE(platform::StartFolders());
        gImageFolder.clear();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
    }

    void TearDown() override {
        frmMainFolders::instance().Unload();
        frmFileFilter::Unload();
        Flush();
        QuestionService::instance().clear();
        platform::RemoveWorkFolder();
        gIniPath.clear();
        gImageFolder.clear();
    }

    // Lets windows that were unloaded from inside their own handlers go.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static frmMainFolders& browser() { return frmMainFolders::instance(); }

    // A picture folder as the batch wizard meets them, and an empty one beside it.
    std::string PictureFolder(const std::string& name = "pictures") {
        const std::filesystem::path dir = place.path() / name;
        std::filesystem::create_directories(dir);
        for (const char* file : {"a.JPG", "b.jpeg", "c.tif", "d.tiff", "e.png", "f.txt"})
            testsupport::writeFile(dir / file, "x");
        return dir.string();
    }
    std::string EmptyFolder(const std::string& name = "empty") {
        std::filesystem::create_directories(place.path() / name);
        return (place.path() / name).string();
    }

    // The folder dialog's next answer: that folder, or Cancel.
    static void AnswerFolder(const std::string& folder) {
        QuestionService::instance().queueDialog([folder](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).setDirectory(QString::fromStdString(folder));
            d.accept();
            return int(QDialog::Accepted);
        });
    }
    static void CancelFolder() {
        QuestionService::instance().queueDialog([](QDialog& d) {
            d.reject();
            return int(QDialog::Rejected);
        });
    }

    static QStringList RowTexts() {
        BrowserRows& rows = browser().Rows();
        QStringList out;
        for (int i = 0; i < rows.Count(); ++i) out << rows.Text(i);
        return out;
    }

    static std::string Ini(const std::string& section, const std::string& key) {
        return profile::GetPrivateProfileString(section, key, "<missing>", 2048, gIniPath);
    }
    static void SetIni(const std::string& section, const std::string& key, const std::string& value) {
        profile::WritePrivateProfileString(section, key, value, gIniPath);
    }

    testsupport::TempDir home;
    testsupport::TempDir place;

private:
    std::unique_ptr<testsupport::ScopedEnv> config_, data_;
};
