/*
 * Chooses a picture encoder from a file name's extension and writes a surface with it. The
 * constructor builds the table once: encoders_ and clsids_ run in parallel, and extensions_ maps
 * upper-cased patterns such as "*.PNG" to an index into both. PictureBoxToFile cuts the extension
 * off the name, looks up its pattern and passes the pixels to that encoder. Failures after a
 * successful look-up are reported through the Error event as well as the return value.
 */
#include "imaging/cGDIPlus.h"

#include <algorithm>
#include <cctype>

namespace {

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

cGDIPlus::cGDIPlus() {
    BuildEncoderTable();
}

void cGDIPlus::BuildEncoderTable() {
    encoders_ = pictureformats::EncoderList();
    encoderCount_ = static_cast<int>(encoders_.size());
    clsids_.assign(static_cast<size_t>(encoderCount_), Guid{});
    extensions_.clear();
    // Walked from the last, so an extension two encoders name stays with the first.
    for (int i = encoderCount_ - 1; i >= 0; --i) {
        const pictureformats::PictureFormat& e = *encoders_[static_cast<size_t>(i)];
        GuidFromText(e.encoderClsid, clsids_[static_cast<size_t>(i)]);
        std::string patterns;
        for (const std::string& extension : pictureformats::Extensions(e, true))
            patterns += (patterns.empty() ? "*." : ";*.") + extension;
        // An encoder naming jpg and jpeg is passed on as "*.jpg;*.jpeg". The keys keep the "*."
        // prefix, so look-ups must include it.
        AddEncoderExtensions(patterns, ';', i);
    }
}

void cGDIPlus::AddEncoderExtensions(const std::string& Text, char Separator, int Index) {
    size_t from = 0;
    while (true) {
        const size_t at = Text.find(Separator, from);
        if (at == std::string::npos) {
            const std::string last = trimSpaces(Text.substr(from));
            // Assignment overwrites an existing key, which is what lets the backward walk in
            // BuildEncoderTable favour the earlier encoder. An empty text registers nothing.
            if (!last.empty()) extensions_[upper(last)] = Index;
            return;
        }
        extensions_[upper(Text.substr(from, at - from))] = Index;
        from = at + 1;
    }
}

int cGDIPlus::FindEncoderIndex(const std::string& Pattern) const {
    const auto it = extensions_.find(upper(Pattern));
    return it == extensions_.end() ? -1 : it->second;
}

std::string cGDIPlus::GetFileExtension(const std::string& FileName) {
    const auto dot = FileName.find_last_of('.');
    if (dot == std::string::npos) return {};
    // A dot inside a folder name is no extension: "a.b/c" gives an empty text, while "a/b.tar.gz"
    // gives "gz".
    if (FileName.find_first_of("/\\", dot) != std::string::npos) return {};
    return FileName.substr(dot + 1);
}

bool cGDIPlus::PictureBoxToFile(const Surface& PictureBox, const std::string& FileName, int& Quality) {
    const std::string extension = GetFileExtension(FileName);
    const int index = FindEncoderIndex("*." + extension);
    // Tested before the surface, so an unknown extension returns silently even when the picture is
    // null.
    if (index < 0) return false;
    if (PictureBox.isNull()) {
        Error(GdiErrorString(static_cast<int>(GpStatus::InvalidParameter)),
              static_cast<int>(GpStatus::InvalidParameter));
        return false;
    }
    // The quality counts only for the JPEG encoder's extensions; the others take none.
    const bool jpeg = !extension.empty() && std::toupper(static_cast<unsigned char>(extension[0])) == 'J';
    const GpStatus status = encoders::Write(encoders_[static_cast<size_t>(index)]->kind,
                                            PixelView{PictureBox.width, PictureBox.height, PictureBox.bits},
                                            FileName, jpeg ? Quality : 90);
    if (status != GpStatus::Ok) {
        Error(GdiErrorString(static_cast<int>(status)), static_cast<int>(status));
        return false;
    }
    return true;
}

std::string cGDIPlus::GdiErrorString(int Status) {
    static const char* const kTexts[] = {
        "Generic Error",
        "Invalid Parameter",
        "Out Of Memory",
        "Object Busy",
        "Insufficient Buffer",
        "Not Implemented",
        "Win32 Error",
        "Wrong State",
        "Aborted",
        "File Not Found",
        "Value Overflow",
        "Access Denied",
        "Unknown Image Format",
        "FontFamily Not Found",
        "FontStyle Not Found",
        "Not TrueType Font",
        "Unsupported Gdiplus Version",
        "Gdiplus Not Initialized",
        "Property Not Found",
        "Property Not Supported",
    };
    // The texts are ordered by status number starting at 1, so status 2 reads entry 1, "Invalid
    // Parameter". A text added to the table needs the upper bound of 20 raised with it.
    if (Status >= 1 && Status <= 20) return kTexts[Status - 1];
    return "Unknown GDI+ Error";
}
