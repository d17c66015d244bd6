// SPDX-License-Identifier: GPL-3.0-or-later
// The ANDI writer: the netCDF file is made in memory (the library's
// in-memory files) and its bytes saved by the save helper like every other
// file Velmor writes.
#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/real6.h"
#include "core/text_encoding.h"
#include "files/andi_file.h"
#include "files/measurement_description.h"
#include "files/output_file.h"

namespace velmor {

namespace {

std::string shortest(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The stored single-byte text as UTF-8.
std::string text(const MethodParams& params, int field) {
    return cp1252ToUtf8(params.descriptionLine(field));
}

// Collects the first failing netCDF status; later calls are skipped.
class Writer {
  public:
    explicit Writer(int ncid) : ncid_(ncid) {}
    bool ok() const { return status_ == NC_NOERR; }
    int status() const { return status_; }
    void check(int status) {
        if (ok()) status_ = status;
    }
    void text(const char* name, const std::string& value, int var = NC_GLOBAL) {
        if (ok()) check(nc_put_att_text(ncid_, var, name, value.size(), value.data()));
    }
    void real(const char* name, float value) {
        if (ok()) check(nc_put_att_float(ncid_, NC_GLOBAL, name, NC_FLOAT, 1, &value));
    }
    int dimension(const char* name, std::size_t length) {
        int id = -1;
        if (ok()) check(nc_def_dim(ncid_, name, length, &id));
        return id;
    }
    int variable(const char* name, int dim = -1) {
        int id = -1;
        if (ok()) check(nc_def_var(ncid_, name, NC_FLOAT, dim < 0 ? 0 : 1, &dim, &id));
        return id;
    }
    void values(int var, const std::vector<float>& v) {
        if (ok()) check(nc_put_var_float(ncid_, var, v.data()));
    }
    void value(int var, float v) {
        if (ok()) check(nc_put_var_float(ncid_, var, &v));
    }

  private:
    int ncid_;
    int status_ = NC_NOERR;
};

// Whether every time is the delay (0) plus k sampling intervals, as a
// reader that ignores raw_data_retention would compute it.
bool uniformlySampled(const PointCollection& points, double interval) {
    const double tolerance = std::fabs(interval) * 1e-6;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (std::fabs(points[k].time - double(k) * interval) > tolerance) return false;
    return true;
}

std::string libraryVersion() {
    std::string v = nc_inq_libvers();
    const auto end = v.find_first_of(" \t");
    return end == std::string::npos ? v : v.substr(0, end);
}

}  // namespace

std::string andiDateTimeStamp(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return "";
    const long offset = local.tm_gmtoff / 60;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%c%02ld%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return stamp;
}

std::string andiRunStamp(const MethodParams& params) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    const std::string date = params.descriptionLine(MeasurementDescription::kDate);
    const std::string time = params.descriptionLine(MeasurementDescription::kTime);
    if (std::sscanf(date.c_str(), "%4d.%2d.%2d%c", &year, &month, &day, &end) != 3 ||
        std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3)
        return "";
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60 || hour < 0 || minute < 0 || second < 0)
        return "";
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == std::time_t(-1)) return "";
    return andiDateTimeStamp(when);
}

