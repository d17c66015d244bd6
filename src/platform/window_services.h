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

// The window's own events, for the modules that draw in it or follow it
// (what changed of the document they learn from the Session). Every list
// is called in the order the modules registered; none replaces a step of
// the window's own.
struct WindowEvents {
    // The immediate full redraw of the graph area (RepaintGraph): the
    // document changed, the size changed, a dialog over it ended.
    std::vector<std::function<void()>> repaint;
    // The empty graph with the present axes (DrawGraphFrame).
    std::vector<std::function<void()>> drawGraphFrame;
    // The size message: new client width and height (the plot rectangle).
    std::vector<std::function<void(int width, int height)>> resize;
    // Activation changed; byMouse: a mouse button was down at activation.
    std::vector<std::function<void(bool active, bool byMouse)>> activate;
    // Mouse messages of the client area (press, move, release, double click).
    std::vector<std::function<void(const SurfaceMouse&)>> mouse;
    // SetupWindow step 3 and the graph set-up: create the curve pen.
    std::vector<std::function<void()>> createCurvePen;
    // SetupWindow step 8 and every frame drawing: forget the graph cursors.
    std::vector<std::function<void()>> resetGraphCursors;
    // The close sequence, after Stop and freeing the samples (delete the curve pen, ...).
    std::vector<std::function<void()>> onClose;
    // After every command the table carried out (its id), for the views that
    // follow the window's commands (the Quantitation and sequence windows).
    std::vector<std::function<void(int id)>> afterCommand;

    template <typename... Args, typename... Given>
    static void send(const std::vector<std::function<void(Args...)>>& listeners, Given&&... args) {
        for (const auto& listener : listeners)
            if (listener) listener(args...);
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
    // The window's own events (graph area, close, after a command).
    WindowEvents& events;

    // The immediate full redraw that most commands end with (RepaintGraph).
    void repaintGraph() const { WindowEvents::send(events.repaint); }
};

}  // namespace velmor
