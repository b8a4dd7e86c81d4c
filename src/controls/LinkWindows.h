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

// The community and gallery windows: a welcome line that opens the maker's secondary site, two
// lines of text, a picture and a link that both open the window's page, and "Close".
class CommunityLinkWindow : public LinkWindow {
    Q_OBJECT
public:
    SkinImage* Label2 = nullptr;
    QLabel* Label3[2] = {};
    SkinImage* Image2 = nullptr;
    SkinImage* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    struct Design {
        const char* name;
        const char* line;     // the first line of Label3
        const char* picture;  // the shipped picture of Image2
        const char* link;     // Label1
        const char* url;      // the page of Image2 and Label1
    };
    explicit CommunityLinkWindow(const Design& design);
};

// The tutorials and web site windows: a welcome line that opens the maker's secondary site, a
// button to the window's page, a picture that opens the forum, and "Cancel", which unloads.
class ButtonLinkWindow : public LinkWindow {
    Q_OBJECT
public:
    SkinImage* Label2 = nullptr;
    SkinImage* Image2 = nullptr;
    CandyButton* btnCancel = nullptr;

protected:
    ButtonLinkWindow(const QString& name, const QString& welcome, const QString& buttonName,
                     const QString& caption, const QString& picture, const char* url);
    CandyButton* linkButton_ = nullptr;
};

class frmForums : public CommunityLinkWindow, public SingleWindow<frmForums> {
    Q_OBJECT
public:
    // Shows the community window modally, without owner, through the question service.
    static int ShowCommunity();

private:
    friend class SingleWindow<frmForums>;
    frmForums();
};

class frmGallery : public CommunityLinkWindow, public SingleWindow<frmGallery> {
    Q_OBJECT
private:
    friend class SingleWindow<frmGallery>;
    frmGallery();
};

class frmTutorials : public ButtonLinkWindow, public SingleWindow<frmTutorials> {
    Q_OBJECT
public:
    // Only hides the window; nothing calls it.
    void HideTutorials();

    QLabel* Label3 = nullptr;
    CandyButton* btnClcik = nullptr;

private:
    friend class SingleWindow<frmTutorials>;
    frmTutorials();
};

class frmWebsite : public ButtonLinkWindow, public SingleWindow<frmWebsite> {
    Q_OBJECT
public:
    QLabel* Label3[2] = {};
    CandyButton* btnClick = nullptr;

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
