// Print preview: the system's preview dialog (QPrintPreviewDialog) showing
// exactly the page a print command would send, drawn by the same code on
// the same printer settings. The dialog is made by one function and run by
// another, so tests look at it without a person to close it.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "print/ui/graph_printout.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace velmor {

// Draws one page on `printer` (the preview's, or the real one when the user
// prints from the preview).
using PagePainter = std::function<void(QPrinter& printer)>;

// The graph page as command 106 draws it on its printer: the full page, or
// only the curve when the printer's range is the selection.
void paintGraphPage(QPrinter& printer, const GraphData& data);

// A preview dialog of `paint` on `printer` (the printer must outlive it);
// the page is drawn when the dialog shows or updates.
std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter& printer, PagePainter paint,
                                                      QWidget* parent);

// Makes and runs the preview modally; true when the user printed from it.
// The graph's preview runs on the printer settings the print command keeps.
bool runPrintPreview(QPrinter& printer, PagePainter paint, QWidget* parent);
bool previewGraphPage(QPrinter& printer, const GraphData& data, QWidget* parent);

}  // namespace velmor
