// SPDX-License-Identifier: GPL-3.0-or-later
// MethodsMenu: the method items of the Methods menu (510..519, one per used
// slot of velmor.ini, the current one checked) and their commands.
#pragma once

#include <vector>

namespace velmor {

class CommandTable;
class Session;
class WindowMenu;

class MethodsMenu {
  public:
    MethodsMenu(Session& session, WindowMenu& menu);

    // The set-up: one item per further slot in front of the one of slot 0.
    void build();
    // After the current slot changed: every item's text and check mark, then
    // the session loads the slot's method and shows it (SelectMethod).
    void select();
    // The commands 510..519: make that slot current, then select().
    void installCommands(CommandTable& commands);
    // The method items of "Methods" from top to bottom.
    std::vector<int> ids() const;

  private:
    int highestSlot() const;

    Session& session_;
    WindowMenu& menu_;
};

}  // namespace velmor
