#pragma once
// The saved properties of a control in its host's design data: a key is left out when its
// value equals the default it is written with, and a missing key reads as its default.
#include <QString>
#include <QVariant>
#include <QVariantMap>

class PropertyBag {
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = QVariant()) const {
        return values_.contains(key) ? values_.value(key) : defaultValue;
    }
    // Without a default the key is always written.
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = QVariant()) {
        if (defaultValue.isValid() && value == defaultValue)
            values_.remove(key);
        else
            values_.insert(key, value);
    }
    bool Contains(const QString& key) const { return values_.contains(key); }
    const QVariantMap& Values() const { return values_; }

private:
    QVariantMap values_;
};
