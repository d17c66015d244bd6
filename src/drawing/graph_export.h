// SPDX-License-Identifier: GPL-3.0-or-later
// The graph out of the program without a printer: the printout's page as a
// PDF, the window's graph as a PNG image (the very pixels the window draws)
// and as an SVG drawing (the curve as polylines, the frame, grid and labels
// as vector lines and text). Plain functions on GraphData, so the window's
// Export graph command (print/ui/graph_export_command.h) and velmor-tool
// call the same code.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "drawing/graph_printout.h"

class QIODevice;

namespace velmor {

// The window's graph: the plot with its labels, from 10 pixels above the
// plot rectangle (the top labels) to the bottom of the client area.
inline constexpr int kGraphPictureTop = 90;
inline constexpr QSize kMinGraphPicture{120, 40};
inline constexpr QSize kMaxGraphPicture{8000, 8000};
// The graph picture of a window whose client area is `clientSize`.
QSize graphPictureSize(QSize clientSize);

enum class GraphFormat { Pdf, Png, Svg };

// The whole graph in `format`, drawn into `device` (a buffer in memory):
// the printout's page (frame, title, header and curve; never the selection
// range) as a one-page PDF document; the window's graph of `size` pixels,
// each pixel made `scale` x `scale` pixels (1 or 2: a picture for a screen
// of twice the density), as a PNG image; the same graph of `size` as an SVG
// drawing (user units = pixels at 1x). The reason it could not, or nothing.
std::optional<QString> renderGraph(QIODevice& device, GraphFormat format, const GraphData& data,
                                   QSize size, int scale = 1);

// The window's graph of `size` pixels, drawn by the window's own graph code
// on a client area of that size plus the rows above the graph.
QImage renderGraphImage(const GraphData& data, QSize size);

// renderGraph written to `path` through the save helper
// (platform/export_file.h): an older file stays until the new one is whole,
// a device or pipe of that name is refused, and `source` (the run's data
// file) is never written over. The reason of a failure ("PATH: reason"), or
// nothing.
std::optional<QString> exportGraph(const QString& path, GraphFormat format, const GraphData& data,
                                   QSize size, int scale = 1, const QString& source = {});
std::optional<QString> exportGraphPdf(const QString& path, const GraphData& data);
std::optional<QString> exportGraphPng(const QString& path, const GraphData& data, QSize size,
                                      int scale = 1);
std::optional<QString> exportGraphSvg(const QString& path, const GraphData& data, QSize size);

// By the file name's extension (case ignored); nothing for any other.
std::optional<GraphFormat> graphFormatOf(const QString& path);

}  // namespace velmor
