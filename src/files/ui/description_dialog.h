// SPDX-License-Identifier: GPL-3.0-or-later
// The description dialog "DESCRIPTION_0" (command 206, button "&Descr",
// key D): the ten description fields of the working parameters.
#pragma once

namespace velmor {

class Session;
class WindowServices;

// Edits the description of the working parameters; after OK and after
// Cancel the working parameters go to the current method's slot.
void runDescriptionDialog(Session& session, WindowServices& window);

}  // namespace velmor
