// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/header_lines.h"

#include "core/number_text.h"

namespace velmor {

// Builds one line of header text, picked by k from 0 to 16, out of the method's parameters, the
// current axis and the file name. Any other k gives an empty string.
std::string headerLineText(int k, const MethodParams& params, const AxisRange& current,
                           bool untitled, std::string_view fileName) {
    switch (k) {
        case 0:
            return untitled ? std::string("File:") : "File:     " + std::string(fileName);
        case 1:
            return "Date:     " + params.descriptionLine(0);
        case 2:
            return "Time:     " + params.descriptionLine(1);
        case 3:
            return "Name:     " + params.descriptionLine(2);
        case 4:
            return "Operator: " + params.descriptionLine(3);
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            return params.descriptionLine(k - 1);
        case 11:
            return "Output voltage: " + params.voltageText();
        case 12: {
            // The division puts the shift in the unit named by unitText: 0.002 with a factor of
            // 0.001 becomes 2. A factor of 0 counts as 1, which avoids dividing by zero.
            const double factor = current.unitFactor != 0.0 ? current.unitFactor : 1.0;
            return "Current shift: " +
                   formatNumber(params.currentShift() / factor, 0, current.decimals) + " " +
                   current.unitText;
        }
        case 13:
            return "Damping:  " + formatInteger(params.damping()) + " %";
        case 14:
            return "Period:   " + formatNumber(params.period(), 0, 1) + " s";
        case 15:
            return "X Axis:   " + params.timeMinText() + " .. " + params.timeMaxText();
        case 16:
            return "Y Axis:   " + params.currentMinText() + " .. " + params.currentMaxText();
        default:
            return {};
    }
}

}  // namespace velmor
