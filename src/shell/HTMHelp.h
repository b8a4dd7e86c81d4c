#pragma once
// The program's help: a folder of HTML pages, "Corvel5", in the user's data folder (start-up
// copies it there from the program folder). Contents opens its index page and a topic opens
// the named page, each in the default browser.
#include <QString>
#include <cstdint>

namespace HTMHelp {

// The help folder for help number 1 (ending in '/'); empty for any other number.
QString GetHelpFile(int16_t n);
// Opens the help's contents page, "index.html".
void ShowHelpContents(int16_t n);
// Opens one page of the help ("Getting Started.html", "Make it Fit.htm", ...).
void ShowHelpTopic(int16_t n, const QString& page);

}  // namespace HTMHelp
