#pragma once
// The files of a web or CD slide show that a run places beside its pictures: the page
// "slideshow.htm" spliced from the three shipped templates and one option line per picture,
// the script "SlideShow.js", and for a disc "autorun.inf" and "movie32.ico". Each file that
// really lands in the target folder is named in gSlideShowFiles, in the order it was made.
#include <cstdint>
#include <string>
#include <vector>

namespace slideshow {

// The largest page template read; the shipped ones hold less than a kilobyte. A larger one cannot
// be read and counts as missing.
inline constexpr uint64_t kMaxTemplateBytes = uint64_t(1) << 20;

// One picture of the show: the name of the file the run wrote and its caption as typed.
struct Slide {
    std::string name;
    std::string caption;
};

// The text with & < > " ' replaced by their character references, for an HTML attribute
// value or element text.
std::string EscapeHtml(const std::string& text);

// A file name as a relative address: every byte but letters, digits and "-._~" as %XX.
std::string PageLink(const std::string& name);

// " <option value ='name'>caption</option>": the name without leading and trailing blanks,
// both escaped. A name that is not UTF-8 is given as its PageLink, in the value and in a
// data-src attribute the script loads as it is: " <option value ='link' data-src='link'>".
std::string OptionLine(const Slide& slide);

// The shipped files that were missing from `from` in the last calls below, each named once;
// the step that finishes a show reports them and clears the list.
std::vector<std::string>& MissingShippedFiles();

// Writes targetFolder + "slideshow.htm": "DHTML1.txt", "DHTML2.txt", the option lines on one
// line in list order, "DHTML3.txt" and CRLF, the template bytes unchanged. The templates come
// from `from` (the data folder by default). A missing template, or one that cannot be read, is
// left out and remembered in MissingShippedFiles. Records "slideshow.htm" only when the page was
// written; a page that cannot be written is reported with the system's reason and false is
// returned.
bool WriteSlideShowPage(const std::vector<Slide>& slides, const std::string& targetFolder,
                        const std::string& from = {});

// Copies "slideshow.js" from `from` to targetFolder + "SlideShow.js" and records it when the
// copy is there.
bool CopySlideShowScript(const std::string& targetFolder, const std::string& from = {});

// The disc files of a CD show: "autorun.inf" and "movie32.ico", each copied and recorded
// when it is there. A copy onto the file itself (target = data folder) is left alone and
// recorded. Returns false when one of them is missing.
bool CopyDiscFiles(const std::string& targetFolder, const std::string& from = {});

// What MakeSlideShow made of a show.
struct MadeShow {
    // The page, with every template in it, and the script were written: the show plays.
    bool plays = false;
    // Every file of the show was made, for a disc its disc files too.
    bool complete = false;
};

// Everything a "Web" or "CD" run adds after its last picture: clears gSlideShowFiles, writes
// the page, for a CD the disc files, then the script, and names the missing shipped files in
// one message. A file that could not be written is told with the system's reason.
MadeShow MakeSlideShow(const std::vector<Slide>& slides, const std::string& targetFolder, bool forDisc,
                       const std::string& from = {});

}  // namespace slideshow
