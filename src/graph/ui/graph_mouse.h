// SPDX-License-Identifier: GPL-3.0-or-later
// GraphMouse: the mouse on the graph of the measurement window — the two
// cursors and their read-out in fields 903 to 906, the charge between them,
// the shift of the current zero (Shift + left drag), the zoom rectangle
// (right drag) and its end (left double-click), and the double-clicks that
// open the axis and voltage dialogs. Crosses and guides are drawn by
// inverting pixels of the window surface; the next repaint removes them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/rect.h"
#include "graph/cursor_readout.h"
#include "graph/zoom.h"
#include "platform/window_surface.h"
#include "session/session_observer.h"

namespace velmor {

class Session;
class WindowServices;
class GraphView;
class MethodParams;

class GraphMouse : public SessionObserver {
  public:
    // Follows `session` (a fresh run ends the zoom) until it goes.
    GraphMouse(Session& session, WindowServices& window, GraphView& view);
    ~GraphMouse() override;
    GraphMouse(const GraphMouse&) = delete;
    GraphMouse& operator=(const GraphMouse&) = delete;

    // One mouse message of the client area. Shift and Ctrl are those the
    // message carries (the state of the keys when it was sent).
    void handle(const SurfaceMouse& m);

    // The frame was drawn: the crosses and guides are gone from the screen.
    void forgetCursors();
    // A fresh run: the saved time maximum goes back, zoom over.
    std::optional<std::string> endZoomForRun() override;

    // The state, for the window's tests.
    bool firstShown() const { return first_.shown; }
    bool secondShown() const { return second_.shown; }
    CursorPosition firstPosition() const { return first_.position; }
    CursorPosition secondPosition() const { return second_.position; }
    std::size_t firstIndex() const { return first_.index; }
    std::size_t secondIndex() const { return second_.index; }
    bool zoomDrag() const { return zoomDrag_; }
    const Rect& zoomRect() const { return zoomRect_; }
    const ZoomState& zoom() const { return zoom_; }

  private:
    struct Cursor {
        CursorPosition position;
        std::size_t index = 0;
        bool shown = false;
    };

    void leftDoubleClick(int x, int y);
    void leftPress(const SurfaceMouse& m);
    void leftRelease(const SurfaceMouse& m);
    void rightPress(int x, int y);
    void rightRelease();
    void move(const SurfaceMouse& m);

    void placeFirstCursor(int x);
    void placeSecondCursor(int x);
    void showReadout(std::size_t index);

    void invertCross(const CursorPosition& at);
    void invertArea(const Rect& area);

    bool idle() const;
    GraphView* view() const;

    Session& s_;
    WindowServices& w_;
    GraphView& view_;
    Cursor first_, second_;
    // The guide row of the shift line and the zoom rectangle; each is
    // inverted on the screen while its flag says so, and erased by
    // inverting it again.
    Rect shiftRow_;
    bool shiftShown_ = false;
    Rect zoomRect_;
    bool zoomShown_ = false;
    bool zoomDrag_ = false;
    ZoomState zoom_;
};

}  // namespace velmor
