// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_table.h"

#include "platform/prompts.h"

namespace velmor {

namespace {

struct MessageRow {
    int code;
    const char* text;
    const char* caption;
    MessageIcon icon;
    MessageButtons buttons;
};

constexpr MessageRow kMessages[] = {
    {1, "System not ready", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {2, "System is used by other program", "Velmor", MessageIcon::Stop, MessageButtons::Ok},
    {3, "Data not saved. Save the file?", "Velmor", MessageIcon::Exclamation,
     MessageButtons::YesNoCancel},
    {4, "Cannot write. Full disk.", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {5, "Invalid value of current", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {7, "Invalid value of time", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {8, "Invalid value of period", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {9, "Invalid value of voltage", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {10, "Invalid value of damping", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {100, "Do not change this data!", "Hardware calibration", MessageIcon::Stop,
     MessageButtons::OkCancel},
};

}  // namespace

int showMessageCode(Prompts& prompts, QWidget* owner, int code) {
    for (const MessageRow& row : kMessages) {
        if (row.code != code) continue;
        return prompts.messageBox(owner, QString::fromUtf8(row.text),
                                  QString::fromUtf8(row.caption), row.icon, row.buttons);
    }
    return 0;
}

}  // namespace velmor
