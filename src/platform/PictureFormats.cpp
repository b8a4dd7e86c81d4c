/*
 * Holds one constant table with a row per picture format and answers questions about formats by
 * walking it. A row ties the codec functions for a format to the texts the dialogs use, so loading
 * code reaches a reader through the row found for a file's first bytes, while dialog code builds
 * its lists and filter strings from the same rows. Single-row lookups return the first match in
 * table order, or null when nothing fits. Lists go through one ordering helper. The pointers
 * handed out refer to static rows: nobody frees them, and they stay valid as long as the program
 * runs.
 */
#include "platform/PictureFormats.h"

#include <strings.h>

#include <algorithm>

#include "platform/CodecInternal.h"

namespace codec::detail {

// Each format's entries, defined in its codec file beside this one: whether a file's first bytes
// are of the format, the picture's size from its header, the picture itself (width and
// height receive its own, shown size), and its writer of pixels (quality counts where the row's
// `hasQuality` says so).
bool SniffBmp(const uint8_t* head, size_t size);
GpStatus MeasureBmp(SourceFile& file, int& width, int& height);
GpStatus ReadBmp(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);
GpStatus WriteBmpPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error);
bool SniffGif(const uint8_t* head, size_t size);
GpStatus MeasureGif(SourceFile& file, int& width, int& height);
// GIF has no pixel writer among these declarations, since its row names codec::SaveGif in
// writeIndexed, which wants a palette and indices.
GpStatus ReadGif(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);
bool SniffJpeg(const uint8_t* head, size_t size);
GpStatus MeasureJpeg(SourceFile& file, int& width, int& height);
GpStatus ReadJpeg(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);
GpStatus WriteJpegPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error);
bool SniffPng(const uint8_t* head, size_t size);
GpStatus MeasurePng(SourceFile& file, int& width, int& height);
GpStatus ReadPng(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);
GpStatus WritePngPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error);
bool SniffTiff(const uint8_t* head, size_t size);
GpStatus MeasureTiff(SourceFile& file, int& width, int& height);
GpStatus ReadTiff(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);
GpStatus WriteTiffPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error);
bool SniffIco(const uint8_t* head, size_t size);
GpStatus MeasureIco(SourceFile& file, int& width, int& height);
GpStatus ReadIco(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height);

}  // namespace codec::detail

