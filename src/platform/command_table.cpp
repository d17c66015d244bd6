// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_table.h"

#include <utility>

namespace velmor {

CommandTable::CommandTable(std::function<void(Job)> deliver, std::function<void(int id)> after)
    : deliver_(std::move(deliver)), after_(std::move(after)) {}

void CommandTable::set(int id, Job handler) { handlers_[id] = std::move(handler); }

bool CommandTable::has(int id) const {
    auto it = handlers_.find(id);
    return it != handlers_.end() && it->second;
}

void CommandTable::command(int id) {
    deliver_([this, id] { dispatch(id); });
}

void CommandTable::dispatch(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second) return;
    it->second();
    if (after_) after_(id);
}

}  // namespace velmor
