// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_table.h"

#include "core/message_codes.h"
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
    {message_code::kSystemNotReady, "System not ready", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kSystemInUse, "System is used by other program", "Velmor", MessageIcon::Stop,
     MessageButtons::Ok},
    {message_code::kSaveChanges, "Data not saved. Save the file?", "Velmor",
     MessageIcon::Exclamation, MessageButtons::YesNoCancel},
    {message_code::kFullDisk, "Cannot write. Full disk.", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kInvalidCurrent, "Invalid value of current", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kInvalidTime, "Invalid value of time", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kInvalidPeriod, "Invalid value of period", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kInvalidVoltage, "Invalid value of voltage", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kInvalidDamping, "Invalid value of damping", "Velmor", MessageIcon::Exclamation,
     MessageButtons::Ok},
    {message_code::kDoNotChange, "Do not change this data!", "Hardware calibration",
     MessageIcon::Stop, MessageButtons::OkCancel},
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
