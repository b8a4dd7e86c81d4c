#include "platform/qt/Desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "platform/qt/VectorState.h"

namespace desktop {

namespace {

Opener& opener() {
    static Opener o;
    return o;
}

}  // namespace

void DoEvents(int times) {
    for (int i = 0; i < times; ++i) {
        QCoreApplication::processEvents();
        // The events may have painted; the caller's pixel work runs on.
        vectorstate::ClearUpper();
    }
}

bool OpenUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

// A text without a scheme ("www.example.com") is taken as a web address.
bool OpenUrl(const QString& url) {
    return OpenUrl(QUrl::fromUserInput(url));
}

bool OpenFile(const QString& path) {
    if (path.isEmpty()) return false;
    return OpenUrl(QUrl::fromLocalFile(path));
}

void SetOpenerForTests(Opener o) {
    opener() = std::move(o);
}

}  // namespace desktop