namespace pictureformats {

namespace {

using namespace codec::detail;

// The rows, in the order the file dialogs list the formats: by extension, the icon last.
constexpr PictureFormat kFormats[] = {
    {.kind = Format::Bmp,
     .name = "BMP",
     .sniff = SniffBmp,
     .measure = MeasureBmp,
     .read = ReadBmp,
     .write = WriteBmpPixels,
     .mimeType = "image/bmp",
     .encoderClsid = "{4C6D6172-696E-6400-0001-42D0E4C0DE01}",
     .extensions = "bmp",
     .otherExtensions = "dib rle",
     .openFilter = {"Bitmap files (*.bmp)", "*.bmp"},
     .saveFilter = {"Bitmap (*.bmp)", "*.bmp"},
     .saveType = "Bitmap .bmp",
     .inSaveTypeList = true,
     .wizardType = "BMP (*.bmp)",
     .filterBox = "chkBMP",
     .filterBoxCaption = "BMP (*.bmp)",
     .editorOpenFilter = {"Bitmaps (*.bmp;*.dib)", "*.bmp;*.dib"},
     .editorSaveFilter = {"Bitmap Files (*.bmp) ", "*.bmp"}},
    {.kind = Format::Gif,
     .name = "GIF",
     .sniff = SniffGif,
     .measure = MeasureGif,
     .read = ReadGif,
     .writeIndexed = codec::SaveGif,
     .mimeType = "image/gif",
     .encoderClsid = "{4C6D6172-696E-6400-0001-42D0E4C0DE03}",
     .extensions = "gif",
     .openFilter = {"GIF files (*.gif)", "*.gif"},
     .saveFilter = {"GIF (*.gif)", "*.gif"},
     .saveType = "GIF .gif",
     .inSaveTypeList = true,
     .wizardType = "GIF (*.gif)",
     .filterBox = "chkGIF",
     .filterBoxCaption = "GIF (*.gif)",
     .editorOpenFilter = {"GIF Images (*.gif)", "*.gif"}},
    {.kind = Format::Jpeg,
     .name = "JPEG",
     .sniff = SniffJpeg,
     .measure = MeasureJpeg,
     .read = ReadJpeg,
     .write = WriteJpegPixels,
     .encode = codec::EncodeJpeg,
     .hasQuality = true,
     .mimeType = "image/jpeg",
     .encoderClsid = "{4C6D6172-696E-6400-0001-42D0E4C0DE02}",
     .extensions = "jpg jpeg",
     .otherExtensions = "jpe jfif",
     .openFilter = {"JPEG files (*.jpg, *.jpeg)", "*.jpg;*.jpeg"},
     .saveFilter = {"JPEG (*.jpg)", "*.jpg"},
     .saveType = "JPEG .jpg",
     .inSaveTypeList = true,
     .wizardType = "JPEG (*.jpg)",
     .filterBox = "chkJPEG",
     .filterBoxCaption = "JPEG (*.jpg, *.jpeg)",
     .editorOpenFilter = {"JPEG Images (*.jpg)", "*.jpg"}},
    {.kind = Format::Png,
     .name = "PNG",
     .sniff = SniffPng,
     .measure = MeasurePng,
     .read = ReadPng,
     .write = WritePngPixels,
     .mimeType = "image/png",
     .encoderClsid = "{4C6D6172-696E-6400-0001-42D0E4C0DE05}",
     .extensions = "png",
     .openFilter = {"PNG files (*.png)", "*.png"},
     .saveFilter = {"PNG (*.png)", "*.png"},
     .saveType = "PNG .png",
     .inSaveTypeList = true,
     .wizardType = "PNG (*.png)",
     .filterBox = "chkPNG",
     .filterBoxCaption = "PNG (*.png)"},
    {.kind = Format::Tiff,
     .name = "TIFF",
     .sniff = SniffTiff,
     .measure = MeasureTiff,
     .read = ReadTiff,
     .write = WriteTiffPixels,
     .mimeType = "image/tiff",
     .encoderClsid = "{4C6D6172-696E-6400-0001-42D0E4C0DE04}",
     .extensions = "tif tiff",
     .openFilter = {"TIFF files (*.tif)", "*.tif"},
     .saveFilter = {"TIFF (*.tif)", "*.tif"},
     .saveType = "TIFF .tif",
     .inSaveTypeList = true,
     .wizardType = "TIFF (*.tif)",
     .filterBox = "chkTIFF",
     .filterBoxCaption = "TIFF (*.tif)"},
    {.kind = Format::Ico,
     .name = "ICO",
     .sniff = SniffIco,
     .measure = MeasureIco,
     .read = ReadIco,
     .extensions = "ico",
     .saveFilter = {"ICON (*.ico)", "*.ico"},
     .saveType = "ICON .ico",
     .saveTypeAliases = "ICON (.ico)|Icon (.ico)",
     .editorOpenFilter = {"Icons (*.ico;*.cur)", "*.ico;*.cur"},
     .icon = true,
     .pointerExtensions = "cur"},
};

// Lists that show the formats in an order of their own. A format a list shows but that is not
// named here comes after the named ones, in table order, so a new row needs no entry here.
// The save-type lists offer JPEG first.
constexpr Format kTypeListOrder[] = {Format::Jpeg, Format::Gif, Format::Png, Format::Tiff, Format::Bmp};
// GDI+ numbers its encoders in this order, and the encoder positions the program hands out
// follow it.
constexpr Format kEncoderOrder[] = {Format::Bmp, Format::Jpeg, Format::Gif, Format::Tiff, Format::Png};
// The file filter's type boxes, read row by row.
constexpr Format kFilterBoxOrder[] = {Format::Jpeg, Format::Gif, Format::Tiff, Format::Bmp, Format::Png};

// The words of a blank-separated list.
std::vector<std::string> Words(const char* text) {
    // A null text gives an empty list, so a row may leave an optional list unset. The terminating
    // zero is treated like a blank, which pushes the last word before the loop ends: "tif tiff"
    // gives "tif" and "tiff". Leading, trailing or doubled blanks produce no empty words.
    std::vector<std::string> words;
    if (!text) return words;
    std::string word;
    for (const char* c = text;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word += *c;
        }
    }
    return words;
}

// The sizes are compared first because strncasecmp needs one length for both sides and a
// string_view need not end in a zero. It also keeps a prefix from matching: "tif" is not "tiff".
bool SameText(std::string_view a, std::string_view b, bool anyCase) {
    return a.size() == b.size() && (anyCase ? strncasecmp(a.data(), b.data(), a.size()) == 0 : a == b);
}

// The rows `keep` accepts: first those `order` names, in its order, then the rest in table order.
template <class Keep>
std::vector<const PictureFormat*> InOrder(std::span<const Format> order, Keep keep) {
    // Two passes over the rows. The first follows `order`, skipping a kind that has no row; the
    // second walks the table and adds accepted rows whose kind `order` does not name. An empty
    // `order` therefore gives plain table order.
    std::vector<const PictureFormat*> rows;
    for (Format kind : order) {
        const PictureFormat* row = Of(kind);
        if (row && keep(*row)) rows.push_back(row);
    }
    for (const PictureFormat& row : kFormats) {
        // Without the search in `order`, a row placed by the first pass would be listed twice.
        if (keep(row) && std::find(order.begin(), order.end(), row.kind) == order.end()) rows.push_back(&row);
    }
    return rows;
}

}  // namespace

