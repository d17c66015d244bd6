// SPDX-License-Identifier: GPL-3.0-or-later
// Files from outside the program: a measuring-data file (*.vlm) dropped on
// the window is opened as File > Open would open it (with the question about
// unsaved data), and the standard keys of the file commands (Ctrl+O, Ctrl+S,
// Ctrl+Shift+S, Ctrl+P, Ctrl+Q) work beside the program's own plain keys.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace velmor {

class Session;
class WindowServices;

// The measuring-data file a drop carries: the first local file whose name
// ends in ".vlm" (any case); empty when there is none.
QString droppedDataFile(const QMimeData& data);

void installFileDrop(Session& session, WindowServices& window);
void installStandardFileKeys(WindowServices& window);

}  // namespace velmor
