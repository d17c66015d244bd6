// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of the main window: New, Open, Save, Save as (101..104)
// and the measurement description (206), with the data file, the caption,
// the status texts, the remembered filter choices and the data directory.
#pragma once

#include <QString>
#include <string>

namespace velmor {

class Session;
class WindowServices;

// Installs the command handlers of this subsystem (the composition calls it
// once). The data file (path and caption) is the session's.
void installFileCommands(Session& session, WindowServices& window);

// Dialog filters, as the dialogs show them.
inline constexpr const char* kDataFilter = "Measuring data   (*.vlm)";
inline constexpr const char* kTextFilter = "Text file data      (*.txt)";

// Where the file dialogs start: the data directory, or the start-up
// directory while there is none (or it lies in a pseudo file system, as an
// older velmor.ini may have kept).
QString dataDirectory(Session& session);

// The steps the commands are made of, for the commands of other subsystems.
// SaveDataFile to `path` (which becomes the data file only when the save
// succeeded); false when nothing was saved (a message was shown).
bool saveDataFileTo(Session& session, WindowServices& window, const QString& path);
// Open of a file chosen outside the Open dialog (the command line, a drop,
// the recent files) is the session's openFile.
// ExportText to `path`; false when nothing was written (a message was shown).
bool exportTextTo(Session& session, WindowServices& window, const QString& path);

// The name a confirmed Save as writes: a name without a suffix gets the one
// of the chosen filter (".vlm" for 1, ".txt" for 2).
QString withFilterSuffix(const QString& path, int filterIndex);

}  // namespace velmor
