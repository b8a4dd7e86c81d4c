/*
 * Keeps the size presets as text records in the settings and fills the quick-size list from them.
 * Each preset is stored under its name as one record joined by semicolons. AddSizes reads them
 * all, writes the built-in table first when there are none, and gives every row its name as a key,
 * by which FindRow finds it again and AddRow refuses duplicates.
 */
#include "shell/QuickSizes.h"

#include <QTreeWidget>

#include "platform/Settings.h"
#include "platform/qt/Desktop.h"

namespace QuickSizes {

namespace {
// The key sits in the first column's user data, apart from the text that is shown.
constexpr int kKeyRole = Qt::UserRole;
}

// Fields run name, unit, width, height. Sizes are strings, so 3.5 inches is kept exactly as
// written.
const std::vector<Preset>& BuiltIn() {
    static const std::vector<Preset> table = {
        {"Original Size", "Pixels", "1", "1"},
        {"Custom", "Pixels", "450", "450"},
        {"Fit Screen", "Pixels", "1", "1"},
        {"Email Large", "Pixels", "640", "480"},
        {"Email Medium", "Pixels", "450", "450"},
        {"Email Small", "Pixels", "350", "350"},
        {"Messenger Large", "Pixels", "450", "450"},
        {"Messenger Medium", "Pixels", "350", "350"},
        {"Messenger Small", "Pixels", "250", "250"},
        {"Messenger Icon", "Pixels", "150", "150"},
        {"AOL Messenger Icon", "Pixels", "48", "48"},
        {"Messenger Background", "Pixels", "640", "480"},
        {"Browser Large", "Pixels", "450", "450"},
        {"Browser Medium", "Pixels", "350", "350"},
        {"Browser Small", "Pixels", "250", "250"},
        {"Web 640x480", "Pixels", "640", "480"},
        {"Web 320x240", "Pixels", "320", "240"},
        {"Web 250x250", "Pixels", "250", "250"},
        {"Screenshot 200 X 200", "Pixels", "200", "200"},
        {"Banner 125x125", "Pixels", "125", "125"},
        {"Banner 468X60", "Pixels", "468", "60"},
        {"Banner 120x90", "Pixels", "120", "90"},
        {"Banner 728x90", "Pixels", "728", "90"},
        {"Banner 300x250", "Pixels", "300", "250"},
        {"Banner 397x72", "Pixels", "397", "72"},
        {"Banner 234x60", "Pixels", "234", "60"},
        {"Banner 120x240", "Pixels", "120", "240"},
        {"Banner 120x60", "Pixels", "120", "60"},
        {"Banner 88x31", "Pixels", "88", "31"},
        {"Photo 3.5x5 inches", "inches", "3.5", "5"},
        {"Photo 4x6 inches", "inches", "4", "6"},
        {"Photo 5x7 inches", "inches", "5", "7"},
        {"Wall paper 640x480", "Pixels", "640", "480"},
        {"Wall paper 800x600", "Pixels", "800", "600"},
        {"Wall paper 1024x768", "Pixels", "1024", "768"},
        {"Wall paper 1152x864", "Pixels", "1152", "864"},
        {"Wall paper 1280x720", "Pixels", "1280", "720"},
        {"Wall paper 1280x1024", "Pixels", "1280", "1024"},
    };
    return table;
}

// The 4x6 photo preset becomes "Photo 4x6 inches;inches;4;6". Parse and AddSizes rely on this
// field order.
QString Record(const Preset& p) {
    return p.name + ";" + p.unit + ";" + p.width + ";" + p.height;
}

std::optional<Preset> Parse(const QString& record) {
    const QStringList f = record.split(';');
    // Empty fields count, so ";;;" gives a preset of four empty strings; fields after the fourth
    // are ignored.
    if (f.size() < 4) return std::nullopt;
    return Preset{f[0], f[1], f[2], f[3]};
}

// A name that is not stored gives an empty string, which Parse turns into nullopt.
QString ReadRecord(const QString& name) {
    return QString::fromStdString(settings::GetSetting(settings::kAppName, kSection, name.toStdString(), ""));
}

void FillSizes() {
    // Lives to the end of the function, so it spans the delete and all the saves.
    const settings::Transaction builtIn;
    // Dropping the section first means that presets saved there under other names do not survive a
    // refill.
    settings::DeleteSetting(settings::kAppName, kSection);
    for (const Preset& p : BuiltIn())
        settings::SaveSetting(settings::kAppName, kSection, p.name.toStdString(), Record(p).toStdString());
}

bool IsFixedName(const QString& name) {
    // Lower-casing makes "CUSTOM" a fixed name too, whereas FindRow compares keys with their case.
    const QString n = name.toLower();
    return n == "custom" || n == "fit screen" || n == "original size";
}

QTreeWidgetItem* FindRow(const QTreeWidget* list, const QString& key) {
    if (!list) return nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->data(0, kKeyRole).toString() == key) return row;
    }
    return nullptr;
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& name, const QString& width, const QString& height,
                        const QString& unit) {
    // Null means that no row was added: there is no list, or the name is already a key in it.
    if (!list || FindRow(list, name)) return nullptr;
    // The columns run name, width, height, unit, unlike the stored record. The list given to the
    // constructor owns the row.
    auto* row = new QTreeWidgetItem(list, QStringList{name, width, height, unit});
    row->setData(0, kKeyRole, name);
    return row;
}

void AddSizes(QTreeWidget* list) {
    if (!list) return;
    auto values = settings::GetAllSettings(settings::kAppName, kSection);
    if (values.empty()) {
        FillSizes();
        // Read again, because the first result was taken before the built-ins were written.
        values = settings::GetAllSettings(settings::kAppName, kSection);
    }
    list->clear();
    // These two rows lead the list whatever the settings hold, even when the fill below stops
    // early.
    AddRow(list, "Custom");
    AddRow(list, "Original Size");
    // With one or two stored values the list keeps just the two fixed rows.
    if (values.size() < 3) return;
    for (const auto& [key, value] : values) {
        const QStringList f = QString::fromStdString(value).split(';');
        // A value with fewer than four fields ends the fill as well.
        if (f.size() < 4) return;
        // "Email Large;Pixels;640;480" yields width 640 from field 2, height 480 from field 3 and
        // the unit from field 1.
        const QString name = f.value(0);
        // Stored records for "Custom" and "Original Size" would clash with the rows added above
        // and end the fill; "Fit Screen" gets no row here at all.
        if (IsFixedName(name)) continue;
        // A second preset of one name clashes with the first one's key: the fill ends here.
        if (!AddRow(list, name, f.value(2), f.value(3), f.value(1))) return;
        desktop::DoEvents();
    }
}

}  // namespace QuickSizes
