// SPDX-License-Identifier: GPL-3.0-or-later
// WindowServices: what a command module may ask of the main window — its
// command table, menu and check marks, status fields, caption, surface,
// dialogs and message boxes, and the graph area's extension points. The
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
    virtual WindowHooks& hooks() = 0;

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
