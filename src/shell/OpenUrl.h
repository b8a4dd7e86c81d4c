#pragma once
// Opening a web address in the user's default browser, the way every window of the program
// does it: the address is handed to the desktop as one argument, never through a command
// line, and the two failures keep their messages.
#include <QString>
#include <functional>

class QWidget;

// The product's web page and the maker's web page, behind the links of the About window,
// the welcome window and the main window.
inline constexpr const char* kProductWebAddress = "https://www.lumarind.example/";
inline constexpr const char* kMakerWebAddress = "https://www.halvickdare.example/";
// The pages behind the link windows: the product's forum and picture gallery, its tutorials,
// and the maker's secondary site that their welcome lines open.
inline constexpr const char* kForumWebAddress = "https://www.lumarind.example/forum/";
inline constexpr const char* kGalleryWebAddress = "https://www.lumarind.example/gallery/";
inline constexpr const char* kTutorialsWebAddress =
    "https://www.lumarind.example/tutorials/Content/corveltut.htm";
inline constexpr const char* kSecondaryWebAddress = "https://community.halvickdare.example/";

// A web address without its scheme and trailing '/', as the links show it.
QString ShownAddress(const char* url);

// Opens `Url` in the default browser. No browser configured: "Could not find associated
// Browser" / "Browser Not Found"; the desktop refuses the address: "Web Page not Opened" /
// "URL Failed". `Owner` is the window the messages belong to.
void OpenUrl(const QString& Url, QWidget* Owner = nullptr);

namespace weblaunch {
// True when the desktop names a default web browser.
bool FindBrowser();
// Hands the address to the default browser; false when the desktop refused it.
bool Launch(const QString& url);
// Tests decide whether a browser is configured; an empty function asks the desktop again.
void SetBrowserFinderForTests(std::function<bool()> finder);
// The two messages of a failed launch.
void ReportBrowserNotFound(QWidget* owner);
void ReportUrlFailed(QWidget* owner);
}  // namespace weblaunch
