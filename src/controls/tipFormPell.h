#pragma once
// The tip-of-the-day window: a borderless picture window whose white surround is cut away,
// showing one line of the data folder's "TIPOFDAY.TXT" at a time, picked at random. The
// picture buttons Image2 (another tip) and Image1 (close) change their look under the
// pointer; the check box shows and stores "Options"/"Show Tips at Startup".
#include <QPixmap>
#include <QStringList>
#include <cstdint>
#include <random>

#include "controls/SingleWindow.h"
#include "controls/SkinnedWindow.h"

class QCheckBox;

class tipFormPell : public SkinnedWindow, public SingleWindow<tipFormPell> {
    Q_OBJECT
public:
    // The tips file's name in the data folder.
    static constexpr const char* kTipsFile = "TIPOFDAY.TXT";
    // The largest tips file read, far more tips than anyone writes; a larger one cannot be read.
    static constexpr uint64_t kMaxTipFileBytes = uint64_t(1) << 20;
    // The generator of the random tips; tests seed it.
    static std::mt19937& Generator();

    // Reads the tips file, one tip a line, and shows a random tip; false when the name is
    // empty or the file cannot be read.
    bool LoadTips(const QString& FileName);
    // Shows tip TipIndex (1-based); an index outside the list leaves the text as it is.
    void DisplayCurrentTip();
    // Steps back one tip; the first tip stays the first.
    void doprevioustip();
    void PickRandomTip();

    QStringList TipLines;
    int TipIndex = 0;

    QLabel* Label3 = nullptr;
    QLabel* lbltiptext = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;
    QLabel* Label1 = nullptr;
    SkinImage* Image1 = nullptr;
    SkinImage* Image2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class SingleWindow<tipFormPell>;
    tipFormPell();
    void Form_Load();
    void ShowNormalPictures();

    QPixmap background_;
    QPixmap image1Normal_, image1Hover_, image2Normal_, image2Hover_;
};
