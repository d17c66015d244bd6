// SPDX-License-Identifier: GPL-3.0-or-later
// ANDI chromatography files (the AIA template for chromatography data,
// ASTM E1947/E1948): netCDF classic files that chromatography data systems
// and open analysis tools read and write. Velmor writes a run as one: the
// currents as the report analyses them (stored value plus the current
// shift) against the sample times, and the peak table of the report's
// analysis; it reads the trace of one back as a run.
//
// The netCDF library is not safe for use from two threads at once: these
// functions are called from one thread at a time.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/method_params.h"
#include "files/imported_run.h"
#include "files/point_collection.h"
#include "files/save_error.h"

namespace velmor {

// One row of the peak table, in seconds, amperes and coulombs.
struct AndiPeak {
    double retentionTime = 0.0;
    double height = 0.0;
    double area = 0.0;
    double startTime = 0.0;  // the first and last sample of the area window
    double endTime = 0.0;
};

struct AndiExport {
    const PointCollection& points;
    const MethodParams& params;
    std::vector<AndiPeak> peaks;
    std::string datasetStamp;       // when the file is written (andiDateTimeStamp)
    std::string peakMethodComment;  // the analysis settings, for a person
};

// "YYYYMMDDhhmmss+hhmm" in local time, the template's date-time stamp.
std::string andiDateTimeStamp(std::time_t when);
// The run's date and time fields ("1998.03.07", "9:05:03") as a stamp in
// local time; "" (the template's "none") when they do not read as a date.
std::string andiRunStamp(const MethodParams& params);

// The file's bytes, or why there are none (a run without samples).
std::variant<std::vector<std::uint8_t>, std::string> encodeAndiFile(const AndiExport& run);

// Encodes, then writes through the save helper as the other exports do.
std::optional<SaveError> exportAndi(const std::string& path, const AndiExport& run);

// The first bytes of a netCDF classic or 64-bit-offset file: "CDF" 1 or 2.
bool hasNetcdfSignature(std::string_view bytes);

struct AndiImportOptions {
    // Amperes per detector unit; needed when the unit is not a current.
    std::optional<double> scale;
};

// The trace of an ANDI file as a run on `base` (the description, the
// period and the axes replaced, no current shift), or why it cannot be
// read, for a person. Nothing of the file is kept on failure.
std::variant<ImportedRun, std::string> decodeAndiFile(std::string_view bytes,
                                                      const MethodParams& base,
                                                      const AndiImportOptions& options = {});

// A file larger than this is refused before it is read into memory.
inline constexpr std::size_t kMaxAndiFileSize = 64u << 20;

}  // namespace velmor
