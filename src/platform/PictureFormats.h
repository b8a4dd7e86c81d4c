#pragma once
// The one table of the picture formats the program knows. A row says all the program needs to
// know of one format: how its files are recognised, which codec reads and writes them, the
// encoder the savers name, whether a quality counts, whether its files are icons, the
// extensions of its files, and the texts its file dialogs, type lists and file filters show for
// it. The codec layer, the encoders, the savers, the main window, the editor, the batch wizard
// and the folder browser all read it. A new format is a name in Format below and a row in
// PictureFormats.cpp, with its entries declared there; its codec file beside this one; and its
// saver in output/, named in the savers' list kSavers (output/SaverObject.cpp).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Picture.h"

namespace codec {
// The formats of the table, one name each.
enum class Format { Unknown, Bmp, Gif, Jpeg, Png, Tiff, Ico };
}  // namespace codec

namespace codec::detail {
class SourceFile;
struct LoadRequest;
}  // namespace codec::detail

namespace pictureformats {

using codec::Format;

// One entry of a file dialog's type list: its caption and its wildcards ("*.jpg;*.jpeg").
struct FilterEntry {
    const char* caption = nullptr;  // none: the format is not offered in that dialog
    const char* patterns = nullptr;
    explicit operator bool() const { return caption != nullptr; }
};

struct PictureFormat {
    Format kind = Format::Unknown;
    const char* name = nullptr;  // "JPEG": how messages and the batch wizard's filter notice name it

    // Reading: whether a file's first bytes (up to 16) are of this format, the picture's size
    // from its header, and the picture itself; each checks the picture's size before it takes
    // pixel memory. `measure` gives the size as soon as it has read it, also when it then refuses
    // the picture (past the limits, too large for the file's bytes); a header that does not read
    // gives none (0 x 0, or the sizes left as they were).
    bool (*sniff)(const uint8_t* head, size_t size) = nullptr;
    GpStatus (*measure)(codec::detail::SourceFile& file, int& width, int& height) = nullptr;
    GpStatus (*read)(codec::detail::SourceFile& file, const codec::detail::LoadRequest& request, Picture& out,
                     int& width, int& height) = nullptr;

    // Writing, by one of two writers: `write` takes pixels in the working layout (and a quality,
    // 1 to 100, that counts where `hasQuality` says so); `writeIndexed` takes a palette of at
    // most 256 entries and one index a pixel, which the encoders make from the pixels. Neither:
    // the program writes the format by other means (icons through the icon creator).
    GpStatus (*write)(const std::string& path, const PixelView& pixels, int quality,
                      std::string* error) = nullptr;
    GpStatus (*writeIndexed)(const std::string& path, int width, int height,
                             const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
                             std::string* error) = nullptr;
    // The file's bytes made in memory, as `write` would write them: a batch run encodes such a
    // format on its workers and only writes the bytes in list order.
    GpStatus (*encode)(const PixelView& pixels, int quality, std::vector<uint8_t>& out) = nullptr;
    // The quality changes what is written: the Save dialog and the batch wizard show their
    // quality controls for the format, and its saver takes the quality chosen there.
    bool hasQuality = false;
    const char* mimeType = nullptr;      // "image/jpeg": how the GDI+ writer names the encoder
    const char* encoderClsid = nullptr;  // the encoder's class identifier, braced; none without an encoder

    // Extensions, without the dot, separated by blanks, in lower case. `extensions` are the
    // names the program gives and knows the format's files by, the one it gives first;
    // `otherExtensions` are further names such files go by that its encoder answers to.
    const char* extensions = nullptr;
    const char* otherExtensions = nullptr;

