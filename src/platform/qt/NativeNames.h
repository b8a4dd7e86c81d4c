#pragma once
// File names between their bytes and the text the windows show. A file name here is any bytes;
// Qt's own conversions turn bytes that are not UTF-8 into U+FFFD, and its folder listings leave
// such files out, so a name like "latin\xE9\xFF.jpg" could be neither listed nor opened again.
// Here every byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte in
// the text and turns back into the same byte, so every name goes from bytes to text and back
// unchanged. Valid UTF-8 converts exactly as QString::fromUtf8 and toUtf8 do.
#include <QString>
#include <string>
#include <string_view>

namespace nativenames {

QString FromBytes(std::string_view bytes);
std::string ToBytes(const QString& text);
// True when `bytes` is valid UTF-8 (no stray, overlong or surrogate sequence).
bool IsUtf8(std::string_view bytes);
// The text to show or to match against patterns: each kept byte as U+FFFD, the rest as it is.
// (Text matching and layout expect well-formed text.)
QString Readable(const QString& text);
// Readable(FromBytes(bytes)).
QString ReadableFromBytes(std::string_view bytes);

}  // namespace nativenames
