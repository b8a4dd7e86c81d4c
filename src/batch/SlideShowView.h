#pragma once
// The end window of the slide viewer and CD slide-show runs: it says that the show is ready,
// opens the folder's "slideshow.htm" in the default browser with View and hides with Close.
#include <string>

#include "controls/LinkWindows.h"
#include "controls/SingleWindow.h"

class QLabel;
class QPushButton;

// Hands folder + "slideshow.htm" to the desktop's opener as a file address; the browser's two
// failures are reported with the window as owner.
void OpenSlideShowIn(const std::string& folder, QWidget* owner);

class frmSlideShowView : public LinkWindow, public SingleWindow<frmSlideShowView> {
public:
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command2 = nullptr;

    // View: the output folder's page in the browser, then the window hides.
    void Command1_Click();
    // Close: hides the window; it keeps its state for the next showing.
    void Command2_Click();

private:
    frmSlideShowView();
    friend class SingleWindow<frmSlideShowView>;
};
