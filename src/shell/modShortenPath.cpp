/*
 * Leaves the cutting to Qt's elidedText, with a negative width raised to 0 first.
 */
#include "shell/modShortenPath.h"

#include <QFontMetrics>
#include <algorithm>

namespace modShortenPath {

QString ShortenPath(const QString& path, int width, const QFontMetrics& metrics) {
    return metrics.elidedText(path, Qt::ElideMiddle, std::max(width, 0));
}

}  // namespace modShortenPath
