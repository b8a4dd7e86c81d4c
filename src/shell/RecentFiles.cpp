/*
 * Keeps the recent paths in the INI file and shows them as a run of menu actions. The stored
 * section is the only copy of the list: UpdateRecentFiles and ClearRecentFiles change it first,
 * and BuildRecentMenu then reads it back and rebuilds the actions from it. RecentMenu only manages
 * the actions, so captions, tags and check marks are set by the functions that use it.
 */
#include "shell/RecentFiles.h"

#include <QAction>
#include <QMenu>

#include "platform/Profile.h"
#include "shell/basInitEntry.h"

namespace basInitEntry {
namespace {

const char* const kSection = "Recent Files";

std::string KeyOf(int number) {
    return "File " + std::to_string(number);
}

QString StoredEntry(int number) {
    return QString::fromStdString(ReadIniEntry(kSection, KeyOf(number), ""));
}

}  // namespace

RecentMenu::RecentMenu(QMenu* menu, QAction* first) : menu_(menu) {
    if (first) items_.push_back(first);
}

// Gives nullptr for an index outside the run, which callers use to detect a window without a first
// action.
QAction* RecentMenu::Item(int index) const {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)] : nullptr;
}

void RecentMenu::Load(int index) {
    // Only the next free index is accepted, so the run has no gaps. It needs element 0 as the
    // anchor for placing new actions.
    if (index != int(items_.size()) || items_.empty()) return;
    auto* action = new QAction(menu_);
    QAction* before = nullptr;
    if (menu_) {
        const QList<QAction*> actions = menu_->actions();
        const qsizetype at = actions.indexOf(items_.back());
        // When the last element ends the menu, `before` stays null and insertAction appends.
        if (at >= 0 && at + 1 < actions.size()) before = actions[at + 1];
        menu_->insertAction(before, action);
    }
    items_.push_back(action);
}

void RecentMenu::Unload(int index) {
    // Element 0 belongs to the window and is never deleted here.
    if (index <= 0 || size_t(index) >= items_.size()) return;
    delete items_[size_t(index)];
    items_.erase(items_.begin() + index);
}

void BuildRecentMenu(RecentMenu& menu, int n, int m) {
    // Runs from the top down, because erasing a lower element first would shift the indexes still
    // to be visited.
    for (int i = menu.UBound(); i >= 1; --i) menu.Unload(i);
    QAction* first = menu.Item(0);
    if (!first) return;
    first->setCheckable(true);
    first->setChecked(false);
    first->setData(QString());
    first->setEnabled(false);
    first->setText("(Empty)");

    int k = 0;
    // j counts stored keys and k counts menu elements. If File 1 is gone and File 2 exists, File 2
    // becomes element 0 with the caption number 1. As k may reach n, n = 8 shows up to nine paths:
    // the newest and eight earlier ones.
    for (int j = 1;; ++j) {
        const QString path = StoredEntry(j);
        if (path.isEmpty() || k > n) break;
        // A path that is gone keeps its place in the file but gets no entry.
        if (!PathExists(path.toStdString())) continue;
        if (k > 0) menu.Load(k);
        QAction* item = menu.Item(k);
        if (!item) break;
        const QString shown = QString::fromStdString(ShortenPath(path.toStdString(), short(m)));
        // A single "&" in a menu caption marks the shortcut letter, so those in the path are
        // doubled. The tag keeps the path unchanged.
        item->setText("&" + QString::number(k + 1) + " " + QString(shown).replace("&", "&&"));
        item->setData(path);
        item->setEnabled(true);
        item->setVisible(true);
        ++k;
    }
}

void UpdateRecentFiles(const QString& path, RecentMenu& menu, int n, int m) {
    // The list is read, emptied and written again as one change of the file, so that another
    // instance's update can neither come between nor be lost.
    profile::ChangePrivateProfile(ProgramIniPath(), [&](ini::Document& doc) {
        std::vector<QString> list{path};
        // The new path is already in the list, so size minus one counts the earlier entries kept.
        // A duplicate is skipped without using up a place.
        for (int j = 1; int(list.size()) - 1 < n; ++j) {
            const QString stored =
                QString::fromStdString(profile::ProfileValue(doc, kSection, KeyOf(j), "", kIniValueLength));
            if (stored.isEmpty()) break;
            if (stored.compare(path, Qt::CaseInsensitive) != 0) list.push_back(stored);
        }
        // Removing the whole section first leaves no old higher-numbered keys behind when the new
        // list is shorter.
        doc.RemoveSection(kSection);
        for (size_t i = 0; i < list.size(); ++i)
            profile::SetProfileValue(doc, kSection, KeyOf(int(i) + 1), list[i].toStdString());
        return true;
    });
    BuildRecentMenu(menu, n, m);
    // Captions of real entries start with "&1 ", so the comparison cannot mistake a path for the
    // placeholder.
    if (QAction* first = menu.Item(0)) first->setChecked(first->text() != "(Empty)");
}

void ClearRecentFiles(RecentMenu& menu) {
    WriteIniEntry(kSection, "", "");
    BuildRecentMenu(menu, 8, 60);
}

}  // namespace basInitEntry
