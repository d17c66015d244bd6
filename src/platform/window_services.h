// SPDX-License-Identifier: GPL-3.0-or-later
// WindowServices: what a command module may use of the main window — the
// command table, the menu and its Methods items, the status fields and the
// caption, the surface, the dialogs and message boxes, the data files'
// file dialogs and the graph area's extension points — each a small object
// of its own. The composition (app/) makes them around the MeasurementWindow;
// the modules get the Session for the document and the run, and this for
// the window, never the window itself.
#pragma once

#include <functional>
#include <vector>

#include "platform/command_table.h"
#include "platform/file_dialogs.h"
#include "platform/message_table.h"
#include "platform/status_fields.h"
#include "platform/window_menu.h"
#include "platform/window_surface.h"

class QWidget;

namespace velmor {

class DialogRunner;
class MethodParams;
class MethodsMenu;  // valves/ui/methods_menu.h

// The graph area of the window: filled by the graph module (every one may
// stay empty; none replaces a step of the window's own).
struct WindowHooks {
    // The immediate full redraw that most commands end with (RepaintGraph).
    std::function<void()> repaintGraph;
    // The empty graph with the present axes (DrawGraphFrame).
    std::function<void()> drawGraphFrame;
    // The size message: new client width and height (the plot rectangle).
    std::function<void(int width, int height)> resize;
    // Activation changed; byMouse: a mouse button was down at activation.
    std::function<void(bool active, bool byMouse)> activate;
    // Mouse messages of the client area (press, move, release, double click).
    std::function<void(const SurfaceMouse&)> mouse;
    // SetupWindow step 3: create the curve pen.
    std::function<void()> createCurvePen;
    // SetupWindow step 8 and every frame drawing: forget the graph cursors.
    std::function<void()> resetGraphCursors;
    // The run surface: begin, one sample, end.
    std::function<void()> beginRunDrawing;
    std::function<void(double time, double current)> plotPoint;
    std::function<void()> endRunDrawing;
    // A fresh run ends a graph zoom before the time axis is parsed again
    // (restores the saved time-max text into `method`, clears the zoom).
    std::function<void(MethodParams& method)> endZoomForRun;
    // The close sequence, after Stop and freeing the samples (delete the curve pen, ...).
    std::vector<std::function<void()>> onClose;
    // After every command the table carried out (its id), for the views that
    // follow the document (the Quantitation window).
    std::vector<std::function<void(int id)>> afterCommand;
    // Before the document goes (Exit, New, Open, the end of the desktop
    // session), ahead of the unsaved-data question: each view with unsaved
    // work of its own asks about it (the Quantitation window's table);
    // false keeps everything as it is. `closing`: the program ends.
    std::vector<std::function<bool(bool closing)>> beforeCloseDocument;
    bool mayCloseDocument(bool closing) const {
        for (const auto& ask : beforeCloseDocument)
            if (ask && !ask(closing)) return false;
        return true;
    }
};

// What a command module may use of the program's window: small objects the
// composition makes and hands to every module (never the window itself).
class WindowServices {
  public:
    // The window as the owner of every dialog and message box.
    QWidget* owner;
    Prompts& prompts;
    DialogRunner& dialogs;
    // The program's numbered message boxes (ShowMessageCode).
    MessageTable& messages;
    // Open and Save as of the data files, with the filters chosen last.
    FileDialogs& fileDialogs;
    // What each command number does; command(id) as a menu item sends it.
    CommandTable& commands;
    // The menu bar: items by id, their texts and check marks.
    WindowMenu& menu;
    // The Methods menu's items of the used slots (SelectMethod).
    MethodsMenu& methods;
    // The status fields 901..906 and the caption.
    StatusFields& status;
    // The client area as an image, and showing a changed part of it.
    WindowSurface& surface;
    // The graph area's extension points.
    WindowHooks& hooks;

    // The immediate full redraw that most commands end with (RepaintGraph).
    void repaintGraph() const {
        if (hooks.repaintGraph) hooks.repaintGraph();
    }
};

}  // namespace velmor
