// SPDX-License-Identifier: GPL-3.0-or-later
// PrinterEntry: the profile entry of the default printer, "device,driver,port",
// split into its three fields.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
    friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

// Each field runs to the next comma or the end of the text; a missing field
// is empty, and an empty field leaves every field after it empty (",," gives
// three empty fields).
PrinterEntry splitPrinterEntry(std::string_view entry);

}  // namespace velmor
