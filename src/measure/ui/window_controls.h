// SPDX-License-Identifier: GPL-3.0-or-later
// WindowControls: the child controls of the main window on its surface, in
// their creation order: the frames, the status fields 901..906, the command
// buttons, the valve boxes 801..804 and the two status marks beside the
// fields. A button or box sends its id to `onCommand`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/status_fields.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace velmor {

class WindowControls {
  public:
    WindowControls(QWidget& window, QWidget& surface, std::function<void(int id)> onCommand);

    // The status fields and the caption.
    StatusFields& status() { return status_; }
    QLabel* statusField(int id) const { return status_.field(id); }
    QPushButton* button(int id) const;
    QCheckBox* valveBox(int id) const;  // 801..804
    // Boxes 801..804 show bits 0..3 of `pattern`.
    void setValveBoxes(std::uint8_t pattern);
    bool valveBoxChecked(int id) const;
    // The mark beside the status fields while the run's journal fails
    // (hidden otherwise).
    QLabel* journalWarning() const { return journalWarning_; }
    // The mark beside it once a run met a reading beyond the range (until
    // the next fresh run); its tool tip says which module, port and value.
    QLabel* deviceNotice() const { return deviceNotice_; }
    // The child controls in creation order (frames first).
    const std::vector<QWidget*>& childControls() const { return controls_; }

  private:
    QLabel* createStatusMark(QWidget& surface, const char* name, int x);

    StatusFields status_;
    std::vector<QWidget*> controls_;
    std::map<int, QPushButton*> buttons_;
    std::map<int, QCheckBox*> valveBoxes_;
    QLabel* journalWarning_ = nullptr;
    QLabel* deviceNotice_ = nullptr;
};

}  // namespace velmor
