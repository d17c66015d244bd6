// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/ui/valve_preview.h"

#include <algorithm>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// The x of a time in the cycle. Times past the cycle lie right of the field
// and are clipped; they are held near it so a huge time cannot overflow the
// pixel coordinates.
int previewX(double scale, double time) {
    const double x = double(kValvePreviewRect.left) + double(roundHalfEven(scale * time));
    return int(
        std::clamp(x, double(kValvePreviewRect.left - 10), double(kValvePreviewRect.right + 10)));
}

}  // namespace

void drawValvePreview(Canvas& canvas, const ValveProgram& program) {
    const Rect field = kValvePreviewRect;
    canvas.setBrush(Brush::solid(kValvePreviewField));
    canvas.rectangle(field);
    canvas.intersectClipRect(field);
    canvas.setPen(Pen::solid(kValvePreviewTrace));
    if (!(program.cycleLength > 0.0) || program.steps.empty()) return;

    const double scale = roundReal6(double(field.width()) / program.cycleLength);
    const auto& steps = program.steps;
    for (int k = 0; k < 4; ++k) {
        const int off = valvePreviewOffLevel(k);
        const auto level = [&](std::uint8_t pattern) {
            return (pattern >> k) & 1 ? off - 12 : off;
        };
        canvas.moveTo(field.left, level(steps.front().pattern));
        for (std::size_t m = 0; m < steps.size(); ++m) {
            const int y = level(steps[m].pattern);
            canvas.lineTo(previewX(scale, steps[m].time), y);
            const int nextX =
                m + 1 < steps.size() ? previewX(scale, steps[m + 1].time) : field.right;
            canvas.lineTo(nextX, y);
        }
    }
}

}  // namespace velmor
