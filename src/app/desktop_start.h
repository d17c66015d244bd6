// SPDX-License-Identifier: GPL-3.0-or-later
// The start from the desktop's menu (velmor --desktop): Velmor works in the
// user's data directory, $VELMOR_DATA, else $XDG_DATA_HOME/velmor
// (~/.local/share/velmor), made on first use with the shipped nivral.ini.
#pragma once

#include <QString>

namespace velmor {

// The data directory a desktop start works in.
QString desktopDataDirectory();
// Makes the data directory when it is missing, puts the shipped nivral.ini
// there when it has none, and changes into it. Empty on success, else the
// reason (the program then stays in its current directory).
QString enterDesktopDataDirectory();

}  // namespace velmor
