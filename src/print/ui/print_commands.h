// SPDX-License-Identifier: GPL-3.0-or-later
// The graph printout (106), its print preview (112) and the page set-up (105).
#pragma once

#include <memory>

class QPrinter;

namespace velmor {

class PrintSystemChoice;
class Session;
class WindowServices;

// The print dialog's record: the printer chosen and its settings, kept from
// one print to the next while the program runs. Made at the first print,
// since asking the system for its printers can take a moment.
struct GraphPrintSettings {
    GraphPrintSettings();
    ~GraphPrintSettings();
    std::unique_ptr<QPrinter> printer;
    // Asked how a job that was sent fared.
    PrintSystemChoice* printSystem = nullptr;
};

// Installs the command handlers of this subsystem; the composition keeps
// what it returns.
std::unique_ptr<GraphPrintSettings> installPrintCommands(Session& session, WindowServices& window,
                                                         PrintSystemChoice& printSystem);

// Command 106: the print dialog on the kept printer settings, then the
// graph page on the chosen printer (only the curve for the selection range).
void printGraphCommand(Session& session, WindowServices& window, GraphPrintSettings& settings);

// Command 112: the print preview of that page on the same kept printer
// settings; a page printed from it is checked as command 106 checks its own.
void previewGraphCommand(Session& session, WindowServices& window, GraphPrintSettings& settings);

}  // namespace velmor
