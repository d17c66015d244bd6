// SPDX-License-Identifier: GPL-3.0-or-later
// MessageTable: the program's numbered message boxes (ShowMessageCode):
// code 1 "System not ready", 3 the unsaved-data question, 5..10 the invalid
// values, 100 the calibration warning, ...
#pragma once

class QWidget;

namespace velmor {

class Prompts;

// Shows message box `code` over `owner` and returns the button pressed; a
// code without a row shows nothing and gives 0.
int showMessageCode(Prompts& prompts, QWidget* owner, int code);

class MessageTable {
  public:
    MessageTable(Prompts& prompts, QWidget* owner) : prompts_(prompts), owner_(owner) {}
    int show(int code) const { return showMessageCode(prompts_, owner_, code); }

  private:
    Prompts& prompts_;
    QWidget* owner_;
};

}  // namespace velmor
