// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/status_fields.h"

#include <QLabel>
#include <QWidget>

#include "platform/canvas.h"

namespace velmor {

void StatusFields::set(int id, const std::string& text) {
    if (QLabel* l = field(id)) l->setText(fromAnsi(text));
}

std::string StatusFields::text(int id) const {
    QLabel* l = field(id);
    return l ? toAnsi(l->text()) : std::string();
}

QLabel* StatusFields::field(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

QString StatusFields::caption() const { return window_.windowTitle(); }

void StatusFields::setCaption(const QString& caption) { window_.setWindowTitle(caption); }

}  // namespace velmor
