// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/ui/valve_dialog.h"

#include "valve_dialogs.h"
#include "valves/ui/valve_preview.h"

namespace velmor {

using namespace valves_dialog;

// Moves values between the dialog's controls and a private set-up copy, from which both the
// preview and the final program are built. The setup handler fills the controls and starts the
// timer; each tick rereads the texts and redraws, and OK rereads everything. The handlers capture
// this object, so it must outlive the dialog's run.
ValveDialog::ValveDialog(const ValveSetup& setup, Prompts& prompts, QWidget* parent)
    : dialog_(valvesTemplate(), parent), prompts_(prompts), setup_(setup) {
    dialog_.setSetupHandler([this] { showSetup(); });
    dialog_.setTimerHandler([this](int id) {
        if (id == kPreviewTimer) previewTick();
    });
    dialog_.setCommandHandler(kIdOk, [this] { confirm(); });
}

void ValveDialog::showSetup() {
    for (int k = 0; k < ValveSetup::kValves; ++k) {
        dialog_.checkItem(kStopFirst + k, setup_.stopPattern(k) == 1);
        dialog_.checkItem(kPauseFirst + k, setup_.pausePattern(k) == 1);
        dialog_.setItemText(kTimesFirst + k, std::string_view(setup_.valveTimes(k)));
    }
    dialog_.setItemText(kCycle, std::string_view(setup_.cycleText()));
    dialog_.setItemText(kCycles, std::string_view(setup_.cyclesText()));
    dialog_.setTimer(kPreviewTimer, kPreviewIntervalMs);
}

void ValveDialog::readTexts() {
    for (int k = 0; k < ValveSetup::kValves; ++k)
        setup_.setValveTimes(k, dialog_.itemTextAnsi(kTimesFirst + k, kTimesLength));
    setup_.setCycleText(dialog_.itemTextAnsi(kCycle, kCycleLength));
    setup_.setCyclesText(dialog_.itemTextAnsi(kCycles, kCycleLength));
}

void ValveDialog::readChecks() {
    for (int k = 0; k < ValveSetup::kValves; ++k) {
        setup_.setStopPattern(k, dialog_.isItemChecked(kStopFirst + k) ? 1 : 0);
        setup_.setPausePattern(k, dialog_.isItemChecked(kPauseFirst + k) ? 1 : 0);
    }
}

// Leaves the check boxes unread, since the stop and pause patterns do not appear in the drawing.
// The texts go into `setup_` even when they build no program, so after Cancel it may hold
// half-typed values.
void ValveDialog::previewTick() {
    readTexts();
    const auto program = buildValveProgram(setup_);
    if (!program) return;  // the last drawing stays
    {
        // The inner block ends the canvas's life before the surface is flushed.
        auto canvas = dialog_.canvas();
        drawValvePreview(*canvas, *program);
    }
    dialog_.flushSurface();
}

void ValveDialog::confirm() {
    readChecks();
    readTexts();
    auto program = buildValveProgram(setup_);
    if (!program) {
        prompts_.messageBox(&dialog_, QStringLiteral("Program data error"),
                            QStringLiteral("Valve program"), MessageIcon::Exclamation,
                            MessageButtons::Ok);
        // The timer is still running here, so the preview follows the user's corrections.
        return;
    }
    result_ = std::move(program);
    dialog_.stopTimer(kPreviewTimer);
    dialog_.endDialog(kIdOk);
}

}  // namespace velmor