    // Texts, exactly as the windows show them; none where the format is not offered.
    FilterEntry openFilter = {};            // the main window's Open dialog
    FilterEntry saveFilter = {};            // the main window's Save dialog
    const char* saveType = nullptr;         // the save-type text that chooses its saver ("JPEG .jpg")
    const char* saveTypeAliases = nullptr;  // other texts that choose the same saver, separated by "|"
    bool inSaveTypeList = false;            // the main window's save-type list offers it
    const char* wizardType = nullptr;       // the batch wizard's output type ("JPEG (*.jpg)")
    const char* filterBox = nullptr;        // the object name of its box in the folder browser's file filter
    const char* filterBoxCaption = nullptr;
    FilterEntry editorOpenFilter = {};  // the paint editor's Open dialog
    FilterEntry editorSaveFilter = {};  // the paint editor's Save As dialog

    // Its files are icons: the strip and the folder browser load them at the desktop's icon
    // size, and the main window shows its picture only once the strip is filled.
    bool icon = false;
    // Extensions of pointer files ("cur"), which share the format's layout and which its reader
    // reads: the strip loads them at the icon size too, and the folder browser shows the icon
    // the desktop gives them instead of their picture.
    const char* pointerExtensions = nullptr;

    bool writable() const { return write != nullptr || writeIndexed != nullptr; }
};

// Every row, in the table's order: the order the file dialogs list the formats in.
std::span<const PictureFormat> All();
const PictureFormat* Of(Format kind);
// The format whose signature the first bytes of a file carry; nullptr for none.
const PictureFormat* Sniff(const uint8_t* head, size_t size);

// The extensions of a format, the one it gives first; with its other extensions after them.
std::vector<std::string> Extensions(const PictureFormat& format, bool withOthers = false);
std::string MainExtension(const PictureFormat& format);
// ".jpg": the extension the program gives files of `kind`, with its dot; "" for a kind without a
// row or extensions.
std::string DotExtension(Format kind);
// "*.jpg;*.jpeg": a wildcard for each of its extensions.
std::string Wildcards(const PictureFormat& format);
// Whether `extension` (no dot, any case) is one of the format's extensions.
bool HasExtension(const PictureFormat& format, std::string_view extension, bool withOthers = false);
// The extensions of the icon rows and their pointer extensions ("ico", "cur").
std::vector<std::string> IconExtensions();

// Lookups; nullptr when no row matches. Extensions and MIME types match in any case, texts
// exactly.
const PictureFormat* OfExtension(std::string_view extension, bool withOthers = false);
// The format whose first extension a single wildcard names ("*.jpg", not "*.jpeg" nor
// "*.jpg;*.jpeg").
const PictureFormat* OfWildcard(std::string_view wildcard);
// The format whose pointer files take `extension` ("cur").
const PictureFormat* OfPointerExtension(std::string_view extension);
const PictureFormat* OfSaveType(std::string_view text);
const PictureFormat* OfWizardType(std::string_view text);
const PictureFormat* OfMimeType(std::string_view mimeType);

// The rows a list shows, in the order it shows them.
std::vector<const PictureFormat*> SaveTypeList();    // the main window's save-type list
std::vector<const PictureFormat*> WizardTypeList();  // the batch wizard's output types
std::vector<const PictureFormat*> EncoderList();     // the encoders, as GDI+ numbers them
std::vector<const PictureFormat*> FilterBoxList();   // the file filter's type boxes, two a row
// The formats the codec layer reads, in table order.
std::vector<const PictureFormat*> Readable();
// The rows with an entry in the dialog `entry` names, in table order.
std::vector<const PictureFormat*> OfferedIn(FilterEntry PictureFormat::*entry);

// A file dialog's filter ("caption|patterns|caption|patterns..."): an entry for each row offered
// in `entry`, after a first entry `allCaption` naming all their patterns when one is given.
std::string DialogFilter(FilterEntry PictureFormat::*entry, const char* allCaption = nullptr);
// A file list's wildcards: `pattern`, then a wildcard for each extension of `formats` that it
// does not name yet, so a list keeps its designed pattern and gains every new format.
std::string WithEveryExtension(std::string_view pattern, const std::vector<const PictureFormat*>& formats);

}  // namespace pictureformats
