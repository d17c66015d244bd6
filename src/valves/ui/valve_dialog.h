// SPDX-License-Identifier: GPL-3.0-or-later
// The "Valve program" dialog: edits a copy of a ValveSetup, redraws the
// preview of one cycle every 500 ms from its own program, and on OK builds
// the program, refusing a bad set-up with "Program data error" while the
// dialog stays open. Neither the window's program nor its set-up is touched;
// the caller takes the result after OK.
#pragma once

#include <optional>

#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "valves/valve_program.h"

namespace velmor {

class ValveDialog {
  public:
    static constexpr int kPreviewTimer = 1;
    static constexpr int kPreviewIntervalMs = 500;

    ValveDialog(const ValveSetup& setup, Prompts& prompts, QWidget* parent = nullptr);

    TemplateDialog& dialog() { return dialog_; }
    // The dialog's set-up as last read from its controls.
    const ValveSetup& setup() const { return setup_; }
    // The program built on OK (nothing before, or after Cancel).
    const std::optional<ValveProgram>& result() const { return result_; }

  private:
    void showSetup();
    void readTexts();
    void readChecks();
    void previewTick();
    void confirm();

    TemplateDialog dialog_;
    Prompts& prompts_;
    ValveSetup setup_;
    std::optional<ValveProgram> result_;
};

}  // namespace velmor
