// SPDX-License-Identifier: GPL-3.0-or-later
// DialogTemplate: a dialog as data — caption, size and controls in dialog
// units, each control with its kind, id, text and style — exactly as the
// dialog resources of the program are written down. TemplateDialog builds a
// Qt dialog from one. The tables themselves live in resources/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor {

enum class ControlKind {
    PushButton,
    DefPushButton,    // the default push button (Enter presses it)
    CheckBox,         // the program sets its mark; a click alone does not
    AutoCheckBox,     // a click toggles the mark
    RadioButton,      // the program sets its mark; a click alone does not
    AutoRadioButton,  // a click marks it and clears the others of its group
    Edit,
    StaticText,  // left-aligned unless a style says otherwise
    GroupBox,
    BlackFrame,  // a static without text drawn as a black frame
    Icon,        // a static showing the icon named by the control's text
};

// Style flags of a control.
namespace cs {
inline constexpr unsigned kTabStop = 1u << 0;
inline constexpr unsigned kGroup = 1u << 1;  // starts a group
inline constexpr unsigned kBorder = 1u << 2;
inline constexpr unsigned kAutoHScroll = 1u << 3;
inline constexpr unsigned kMultiline = 1u << 4;
inline constexpr unsigned kVScroll = 1u << 5;
inline constexpr unsigned kWantReturn = 1u << 6;  // Enter inserts a line break
inline constexpr unsigned kReadOnly = 1u << 7;
inline constexpr unsigned kCenter = 1u << 8;  // static text alignment
inline constexpr unsigned kRight = 1u << 9;
inline constexpr unsigned kHidden = 1u << 10;
inline constexpr unsigned kNoPrefix = 1u << 11;  // static text shows "&" as is
// The usual single-line edit: bordered, in the tab order, scrolling sideways.
inline constexpr unsigned kEdit = kBorder | kTabStop | kAutoHScroll;
}  // namespace cs

struct ControlTemplate {
    ControlKind kind = ControlKind::StaticText;
    int id = -1;                              // -1: no id ("none" in the tables)
    std::string text;                         // UTF-8
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    unsigned style = 0;
    int maxLength = 0;  // edits: at most this many characters; 0 = no limit
};

// One row of a template table, in the order the tables write it.
inline ControlTemplate makeControl(ControlKind kind, int id, std::string text, int x, int y, int w,
                                   int h, unsigned style = 0, int maxLength = 0) {
    return ControlTemplate{kind, id, std::move(text), x, y, w, h, style, maxLength};
}

struct DialogTemplate {
    std::string name;                         // the resource name, e.g. "TIME_AXIS"
    std::string caption;                      // UTF-8
    int x = 0, y = 0, width = 0, height = 0;  // dialog units (size of the client area)
    // The dialog's own font; empty = the dialog font of the program.
    std::string fontFace;
    int fontPoints = 0;
    std::vector<ControlTemplate> controls;  // template order = creation and tab order

    const ControlTemplate* control(int id) const {
        for (const auto& c : controls)
            if (c.id == id) return &c;
        return nullptr;
    }
};

// Standard ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

}  // namespace velmor
