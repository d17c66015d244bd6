// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printer_entry.h"

namespace velmor {

// Each pass cuts from pos to the next comma and stops at an empty field or when no comma remains:
// "A,,C" gives device "A" and leaves driver and port empty.
PrinterEntry splitPrinterEntry(std::string_view entry) {
    PrinterEntry e;
    std::string* fields[] = {&e.device, &e.driver, &e.port};
    std::size_t pos = 0;
    for (std::string* field : fields) {
        if (pos > entry.size()) break;
        const std::size_t comma = entry.find(',', pos);
        const std::size_t end = comma == std::string_view::npos ? entry.size() : comma;
        *field = std::string(entry.substr(pos, end - pos));
        if (field->empty() || comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return e;
}

}  // namespace velmor
