#pragma once
// Size presets: the record in the settings section "Custom Sizes" ("name;unit;width;height",
// one value per preset, named after the preset, in list order), the built-in presets, and the
// fill of a quick-size list (a QTreeWidget used as a report list: rows keyed by the preset's
// name, sub-items 1 to 3 the width, height and unit). Shared by the main window, the Preset
// Size Manager and the multi-edit wizard.
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace QuickSizes {

inline constexpr const char* kSection = "Custom Sizes";

struct Preset {
    QString name;
    QString unit;
    QString width;
    QString height;
};

// The 38 built-in rows, in the order FillSizes writes them.
const std::vector<Preset>& BuiltIn();

// "name;unit;width;height".
QString Record(const Preset& p);
// The four fields of a record; nullopt when it has fewer than four.
std::optional<Preset> Parse(const QString& record);
// The record stored under `name`, or "" when there is none.
QString ReadRecord(const QString& name);

// Deletes the section and writes the built-in rows in order. Failing writes are passed over.
void FillSizes();

// The fixed rows that are no presets: "custom", "fit screen", "original size" in any case.
bool IsFixedName(const QString& name);

// A row of the list by its key; nullptr when there is none.
QTreeWidgetItem* FindRow(const QTreeWidget* list, const QString& key);
// Appends a row with key and text = `name`; nullptr (nothing added) when the key exists.
QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& name, const QString& width = QString(),
                        const QString& height = QString(), const QString& unit = QString());

// Fills a quick-size list from "Custom Sizes" (writing the built-in presets first when the
// section is empty): "Custom" and "Original Size", then, when the section holds at least three
// values, each stored preset that is not a fixed row. A second preset of the same name ends
// the fill with the rows added so far. Pending window events run once per row.
void AddSizes(QTreeWidget* list);

}  // namespace QuickSizes