std::span<const PictureFormat> All() {
    return kFormats;
}

const PictureFormat* Of(Format kind) {
    // Null is a normal answer for a kind that has no row; InOrder and DotExtension both check for
    // it.
    for (const PictureFormat& row : kFormats)
        if (row.kind == kind) return &row;
    return nullptr;
}

const PictureFormat* Sniff(const uint8_t* head, size_t size) {
    // The first row whose test accepts the bytes wins, so table order decides if two tests would
    // accept the same head. `size` is passed on unchanged: each test must cope with a head shorter
    // than its signature.
    for (const PictureFormat& row : kFormats)
        if (row.sniff(head, size)) return &row;
    return nullptr;
}

std::vector<std::string> Extensions(const PictureFormat& format, bool withOthers) {
    // The words of `extensions` come first and in their written order, which MainExtension relies
    // on. For JPEG with the others the result is jpg, jpeg, jpe, jfif.
    std::vector<std::string> all = Words(format.extensions);
    if (withOthers) {
        // The loop keeps the temporary list alive until it ends, so its strings can be moved out
        // instead of copied.
        for (std::string& other : Words(format.otherExtensions)) all.push_back(std::move(other));
    }
    return all;
}

std::string MainExtension(const PictureFormat& format) {
    // The first word of `extensions` is the main one, so reordering that text in the table changes
    // what DotExtension returns and what OfWildcard accepts.
    const std::vector<std::string> all = Extensions(format);
    return all.empty() ? std::string() : all.front();
}

std::string DotExtension(Format kind) {
    // Gives ".tif" for TIFF. An unknown kind or a row without extensions gives an empty string,
    // not a lone dot.
    const PictureFormat* row = Of(kind);
    const std::string main = row ? MainExtension(*row) : std::string();
    return main.empty() ? main : "." + main;
}

std::string Wildcards(const PictureFormat& format) {
    std::string wildcards;
    // The semicolon goes in before every piece but the first: TIFF gives "*.tif;*.tiff".
    for (const std::string& extension : Extensions(format)) {
        if (!wildcards.empty()) wildcards += ';';
        wildcards += "*." + extension;
    }
    return wildcards;
}

bool HasExtension(const PictureFormat& format, std::string_view extension, bool withOthers) {
    // `extension` comes without its dot and in any case: "PNG" matches, ".png" does not. An empty
    // one matches nothing, since Words yields no empty words.
    for (const std::string& own : Extensions(format, withOthers))
        if (SameText(own, extension, true)) return true;
    return false;
}

std::vector<std::string> IconExtensions() {
    std::vector<std::string> all;
    for (const PictureFormat& row : kFormats) {
        // Pointer extensions are gathered only from rows marked as icons; the ICO row gives "ico",
        // then "cur".
        if (!row.icon) continue;
        for (std::string& extension : Extensions(row)) all.push_back(std::move(extension));
        for (std::string& extension : Words(row.pointerExtensions)) all.push_back(std::move(extension));
    }
    return all;
}

const PictureFormat* OfExtension(std::string_view extension, bool withOthers) {
    // Pointer extensions are not looked at here, so "cur" is found through OfPointerExtension
    // instead. "dib" finds the BMP row only when `withOthers` is true.
    for (const PictureFormat& row : kFormats)
        if (HasExtension(row, extension, withOthers)) return &row;
    return nullptr;
}

const PictureFormat* OfWildcard(std::string_view wildcard) {
    // Taking the first two characters is allowed on a shorter text too, and the comparison then
    // fails, so remove_prefix below has two characters to drop.
    if (wildcard.substr(0, 2) != "*.") return nullptr;
    wildcard.remove_prefix(2);
    // Only a single pattern with the main extension matches: "*.tif" finds TIFF, while "*.tiff"
    // and "*.tif;*.tiff" find nothing.
    for (const PictureFormat& row : kFormats)
        if (SameText(MainExtension(row), wildcard, true)) return &row;
    return nullptr;
}

const PictureFormat* OfPointerExtension(std::string_view extension) {
    for (const PictureFormat& row : kFormats) {
        for (const std::string& pointer : Words(row.pointerExtensions))
            if (SameText(pointer, extension, true)) return &row;
    }
    return nullptr;
}

