#pragma once
// A path shortened to a width by putting an ellipsis in place of its middle, for captions that
// must fit their control.
#include <QString>

class QFontMetrics;

namespace modShortenPath {

// `path` as it fits `width` pixels drawn with `metrics`: whole when it fits, else its start and
// end around an ellipsis (only the ellipsis when not even that much fits).
QString ShortenPath(const QString& path, int width, const QFontMetrics& metrics);

}  // namespace modShortenPath
