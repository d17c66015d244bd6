// SPDX-License-Identifier: GPL-3.0-or-later
// ANDI files for the tests, made with the netCDF library's own calls (not
// with Velmor's writer), as another chromatography program would write them.
#pragma once

#include <netcdf.h>

#include <string>
#include <vector>

#include "test_dir.h"

namespace velmor::testing {

struct ForeignAndi {
    std::vector<float> ordinate;
    std::vector<float> retention;  // empty: none written (times from delay and interval)
    float interval = 0.5f;
    float delay = 0.0f;
    bool writeInterval = true;
    std::string detectorUnit = "nA";  // empty: no attribute
    std::string retentionUnit = "seconds";
    std::string sampleName = "Standard 2";
    std::string operatorName = "R\xC3\xA9ka";  // UTF-8
    std::string injection = "20240305143007+0100";
    std::size_t pointDimension = 0;  // 0: the number of ordinate values
    bool offsets64 = false;          // the 64-bit-offset variant (signature CDF 2)
};

// Writes the file with nc_create and answers its bytes ("" on a failure).
inline std::string writeForeignAndi(const TestDir& dir, const ForeignAndi& f) {
    const std::string path = dir.file("foreign.cdf");
    int ncid = -1, points = -1;
    if (nc_create(path.c_str(), NC_CLOBBER | (f.offsets64 ? NC_64BIT_OFFSET : 0), &ncid) !=
        NC_NOERR)
        return {};
    auto text = [ncid](const char* name, const std::string& value) {
        nc_put_att_text(ncid, NC_GLOBAL, name, value.size(), value.data());
    };
    text("dataset_completeness", "C1+C2");
    text("aia_template_revision", "1.0");
    text("netcdf_revision", "2.3.2");
    text("injection_date_time_stamp", f.injection);
    text("sample_name", f.sampleName);
    text("operator_name", f.operatorName);
    if (!f.detectorUnit.empty()) text("detector_unit", f.detectorUnit);
    text("retention_unit", f.retentionUnit);
    int text2 = -1;  // a dimension of the template that the trace does not use
    nc_def_dim(ncid, "_2_byte_string", 2, &text2);
    nc_def_dim(ncid, "point_number", f.pointDimension ? f.pointDimension : f.ordinate.size(),
               &points);
    int ordinate = -1, retention = -1, interval = -1, delay = -1;
    nc_def_var(ncid, "ordinate_values", NC_FLOAT, 1, &points, &ordinate);
    if (!f.retention.empty())
        nc_def_var(ncid, "raw_data_retention", NC_FLOAT, 1, &points, &retention);
    if (f.writeInterval)
        nc_def_var(ncid, "actual_sampling_interval", NC_FLOAT, 0, nullptr, &interval);
    nc_def_var(ncid, "actual_delay_time", NC_FLOAT, 0, nullptr, &delay);
    nc_enddef(ncid);
    if (!f.ordinate.empty() && !f.pointDimension)
        nc_put_var_float(ncid, ordinate, f.ordinate.data());
    if (!f.retention.empty()) nc_put_var_float(ncid, retention, f.retention.data());
    if (f.writeInterval) nc_put_var_float(ncid, interval, &f.interval);
    nc_put_var_float(ncid, delay, &f.delay);
    if (nc_close(ncid) != NC_NOERR) return {};
    return readAll(path);
}

}  // namespace velmor::testing
