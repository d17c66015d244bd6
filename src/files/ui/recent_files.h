// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Recent &files": the last eight measuring-data files opened or saved,
// in a submenu at the end of File above Exit. Choosing one opens it as File >
// Open would. The list has its own file (never velmor.ini, whose layout is
// fixed), read again each time File opens so that several windows share it.
#pragma once

#include <QString>

namespace velmor {

class Session;
class WindowServices;

// $XDG_CONFIG_HOME/velmor/recent-files (~/.config/velmor/recent-files).
QString defaultRecentFilesPath();

// Adds the submenu to `window` and keeps the list in `listPath`.
void installRecentFiles(Session& session, WindowServices& window, const QString& listPath);

}  // namespace velmor
