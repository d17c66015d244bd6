// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/canvas.h"

namespace velmor {

// Keeps the items of a menu bar reachable by number: one map finds the action of an id, another
// holds the mark last set for it. Items go to the end of the newest popup or in front of an
// existing item, and both ways use one maker that ties the action to the command callback. An id
// that is not in the map is ignored or gives an empty result.
WindowMenu::WindowMenu(QMenuBar& bar, std::function<void(int id)> onCommand)
    : bar_(bar), onCommand_(std::move(onCommand)) {}

void WindowMenu::addPopup(const QString& title) { popups_.push_back(bar_.addMenu(title)); }

void WindowMenu::addItem(int id, const QString& text) {
    if (popups_.empty()) return;
    QMenu& menu = *popups_.back();
    if (id == 0) {
        menu.addSeparator();
        return;
    }
    menu.addAction(makeItem(menu, id, text));
}

QAction* WindowMenu::makeItem(QMenu& menu, int id, const QString& text) {
    auto* a = new QAction(text, &menu);
    a->setData(id);
    // Qt toggles a checkable action before it emits triggered, so the stored mark is put back
    // first and the callback already sees it. An id with no stored mark reads as false.
    QObject::connect(a, &QAction::triggered, &bar_, [this, id] {
        // A menu item keeps the check mark the program gave it.
        if (QAction* act = action(id)) act->setChecked(checks_[id]);
        onCommand_(id);
    });
    actions_[id] = a;
    return a;
}

void WindowMenu::setChecked(int id, bool checked) {
    QAction* a = action(id);
    if (!a) return;
    checks_[id] = checked;
    a->setCheckable(true);
    a->setChecked(checked);
}

bool WindowMenu::isChecked(int id) const {
    QAction* a = action(id);
    return a && a->isCheckable() && a->isChecked();
}

void WindowMenu::setText(int id, const std::string& ansi) {
    if (QAction* a = action(id)) a->setText(fromAnsi(ansi));
}

QString WindowMenu::text(int id) const {
    QAction* a = action(id);
    return a ? a->text() : QString();
}

void WindowMenu::insertItem(int id, const QString& text, int beforeId) {
    QAction* before = action(beforeId);
    // The map holds one action per id, so an id already in use is refused.
    if (!before || action(id)) return;
    QMenu* menu = nullptr;
    for (QMenu* m : popups_)
        if (m->actions().contains(before)) menu = m;
    if (!menu) return;
    menu->insertAction(before, makeItem(*menu, id, text));
}

void WindowMenu::removeItem(int id) {
    QAction* a = action(id);
    if (!a) return;
    // The id is forgotten at once, but the action is deleted later, because a command may remove
    // the very item whose signal is still running.
    actions_.erase(id);
    checks_.erase(id);
    for (QMenu* m : popups_) m->removeAction(a);
    a->deleteLater();
}

QMenu* WindowMenu::popup(int index) const {
    return index >= 0 && index < int(popups_.size()) ? popups_[std::size_t(index)] : nullptr;
}

QAction* WindowMenu::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

std::vector<int> WindowMenu::popupIds(int index) const {
    std::vector<int> ids;
    if (QMenu* m = popup(index))
        for (QAction* a : m->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return ids;
}

}  // namespace velmor