const PictureFormat* OfSaveType(std::string_view text) {
    for (const PictureFormat& row : kFormats) {
        // A row without a saveType is skipped together with its aliases. The texts are compared
        // exactly, case included, which is why the ICO row lists two spellings.
        if (!row.saveType) continue;
        if (text == row.saveType) return &row;
        std::string_view aliases = row.saveTypeAliases ? row.saveTypeAliases : "";
        // Takes one alias off the front per turn. For "ICON (.ico)|Icon (.ico)" the bar is at 11,
        // so the first 11 characters are compared and the rest kept; the next turn finds no bar,
        // compares the whole remainder and empties it, which ends the loop.
        while (!aliases.empty()) {
            const size_t bar = aliases.find('|');
            if (text == aliases.substr(0, bar)) return &row;
            aliases = bar == std::string_view::npos ? std::string_view() : aliases.substr(bar + 1);
        }
    }
    return nullptr;
}

const PictureFormat* OfWizardType(std::string_view text) {
    // The null check must come first, because comparing a string_view with a null pointer is
    // undefined. Case counts here, unlike in OfMimeType.
    for (const PictureFormat& row : kFormats)
        if (row.wizardType && text == row.wizardType) return &row;
    return nullptr;
}

const PictureFormat* OfMimeType(std::string_view mimeType) {
    for (const PictureFormat& row : kFormats)
        if (row.mimeType && SameText(row.mimeType, mimeType, true)) return &row;
    return nullptr;
}

std::vector<const PictureFormat*> SaveTypeList() {
    // OfSaveType does not look at inSaveTypeList, so a save type can be understood without being
    // offered here.
    return InOrder(kTypeListOrder,
                   [](const PictureFormat& row) { return row.saveType && row.inSaveTypeList; });
}

std::vector<const PictureFormat*> WizardTypeList() {
    return InOrder(kTypeListOrder, [](const PictureFormat& row) { return row.wizardType != nullptr; });
}

std::vector<const PictureFormat*> EncoderList() {
    // Positions in this list matter to callers. A new encoder that kEncoderOrder does not name
    // lands after the named ones and leaves their positions alone.
    return InOrder(kEncoderOrder,
                   [](const PictureFormat& row) { return row.encoderClsid && row.writable(); });
}

std::vector<const PictureFormat*> FilterBoxList() {
    return InOrder(kFilterBoxOrder, [](const PictureFormat& row) { return row.filterBox != nullptr; });
}

std::vector<const PictureFormat*> Readable() {
    return InOrder({}, [](const PictureFormat& row) { return row.read != nullptr; });
}

std::vector<const PictureFormat*> OfferedIn(FilterEntry PictureFormat::*entry) {
    // `entry` selects which filter field to look at, such as &PictureFormat::openFilter, so one
    // function serves every kind of dialog. Rows whose field tests false are left out.
    return InOrder({}, [entry](const PictureFormat& row) { return bool(row.*entry); });
}

std::string DialogFilter(FilterEntry PictureFormat::*entry, const char* allCaption) {
    std::string entries, all;
    for (const PictureFormat* row : OfferedIn(entry)) {
        const FilterEntry& e = row->*entry;
        // Each entry starts with a bar, so the entries can follow the "all" entry directly.
        entries += std::string("|") + e.caption + "|" + e.patterns;
        if (!all.empty()) all += ';';
        all += e.patterns;
    }
    // The parentheses make "|" + all a std::string first; two plain character pointers could not
    // be added.
    if (allCaption) return allCaption + ("|" + all) + entries;
    // With no "all" entry the leading bar is cut off. The empty case is kept apart because
    // substr(1) throws on an empty string.
    return entries.empty() ? entries : entries.substr(1);
}

std::string WithEveryExtension(std::string_view pattern, const std::vector<const PictureFormat*>& formats) {
    std::string result(pattern);
    std::vector<std::string> named;
    // Splits the pattern at its semicolons; the last piece ends at the text's size, and `from`
    // then passes it. With "*.TIF" the piece ends at 5 and `from` becomes 6, which stops the loop.
    for (size_t from = 0; from <= result.size();) {
        const size_t semicolon = std::min(result.find(';', from), result.size());
        named.push_back(result.substr(from, semicolon - from));
        from = semicolon + 1;
    }
    for (const PictureFormat* row : formats) {
        for (const std::string& extension : Extensions(*row)) {
            const std::string wildcard = "*." + extension;
            // Case is ignored, so "*.TIF" with the TIFF row gains only "*.tiff" and becomes
            // "*.TIF;*.tiff".
            if (std::any_of(named.begin(), named.end(),
                            [&](const std::string& n) { return SameText(n, wildcard, true); }))
                continue;
            // An empty pattern gets no leading semicolon.
            if (!result.empty()) result += ';';
            result += wildcard;
            // Remembered so that a later row with the same extension does not add it again.
            named.push_back(wildcard);
        }
    }
    return result;
}

}  // namespace pictureformats
