// SPDX-License-Identifier: GPL-3.0-or-later
// GraphHost: what the graph reads and asks of the window it draws in.
// SessionGraphHost (the session's data on the window's surface) implements
// it; tests use a small fake on a QImage.
#pragma once

#include <string>

#include "core/rect.h"

class QImage;

namespace velmor {

class MethodParams;
class GlobalSettings;
class PointCollection;
struct AxisRange;

class GraphHost {
  public:
    virtual ~GraphHost() = default;
    // The working parameters and settings, the two parsed axes, the samples.
    virtual const MethodParams& graphMethod() const = 0;
    virtual const GlobalSettings& graphSettings() const = 0;
    virtual const AxisRange& graphTimeAxis() const = 0;
    virtual const AxisRange& graphCurrentAxis() const = 0;
    virtual const PointCollection& graphPoints() const = 0;
    // The window surface: the client area as an image that the window copies
    // to the screen.
    virtual QImage& graphSurface() = 0;
    // Status fields 901..906 (single-byte text).
    virtual void setGraphStatusField(int id, const std::string& text) = 0;
    // The frame was drawn: the graph cursors of the mouse tools are gone.
    virtual void forgetGraphCursors() = 0;
    // Part of the surface changed; `immediately` asks for the screen to show
    // it before returning (the full redraw), otherwise as soon as possible.
    virtual void showGraphSurface(const Rect& changed, bool immediately) = 0;
};

}  // namespace velmor
