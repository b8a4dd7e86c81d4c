/*
 * Holds the wizard's quality as one text, from which the numbers are worked out on each call, so
 * text and number cannot drift apart.
 */
#include "shell/WizardQuality.h"

#include <algorithm>

#include "shell/basThumbs.h"

namespace wizardquality {
namespace {
QString& Current() {
    static QString text = QStringLiteral("Highest Quality");
    return text;
}
}  // namespace

QStringList Items() {
    return {"Highest Quality", "Higher Quality", "Medium Quality", "Lower Quality", "Lowest Quality"};
}

QString Text() {
    return Current();
}

void SetText(const QString& text) {
    // A view that writes the same text back while handling the signal ends here, which stops an
    // endless exchange.
    if (Current() == text) return;
    Current() = text;
    emit Notifier::instance().changed(text);
}

int Value() {
    return basThumbs::QualityFromText(Current());
}

int BoxValue() {
    return std::clamp(Value(), 1, 100);
}

Notifier& Notifier::instance() {
    static Notifier notifier;
    return notifier;
}

}  // namespace wizardquality
