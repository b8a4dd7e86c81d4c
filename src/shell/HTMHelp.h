#pragma once
// The program's help: a folder of HTML pages, "Corvel5", in the user's data folder (start-up
// copies it there from the program folder). Contents opens its index page and a topic opens
// the named page, each in the default browser.
#include <QString>
#include <cstdint>

class QWidget;

namespace HTMHelp {

// The help folder for help number 1 (ending in '/'); empty for any other number.
QString GetHelpFile(int16_t n);
// Opens the help's contents page, "index.html". Without a browser to show it, or when the
// desktop refuses the page, the web links' messages say so, over `owner`.
void ShowHelpContents(int16_t n, QWidget* owner = nullptr);
// Opens one page of the help ("Getting Started.html", "Make it Fit.htm", ...), as above.
void ShowHelpTopic(int16_t n, const QString& page, QWidget* owner = nullptr);

}  // namespace HTMHelp
