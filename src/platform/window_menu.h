// SPDX-License-Identifier: GPL-3.0-or-later
// WindowMenu: the menu bar of a window by command numbers. Each item
// carries its number; choosing it calls `onCommand`. The check marks are
// the program's: choosing an item never changes its own mark.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace velmor {

class WindowMenu {
  public:
    WindowMenu(QMenuBar& bar, std::function<void(int id)> onCommand);

    // Building: a popup at the right end, then its items (id 0: a separator).
    void addPopup(const QString& title);
    void addItem(int id, const QString& text);

    // Check marks and texts (single-byte text) of the items.
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    void setText(int id, const std::string& ansi);
    QString text(int id) const;
    // Inserts an item in front of the item `beforeId` (in the same popup);
    // nothing when `id` exists or `beforeId` does not.
    void insertItem(int id, const QString& text, int beforeId);
    void removeItem(int id);

    // The popup at `index` (0 = File), the item `id` (null when missing)
    // and the ids of a popup from top to bottom (0 for a separator).
    QMenu* popup(int index) const;
    QAction* action(int id) const;
    std::vector<int> popupIds(int index) const;

  private:
    QAction* makeItem(QMenu& menu, int id, const QString& text);

    QMenuBar& bar_;
    std::function<void(int id)> onCommand_;
    std::vector<QMenu*> popups_;
    std::map<int, QAction*> actions_;
    std::map<int, bool> checks_;
};

}  // namespace velmor
