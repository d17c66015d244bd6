// Print preview: the system's preview dialog (QPrintPreviewDialog) showing
// exactly the page a print command would send, drawn by the same code on
// the same printer settings. The dialog is made by one function and run by
// another, so tests look at it without a person to close it.
#pragma once

#include <QString>

#include "platform/prompts.h"
#include "print/ui/graph_printout.h"

class QPrinter;
class QWidget;

namespace velmor {

// The graph page as command 106 draws it on its printer: the full page, or
// only the curve when the printer's range is the selection.
void paintGraphPage(QPrinter& printer, const GraphData& data);

// The preview of the graph page (makePrintPreview in platform/prompts.h),
// run through `prompts`; true when the user printed from it. It runs on the
// printer settings the print command keeps.
bool previewGraphPage(Prompts& prompts, QPrinter& printer, const GraphData& data, QWidget* parent);

}  // namespace velmor
