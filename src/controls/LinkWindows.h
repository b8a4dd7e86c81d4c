#pragma once
// The small borderless windows that point the user to the product's web pages. Each link
// opens its page in the default browser with the window as owner, and the window stays open.
// "Close" hides a window (the next showing reuses it); "Cancel" unloads it. Only the
// community window, frmForums, is opened by the program: the main window's "Community"
// command shows it with frmForums::ShowCommunity().
#include <QString>

#include "controls/SingleWindow.h"
#include "controls/SkinnedWindow.h"

class CandyButton;
class QPushButton;

// What the five windows share: labels, links and pictures placed by design coordinates.
class LinkWindow : public SkinnedWindow {
    Q_OBJECT
protected:
    LinkWindow(const QString& name, const QString& caption, QSize size);

    QLabel* AddLabel(const QString& name, const QString& text, QRect place);
    // A text or picture that opens `url` when clicked.
    SkinImage* AddLink(const QString& name, const QString& text, QRect place, const char* url);
    SkinImage* AddPicture(const QString& name, const QString& file, QPoint place, const char* url);
    QPushButton* AddCommandButton(const QString& name, const QString& text, QRect place);
    CandyButton* AddCandyButton(const QString& name, const QString& text, QRect place);
    // Hides the window and ends a modal showing; the window stays loaded.
    void HideWindow();
};

class frmForums : public LinkWindow, public SingleWindow<frmForums> {
    Q_OBJECT
public:
    // Shows the community window modally, without owner, through the question service.
    static int ShowCommunity();

    SkinImage* Label2 = nullptr;
    QLabel* Label3[2] = {};
    SkinImage* Image2 = nullptr;
    SkinImage* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

private:
    friend class SingleWindow<frmForums>;
    frmForums();
};

class frmGallery : public LinkWindow, public SingleWindow<frmGallery> {
    Q_OBJECT
public:
    SkinImage* Label2 = nullptr;
    QLabel* Label3[2] = {};
    SkinImage* Image2 = nullptr;
    SkinImage* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

private:
    friend class SingleWindow<frmGallery>;
    frmGallery();
};

class frmTutorials : public LinkWindow, public SingleWindow<frmTutorials> {
    Q_OBJECT
public:
    // Only hides the window; nothing calls it.
    void HideTutorials();

    SkinImage* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    CandyButton* btnClcik = nullptr;
    SkinImage* Image2 = nullptr;
    CandyButton* btnCancel = nullptr;

private:
    friend class SingleWindow<frmTutorials>;
    frmTutorials();
};

class frmWebsite : public LinkWindow, public SingleWindow<frmWebsite> {
    Q_OBJECT
public:
    SkinImage* Label2 = nullptr;
    QLabel* Label3[2] = {};
    CandyButton* btnClick = nullptr;
    SkinImage* Image2 = nullptr;
    CandyButton* btnCancel = nullptr;

private:
    friend class SingleWindow<frmWebsite>;
    frmWebsite();
};

class frmView : public LinkWindow, public SingleWindow<frmView> {
    Q_OBJECT
public:
    // Opens the batch output folder's "slideshow.htm" in the browser; nothing calls it.
    void ViewSlideShow();

    QLabel* Label3 = nullptr;
    SkinImage* Image1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    friend class SingleWindow<frmView>;
    frmView();
};