std::variant<std::vector<std::uint8_t>, std::string> encodeAndiFile(const AndiExport& run) {
    const PointCollection& points = run.points;
    const MethodParams& params = run.params;
    if (points.empty())
        return std::string("the run holds no samples; an ANDI file needs at least one");

    std::vector<float> ordinate, retention;
    ordinate.reserve(points.size());
    retention.reserve(points.size());
    for (const DataPoint& p : points) {
        ordinate.push_back(float(roundReal6(p.current + params.currentShift())));
        retention.push_back(float(p.time));
    }
    const auto [lowest, highest] = std::minmax_element(ordinate.begin(), ordinate.end());
    const double interval = params.period();

    int ncid = -1;
    // An initial size of 0: the memory ends where the file does (a larger
    // one would be kept whole, zeros after the data).
    int status = nc_create_mem("velmor.cdf", NC_CLOBBER, 0, &ncid);
    if (status != NC_NOERR) return std::string("netCDF: ") + nc_strerror(status);
    Writer w(ncid);

    // Category 1: administration; category 2: sample, detection, raw data.
    w.text("dataset_completeness", "C1+C2");
    w.text("aia_template_revision", "1.0.1");
    w.text("netcdf_revision", libraryVersion());
    w.text("languages", "English");
    w.text("administrative_comments", "current shift: " + shortest(params.currentShift()) +
                                          " A, added to the stored currents in ordinate_values");
    w.text("dataset_origin", "Velmor");
    w.text("dataset_owner", "");
    w.text("dataset_date_time_stamp", run.datasetStamp);
    w.text("injection_date_time_stamp", andiRunStamp(params));
    w.text("experiment_title", text(params, MeasurementDescription::kName));
    w.text("operator_name", text(params, MeasurementDescription::kOperator));
    w.text("separation_experiment_type", "flow injection analysis");
    w.text("company_method_name", "");
    w.text("company_method_id", "");
    w.text("pre_experiment_program_name", "");
    w.text("post_experiment_program_name", "");
    w.text("source_file_reference", "");
    std::string notes;
    for (int i = MeasurementDescription::kFirstNote; i < MeasurementDescription::kFields; ++i) {
        const std::string note = text(params, i);
        if (note.empty()) continue;
        if (!notes.empty()) notes += "; ";
        notes += note;
    }
    w.text("sample_id_comments", notes);
    w.text("sample_id", "");
    w.text("sample_name", text(params, MeasurementDescription::kName));
    w.text("sample_type", "");
    w.real("sample_injection_volume", -9999.0f);
    w.real("sample_amount", -9999.0f);
    w.text("detection_method_table_name", "");
    w.text("detection_method_comments", "output voltage " + cp1252ToUtf8(params.voltageText()));
    w.text("detection_method_name", "amperometry");
    w.text("detector_name", "amperometric detector");
    w.text("detector_unit", "A");
    w.text("raw_data_table_name", "");
    w.text("retention_unit", "seconds");
    w.text("peak_processing_results_table_name", "");
    w.text("peak_processing_results_comments", run.peakMethodComment);
    w.text("peak_processing_method_name", "Velmor peak report");
    w.text("peak_processing_date_time_stamp", run.datasetStamp);
    w.text("peak_amount_unit", "");

    const int pointDim = w.dimension("point_number", points.size());
    // A dimension of length 0 would be the record dimension: a run without
    // peaks has no peak table at all.
    const int peakDim = run.peaks.empty() ? -1 : w.dimension("peak_number", run.peaks.size());
    const int maxVar = w.variable("detector_maximum_value");
    const int minVar = w.variable("detector_minimum_value");
    const int lengthVar = w.variable("actual_run_time_length");
    const int intervalVar = w.variable("actual_sampling_interval");
    const int delayVar = w.variable("actual_delay_time");
    const int ordinateVar = w.variable("ordinate_values", pointDim);
    w.text("uniform_sampling_flag", uniformlySampled(points, interval) ? "Y" : "N", ordinateVar);
    w.text("autosampler_position", "", ordinateVar);
    const int retentionVar = w.variable("raw_data_retention", pointDim);
    struct PeakColumn {
        const char* name;
        double AndiPeak::*field;
        int var = -1;
    };
    PeakColumn columns[] = {{"peak_retention_time", &AndiPeak::retentionTime},
                            {"peak_start_time", &AndiPeak::startTime},
                            {"peak_end_time", &AndiPeak::endTime},
                            {"peak_area", &AndiPeak::area},
                            {"peak_height", &AndiPeak::height}};
    if (peakDim >= 0)
        for (PeakColumn& c : columns) c.var = w.variable(c.name, peakDim);
    w.check(nc_enddef(ncid));

    w.value(maxVar, *highest);
    w.value(minVar, *lowest);
    w.value(lengthVar, float(points.back().time));
    w.value(intervalVar, float(interval));
    w.value(delayVar, 0.0f);
    w.values(ordinateVar, ordinate);
    w.values(retentionVar, retention);
    if (peakDim >= 0) {
        for (const PeakColumn& c : columns) {
            std::vector<float> column;
            for (const AndiPeak& p : run.peaks) column.push_back(float(p.*c.field));
            w.values(c.var, column);
        }
    }

    NC_memio memory{};
    const int closed = nc_close_memio(ncid, &memory);
    std::vector<std::uint8_t> bytes;
    if (closed == NC_NOERR && w.ok()) {
        const auto* begin = static_cast<const std::uint8_t*>(memory.memory);
        bytes.assign(begin, begin + memory.size);
    }
    std::free(memory.memory);
    if (!w.ok()) return std::string("netCDF: ") + nc_strerror(w.status());
    if (closed != NC_NOERR) return std::string("netCDF: ") + nc_strerror(closed);
    return bytes;
}

std::optional<SaveError> exportAndi(const std::string& path, const AndiExport& run) {
    auto encoded = encodeAndiFile(run);
    if (auto* reason = std::get_if<std::string>(&encoded))
        return SaveError{SaveError::Kind::kWriteFailed, FileError{path, *reason}};
    const auto& bytes = std::get<std::vector<std::uint8_t>>(encoded);
    return writeOutputFile(path, bytes, bytes.size());
}

}  // namespace velmor
