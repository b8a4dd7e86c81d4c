#pragma once
// The batch wizard's JPEG quality: one value that the quality list `cboQuality` and the number
// box `txtJPEGVal` both show, and that the savers, the Make It Fit window and the quality
// dialog read and set. The text is a quality name ("Highest Quality" ... "Lowest Quality") or a
// typed number; the number is what a run writes with.
#include <QObject>
#include <QString>
#include <QStringList>

namespace wizardquality {

// The five quality names, best first.
QStringList Items();
// The text of the quality list ("Highest Quality" at start).
QString Text();
// Sets the text; views are told when it changed.
void SetText(const QString& text);
// The quality a run writes with: the name's number or the typed number, 97 for any other
// text, as the savers read it.
int Value();
// The number the quality box shows for the current text: Value() clamped to 1..100.
int BoxValue();

// Tells the views (the wizard's list and box) that the text changed.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier& instance();
signals:
    void changed(const QString& text);
};

}  // namespace wizardquality
