#pragma once
// The most-recently-used list of paths in the program INI file (section "Recent Files",
// keys "File 1", "File 2", ... newest first) and the numbered menu entries that show it.
#include <QString>
#include <vector>

class QAction;
class QMenu;

namespace basInitEntry {

// A numbered run of entries in a menu: element 0 is the window's own action, there from the
// start; elements 1 and up are created here, each placed right after the one before it.
// Each element's data (its tag) holds the full path; the window opens it when triggered.
class RecentMenu {
public:
    RecentMenu(QMenu* menu, QAction* first);
    int UBound() const { return int(items_.size()) - 1; }
    QAction* Item(int index) const;
    void Load(int index);
    void Unload(int index);

private:
    QMenu* menu_;
    std::vector<QAction*> items_;
};

// Puts `path` at the top of the list, keeping at most `n` earlier entries (a path equal
// without regard to case is dropped), then rebuilds the menu with captions of at most `m`
// characters of path.
void UpdateRecentFiles(const QString& path, RecentMenu& menu, int n, int m);
// Empties the list and the menu.
void ClearRecentFiles(RecentMenu& menu);
// Rebuilds the menu from the stored list: "&1 <path>", "&2 <path>", ... for the paths that
// still exist, or the single disabled element "(Empty)".
void BuildRecentMenu(RecentMenu& menu, int n, int m);

}  // namespace basInitEntry
