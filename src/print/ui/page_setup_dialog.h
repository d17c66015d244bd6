// SPDX-License-Identifier: GPL-3.0-or-later
// The page set-up dialog "PAGE_SETUP": frame size and margins in cm, the
// print font with its text colour and the line colour of the printouts.
#pragma once

class QWidget;

namespace velmor {

class DialogRunner;
class GlobalSettings;
class Prompts;
class Session;
class WindowServices;

// Runs the dialog on a copy of the page set-up of `settings`; OK puts the
// edited copy back, Cancel changes nothing. True when OK was pressed.
bool editPageSetup(DialogRunner& dialogs, Prompts& prompts, QWidget* owner,
                   GlobalSettings& settings);
// Command 105: the dialog on the window's working settings.
void pageSetupCommand(Session& session, WindowServices& window);

}  // namespace velmor
