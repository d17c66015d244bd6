// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/ui/methods_menu.h"

#include <QString>
#include <algorithm>

#include "core/command_ids.h"
#include "platform/command_table.h"
#include "platform/window_menu.h"
#include "session/session.h"
#include "valves/methods.h"

namespace velmor {

namespace {
constexpr int kMethodsPopup = 4;
}

MethodsMenu::MethodsMenu(Session& session, WindowMenu& menu) : session_(session), menu_(menu) {}

int MethodsMenu::highestSlot() const {
    return std::min<int>(session_.configuration().image.highestSlot(), ConfigRecord::kSlots - 1);
}

void MethodsMenu::build() {
    const int h = highestSlot();
    for (int i = 1; i <= h; ++i)
        menu_.insertItem(methodCommandOfSlot(i), QStringLiteral(" "), methodCommandOfSlot(i - 1));
}

void MethodsMenu::select() {
    const Configuration& config = session_.configuration();
    const int h = highestSlot();
    for (int i = 0; i <= h; ++i) {
        menu_.setText(methodCommandOfSlot(i), methodMenuText(config.image, i));
        menu_.setChecked(methodCommandOfSlot(i), false);
    }
    menu_.setChecked(methodCommandOfSlot(config.image.currentSlot()), true);
    session_.loadCurrentMethod();
}

void MethodsMenu::installCommands(CommandTable& commands) {
    for (int id = cmd::kFirstMethod; id <= cmd::kLastMethod; ++id) {
        commands.set(id, [this, id] {
            if (session_.selectMethodSlot(id)) select();
        });
    }
}

std::vector<int> MethodsMenu::ids() const {
    std::vector<int> ids;
    for (int id : menu_.popupIds(kMethodsPopup))
        if (id >= cmd::kFirstMethod && id <= cmd::kLastMethod) ids.push_back(id);
    return ids;
}

}  // namespace velmor
