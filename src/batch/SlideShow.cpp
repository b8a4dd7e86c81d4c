#include "batch/SlideShow.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"
#include "shell/clsFileSystem.h"

namespace fs = std::filesystem;

namespace slideshow {

namespace {

std::string sourceFolder(const std::string& from) {
    return paths::WithSlash(from.empty() ? gDataFolder : from);
}

void noteMissing(const std::string& name) {
    auto& missing = MissingShippedFiles();
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
}

// The whole file as bytes; false when it cannot be read or holds more than kMaxTemplateBytes.
bool readTemplate(const std::string& folder, const std::string& name, std::string& text) {
    if (fileaccess::ReadWholeFile(folder + name, text, kMaxTemplateBytes) == fileaccess::ReadStatus::Ok)
        return true;
    noteMissing(name);
    return false;
}

// Tells that `target` could not be written, with the system's reason in the words the picture
// saves use, save that no file of a show is a picture: a named pipe, a socket or a device in its
// place is told as not a regular file.
void reportWriteFailure(const std::string& target) {
    const std::string reason = atomicfile::NonPictureFailureInWords(atomicfile::LastFailureReason());
    atomicfile::ClearFailureReason();
    MsgBox(QString::fromStdString("Failed to write the file: '" + target + "'" +
                                  (reason.empty() ? "" : ": " + reason)),
           vb::vbExclamation);
}

void record(const std::string& name) {
    if (std::find(gSlideShowFiles.begin(), gSlideShowFiles.end(), name) == gSlideShowFiles.end())
        gSlideShowFiles.push_back(name);
}

// Copies one shipped file into the target folder under `targetName` and records it once it is
// written. A file in the data folder longer than any the program ships is no file of
// the program's: it is refused by its length, as the start refuses to copy it.
bool copyShipped(const std::string& from, const std::string& name, const std::string& targetFolder,
                 const std::string& targetName) {
    const std::string source = sourceFolder(from) + name;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        noteMissing(name);
        return false;
    }
    const std::string target = paths::WithSlash(targetFolder) + targetName;
    // The copy is written in the folder its one walk of the name reached; looking the name up
    // again could reach another folder since.
    if (!clsFileSystem().CopyFile(source, target, platform::kMaxShippedFileBytes)) {
        reportWriteFailure(target);
        return false;
    }
    record(targetName);
    return true;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PageLink(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::string OptionLine(const Slide& slide) {
    const std::string name = trimBlanks(slide.name);
    std::string option;
    if (nativenames::IsUtf8(name)) {
        option = " <option value ='" + EscapeHtml(name) + "'>";
    } else {
        // The page is UTF-8 text: such a name goes in percent-encoded, byte for byte, and the
        // script takes the address from data-src as it is.
        const std::string link = PageLink(name);
        option = " <option value ='" + link + "' data-src='" + link + "'>";
    }
    return option + EscapeHtml(slide.caption) + "</option>";
}

std::vector<std::string>& MissingShippedFiles() {
    static std::vector<std::string> missing;
    return missing;
}

bool WriteSlideShowPage(const std::vector<Slide>& slides, const std::string& targetFolder,
                        const std::string& from) {
    const std::string folder = sourceFolder(from);
    std::string page, part;
    for (const char* name : {"DHTML1.txt", "DHTML2.txt"})
        if (readTemplate(folder, name, part)) page += part;
    for (const auto& slide : slides) page += OptionLine(slide);
    if (readTemplate(folder, "DHTML3.txt", part)) page += part;
    page += "\r\n";

    const std::string target = paths::WithSlash(targetFolder) + "slideshow.htm";
    if (!atomicfile::WriteBytes(target, page)) {
        reportWriteFailure(target);
        return false;
    }
    record("slideshow.htm");
    return true;
}

bool CopySlideShowScript(const std::string& targetFolder, const std::string& from) {
    return copyShipped(from, "slideshow.js", targetFolder, "SlideShow.js");
}

bool CopyDiscFiles(const std::string& targetFolder, const std::string& from) {
    bool all = true;
    for (const char* name : {"autorun.inf", "movie32.ico"})
        all = copyShipped(from, name, targetFolder, name) && all;
    return all;
}

MadeShow MakeSlideShow(const std::vector<Slide>& slides, const std::string& targetFolder, bool forDisc,
                       const std::string& from) {
    gSlideShowFiles.clear();
    MissingShippedFiles().clear();
    const bool page = WriteSlideShowPage(slides, targetFolder, from);
    const bool templates = MissingShippedFiles().empty();
    const bool discFiles = !forDisc || CopyDiscFiles(targetFolder, from);
    const bool script = CopySlideShowScript(targetFolder, from);
    MadeShow made;
    made.plays = page && templates && script;
    made.complete = made.plays && discFiles;

    auto& missing = MissingShippedFiles();
    if (!missing.empty()) {
        QString names;
        for (const auto& name : missing) names += "\n" + QString::fromStdString(name);
        MsgBox(
            "These slide-show files are missing from the program's data folder, so the slide show "
            "is incomplete:" +
                names,
            vb::vbExclamation);
        missing.clear();
    }
    return made;
}

}  // namespace slideshow
