// SPDX-License-Identifier: GPL-3.0-or-later
// WindowServices: what a command module may ask of the main window — its
// command table, menu and check marks, status fields, caption, surface,
// dialogs and message boxes, and the window's events. The
// MeasurementWindow implements it; the modules get the Session for the
// document and the run, and this for the window, never the window itself.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/rect.h"
#include "platform/window_surface.h"

class QAction;
class QImage;
class QMenu;
class QWidget;

namespace velmor {

class Prompts;
class DialogRunner;
class MethodParams;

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

class WindowServices {
  public:
    virtual ~WindowServices() = default;

    // The owner of the dialogs and message boxes.
    virtual QWidget* widget() = 0;
    virtual Prompts& prompts() = 0;
    virtual DialogRunner& dialogs() = 0;

    // The command table: a menu item, accelerator, button or check box
    // arrives at command(id), held back while a reading is in flight.
    virtual void setCommandHandler(int id, std::function<void()> handler) = 0;
    virtual void command(int id) = 0;

    // The menu.
    virtual void setMenuChecked(int id, bool checked) = 0;
    virtual void setMenuText(int id, const std::string& ansi) = 0;
    // Inserts an item in front of the item `beforeId` (in the same popup).
    virtual void insertMenuItem(int id, const QString& text, int beforeId) = 0;
    virtual void removeMenuItem(int id) = 0;
    // The popup of the menu bar at `index` (0 = File) and the item `id`.
    virtual QMenu* popup(int index) const = 0;
    virtual QAction* menuAction(int id) const = 0;

    // Status fields 901..906 (single-byte text) and the caption.
    virtual void setStatusField(int id, const std::string& text) = 0;
    virtual std::string statusFieldText(int id) const = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;

    // The window surface (the client area as an image) and showing a part
    // of it: `immediately` shows it before returning, otherwise soon.
    virtual QImage& surfaceImage() = 0;
    virtual void showSurface(const Rect& changed, bool immediately) = 0;
    virtual WindowEvents& events() = 0;

    // Steps of the window every module may use: the full redraw, the
    // Methods menu after the current slot changed (texts, check mark, the
    // slot's method applied, repaint), message box `code` of the program's
    // table, and the remembered filter choices of the Open and Save-as
    // dialogs (1 at set-up).
    virtual void repaintGraph() = 0;
    virtual void selectMethod() = 0;
    virtual int showMessageCode(int code) = 0;
    virtual int& openFilterIndex() = 0;
    virtual int& saveFilterIndex() = 0;
};

}  // namespace velmor
