// SPDX-License-Identifier: GPL-3.0-or-later
// ANDI chromatography files: what Velmor writes, read back through the
// netCDF library (every name and type of the template, the values of the
// run and of the report's peak table), and files written by another
// program read in, with every way a file is refused.
#include "files/andi_file.h"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <netcdf_mem.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <sstream>

#include "andi_test_file.h"
#include "core/real6.h"
#include "core/units.h"
#include "files/csv_import.h"
#include "files/measurement_description.h"
#include "report/andi_peak_table.h"
#include "report/peak_report.h"
#include "test_dir.h"

namespace velmor {
namespace {

using testing::ForeignAndi;
using testing::TestDir;
using testing::writeForeignAndi;

// Three injections on a small baseline, 0.5 s apart from t = 0.5 s.
PointCollection peakTrain() {
    PointCollection points;
    for (int k = 1; k <= 240; ++k) {
        const double t = 0.5 * k;
        double y = 2e-9;
        for (double top : {20.0, 60.0, 100.0}) y += 4e-7 * std::exp(-(t - top) * (t - top) / 8);
        points.append({roundReal6(t), roundReal6(y)});
    }
    return points;
}

MethodParams runParams() {
    MethodParams m = MethodParams::defaults();
    m.setPeriod(0.5);
    m.setCurrentShift(roundReal6(-1.5e-9));
    m.setDescriptionLine(MeasurementDescription::kDate, "2024.03.05");
    m.setDescriptionLine(MeasurementDescription::kTime, "9:05:03");
    m.setDescriptionLine(MeasurementDescription::kName, "Caf\xE9 standard");  // Windows-1252
    m.setDescriptionLine(MeasurementDescription::kOperator, "Anna");
    m.setDescriptionLine(MeasurementDescription::kFirstNote + 1, "pH 7");
    return m;
}

std::string shortest(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// An open netCDF file, closed at the end of the test.
struct Opened {
    explicit Opened(const std::string& path) { status = nc_open(path.c_str(), NC_NOWRITE, &id); }
    ~Opened() {
        if (status == NC_NOERR) nc_close(id);
    }
    std::string text(const char* name, int var = NC_GLOBAL) const {
        std::size_t length = 0;
        nc_type type = 0;
        if (nc_inq_att(id, var, name, &type, &length) != NC_NOERR || type != NC_CHAR)
            return "<missing>";
        std::string value(length, '\0');
        nc_get_att_text(id, var, name, value.data());
        return value;
    }
    std::vector<float> floats(const char* name) const {
        int var = -1, dims = 0, dim = -1;
        std::size_t length = 1;
        nc_inq_varid(id, name, &var);
        nc_inq_varndims(id, var, &dims);
        if (dims == 1) {
            nc_inq_vardimid(id, var, &dim);
            nc_inq_dimlen(id, dim, &length);
        }
        std::vector<float> values(length);
        nc_get_var_float(id, var, values.data());
        return values;
    }
    int id = -1;
    int status = -1;
};

TEST(AndiExport, EveryNameAndTypeOfTheTemplateAndTheRunsValues) {
    TestDir dir;
    const PointCollection points = peakTrain();
    const MethodParams params = runParams();
    const PeakSettings settings;  // 10 s, 10 %, maximum
    AndiRun run = andiRunOf(points, params, settings, std::time_t(1709625903));
    ASSERT_FALSE(run.peakProblem);
    const std::string path = dir.file("run.cdf");
    ASSERT_FALSE(exportAndi(path, run.file));

    Opened f(path);
    ASSERT_EQ(f.status, NC_NOERR);
    int format = -1;
    nc_inq_format(f.id, &format);
    EXPECT_EQ(format, NC_FORMAT_CLASSIC);

    // The variables: name, type, dimension (none for a scalar).
    struct Var {
        const char* name;
        const char* dimension;
    } vars[] = {
        {"detector_maximum_value", nullptr},    {"detector_minimum_value", nullptr},
        {"actual_run_time_length", nullptr},    {"actual_sampling_interval", nullptr},
        {"actual_delay_time", nullptr},         {"ordinate_values", "point_number"},
        {"raw_data_retention", "point_number"}, {"peak_retention_time", "peak_number"},
        {"peak_start_time", "peak_number"},     {"peak_end_time", "peak_number"},
        {"peak_area", "peak_number"},           {"peak_height", "peak_number"},
    };
    int nvars = 0;
    nc_inq_nvars(f.id, &nvars);
    EXPECT_EQ(nvars, int(std::size(vars)));
    for (const Var& v : vars) {
        int var = -1, dims = -1, dim = -1;
        nc_type type = 0;
        ASSERT_EQ(nc_inq_varid(f.id, v.name, &var), NC_NOERR) << v.name;
        nc_inq_vartype(f.id, var, &type);
        EXPECT_EQ(type, NC_FLOAT) << v.name;
        nc_inq_varndims(f.id, var, &dims);
        EXPECT_EQ(dims, v.dimension ? 1 : 0) << v.name;
        if (v.dimension) {
            nc_inq_vardimid(f.id, var, &dim);
            char name[NC_MAX_NAME + 1] = {};
            nc_inq_dimname(f.id, dim, name);
            EXPECT_STREQ(name, v.dimension) << v.name;
        }
    }

    // The global attributes: all text but the two amounts, UTF-8.
    const std::string stamp = andiDateTimeStamp(std::time_t(1709625903));
    struct Att {
        const char* name;
        std::string value;
    } atts[] = {
        {"dataset_completeness", "C1+C2"},
        {"aia_template_revision", "1.0.1"},
        {"languages", "English"},
        {"administrative_comments", "current shift: " + shortest(params.currentShift()) +
                                        " A, added to the stored currents in ordinate_values"},
        {"dataset_origin", "Velmor"},
        {"dataset_owner", ""},
        {"dataset_date_time_stamp", stamp},
        {"injection_date_time_stamp", andiRunStamp(params)},
        {"experiment_title", "Caf\xC3\xA9 standard"},
        {"operator_name", "Anna"},
        {"separation_experiment_type", "flow injection analysis"},
        {"sample_name", "Caf\xC3\xA9 standard"},
        {"sample_id_comments", "pH 7"},
        {"sample_id", ""},
        {"detection_method_comments", "output voltage 1000 V"},
        {"detection_method_name", "amperometry"},
        {"detector_name", "amperometric detector"},
        {"detector_unit", "A"},
        {"retention_unit", "seconds"},
        {"peak_processing_method_name", "Velmor peak report"},
        {"peak_processing_date_time_stamp", stamp},
        {"peak_processing_results_comments",
         "peak width 10 s, cut-off level 10 % of 1e-06 A, height maximum; areas in A*s"},
    };
    for (const Att& a : atts) EXPECT_EQ(f.text(a.name), a.value) << a.name;
    EXPECT_NE(f.text("netcdf_revision"), "<missing>");
    for (const char* amount : {"sample_injection_volume", "sample_amount"}) {
        nc_type type = 0;
        float value = 0;
        ASSERT_EQ(nc_inq_atttype(f.id, NC_GLOBAL, amount, &type), NC_NOERR) << amount;
        EXPECT_EQ(type, NC_FLOAT) << amount;
        nc_get_att_float(f.id, NC_GLOBAL, amount, &value);
        EXPECT_EQ(value, -9999.0f) << amount;  // the template's "none"
    }
    EXPECT_EQ(f.text("uniform_sampling_flag",
                     [&] {
                         int var = -1;
                         nc_inq_varid(f.id, "ordinate_values", &var);
                         return var;
                     }()),
              "N");  // the first sample is at one period, not at the delay of 0

    // The values: the currents as the report analyses them.
    const auto ordinate = f.floats("ordinate_values");
    const auto retention = f.floats("raw_data_retention");
    ASSERT_EQ(ordinate.size(), points.size());
    float lowest = ordinate[0], highest = ordinate[0];
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(ordinate[k], float(roundReal6(points[k].current + params.currentShift()))) << k;
        EXPECT_EQ(retention[k], float(points[k].time)) << k;
        lowest = std::min(lowest, ordinate[k]);
        highest = std::max(highest, ordinate[k]);
    }
    EXPECT_EQ(f.floats("detector_maximum_value")[0], highest);
    EXPECT_EQ(f.floats("detector_minimum_value")[0], lowest);
    EXPECT_EQ(f.floats("actual_run_time_length")[0], 120.0f);
    EXPECT_EQ(f.floats("actual_sampling_interval")[0], 0.5f);
    EXPECT_EQ(f.floats("actual_delay_time")[0], 0.0f);

    // The peak table is the report's analysis of the same values.
    const PeakFindings findings = findPeaks(points.points(), params.currentShift(),
                                            currentAxisOrDefault(params).magnitude, settings);
    ASSERT_EQ(findings.peaks.size(), 3u);
    const auto time = f.floats("peak_retention_time"), height = f.floats("peak_height"),
               area = f.floats("peak_area"), start = f.floats("peak_start_time"),
               end = f.floats("peak_end_time");
    ASSERT_EQ(time.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        const PeakResult& r = findings.peaks[p];
        EXPECT_EQ(time[p], float(r.time));
        EXPECT_EQ(height[p], float(r.height));
        EXPECT_EQ(area[p], float(r.area));
        // The area window of 10 s around each top, to the samples at or beyond it.
        EXPECT_EQ(start[p], float(r.time - 5)) << p;
        EXPECT_EQ(end[p], float(r.time + 5)) << p;
    }

    // The file ends with its last value (big-endian, as netCDF stores it):
    // nothing of the library's working memory is written after it.
    const std::string bytes = testing::readAll(path);
    ASSERT_GE(bytes.size(), 4u);
    std::uint32_t last = 0;
    for (int i = 0; i < 4; ++i)
        last = last << 8 | static_cast<unsigned char>(bytes[bytes.size() - 4 + std::size_t(i)]);
    EXPECT_EQ(std::bit_cast<float>(last), height[2]);
}

TEST(AndiExport, RunsWithoutPeaksOrSamples) {
    PointCollection flat;
    for (int k = 0; k < 4; ++k) flat.append({double(k), 0.0});
    const MethodParams params = MethodParams::defaults();
    // No peak: no peak_number dimension (one of length 0 would be the record dimension).
    AndiRun run = andiRunOf(flat, params, PeakSettings{}, 0);
    auto bytes = encodeAndiFile(run.file);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    std::string copy(b.begin(), b.end());
    int ncid = -1, dim = -1;
    ASSERT_EQ(nc_open_mem("x", NC_NOWRITE, copy.size(), copy.data(), &ncid), NC_NOERR);
    EXPECT_NE(nc_inq_dimid(ncid, "peak_number", &dim), NC_NOERR);
    int var = -1;
    nc_inq_varid(ncid, "ordinate_values", &var);
    char flag[2] = {};
    nc_get_att_text(ncid, var, "uniform_sampling_flag", flag);
    EXPECT_EQ(flag[0], 'Y');  // 0, 1, 2, 3 s at the period of 1 s
    nc_close(ncid);

    const PointCollection none;
    AndiRun empty = andiRunOf(none, params, PeakSettings{}, 0);
    auto refused = encodeAndiFile(empty.file);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("no samples"), std::string::npos);
}

TEST(AndiStamps, LocalTimeInTheTemplatesForm) {
    // The stamp is local time with its offset: read back through mktime it
    // is the moment given.
    const std::time_t when = 1709625903;
    const std::string stamp = andiDateTimeStamp(when);
    ASSERT_EQ(stamp.size(), 19u) << stamp;
    EXPECT_TRUE(stamp[14] == '+' || stamp[14] == '-') << stamp;
    std::tm local{};
    localtime_r(&when, &local);
    char expected[16];
    std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
    EXPECT_EQ(stamp.substr(0, 14), expected);
    MethodParams m;
    m.setDescriptionLine(MeasurementDescription::kDate, "2024.03.05");
    m.setDescriptionLine(MeasurementDescription::kTime, "9:05:03");
    EXPECT_EQ(andiRunStamp(m).substr(0, 14), "20240305090503");
    m.setDescriptionLine(MeasurementDescription::kTime, "after lunch");
    EXPECT_EQ(andiRunStamp(m), "");  // the template's "none"
}

// The same trace as a CSV table with a header row, the values written so
// that they read as the same numbers.
std::string csvOf(const PointCollection& points) {
    std::string csv = "Time [s];Signal\n";
    for (const DataPoint& p : points) {
        char line[80];
        std::snprintf(line, sizeof line, "%.17g;%.17g\n", p.time, p.current);
        csv += line;
    }
    return csv;
}

TEST(AndiImport, AnotherProgramsFileGivesTheSameReportAsItsTraceFromCsv) {
    TestDir dir;
    ForeignAndi f;
    for (int k = 0; k < 300; ++k) {
        const double t = 0.25 + 0.5 * k;
        double y = 1.0;
        for (double top : {30.0, 80.0}) y += 350.0 * std::exp(-(t - top) * (t - top) / 6);
        f.ordinate.push_back(float(y));  // nA
    }
    f.delay = 0.25f;
    const std::string bytes = writeForeignAndi(dir, f);
    ASSERT_FALSE(bytes.empty());
    auto read = decodeAndiFile(bytes, MethodParams::defaults());
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read)) << std::get<std::string>(read);
    const ImportedRun& andi = std::get<ImportedRun>(read);
    ASSERT_EQ(andi.points.size(), 300u);
    EXPECT_EQ(andi.points[0].time, 0.25);  // delay + k x interval
    EXPECT_EQ(andi.points[2].time, 1.25);
    EXPECT_EQ(andi.points[0].current, roundReal6(double(f.ordinate[0]) * 1e-9));
    EXPECT_EQ(andi.params.period(), 0.5);
    EXPECT_EQ(andi.params.currentShift(), 0.0);
    using D = MeasurementDescription;
    EXPECT_EQ(andi.params.descriptionLine(D::kName), "Standard 2");
    EXPECT_EQ(andi.params.descriptionLine(D::kOperator), "R\xE9ka");  // Windows-1252
    EXPECT_EQ(andi.params.descriptionLine(D::kDate), "2024.03.05");
    EXPECT_EQ(andi.params.descriptionLine(D::kTime), "14:30:07");
    // The current axis holds the trace.
    const AxisRange axis = currentAxisOrDefault(andi.params);
    EXPECT_EQ(axis.unitText, "nA");
    double top = 0;
    for (const DataPoint& p : andi.points) top = std::max(top, p.current);
    EXPECT_GE(axis.max, top);
    EXPECT_LE(axis.max, 400e-9);

    std::stringbuf csv(csvOf(andi.points));
    auto table = parseCsvTable(csv, MethodParams::defaults(), CsvColumns{"Time [s]", "2"});
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(table));
    const ImportedRun& fromCsv = std::get<ImportedRun>(table);
    EXPECT_EQ(fromCsv.points, andi.points);
    auto report = [](const ImportedRun& r) {
        const ReportAxes axes{timeAxisOrDefault(r.params), currentAxisOrDefault(r.params)};
        return analysePeaks(r.points.points(), r.params.currentShift(), axes, PeakSettings{});
    };
    const std::string expected = report(andi);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 5) << expected;  // two peaks
    EXPECT_EQ(report(fromCsv), expected);
}

TEST(AndiImport, RetentionTimesAndUnits) {
    TestDir dir;
    struct Case {
        const char* unit;
        double factor;
    } units[] = {{"A", 1},
                 {"mA", 1e-3},
                 {"uA", 1e-6},
                 {"\xC2\xB5"
                  "A",
                  1e-6},
                 {"nA", 1e-9},
                 {"pA", 1e-12},
                 {"amperes", 1}};
    for (const Case& c : units) {
        ForeignAndi f;
        f.ordinate = {1.5f, 2.5f, 0.5f};
        f.retention = {0.0f, 0.5f, 2.0f};  // minutes, unevenly spaced
        f.retentionUnit = "Minutes";
        f.detectorUnit = c.unit;
        auto read = decodeAndiFile(writeForeignAndi(dir, f), MethodParams::defaults());
        ASSERT_TRUE(std::holds_alternative<ImportedRun>(read)) << c.unit;
        const auto& run = std::get<ImportedRun>(read);
        ASSERT_EQ(run.points.size(), 3u);
        EXPECT_EQ(run.points[1].time, 30.0) << c.unit;
        EXPECT_EQ(run.points[2].time, 120.0) << c.unit;
        EXPECT_EQ(run.points[1].current, roundReal6(2.5 * c.factor)) << c.unit;
    }
    // A unit that is not a current reads with a scale only.
    ForeignAndi volts;
    volts.ordinate = {0.25f, 0.75f};
    volts.detectorUnit = "mV";
    const std::string bytes = writeForeignAndi(dir, volts);
    auto refused = decodeAndiFile(bytes, MethodParams::defaults());
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("\"mV\" is not a current"), std::string::npos);
    EXPECT_NE(std::get<std::string>(refused).find("--scale"), std::string::npos);
    auto scaled = decodeAndiFile(bytes, MethodParams::defaults(), AndiImportOptions{2e-9});
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(scaled));
    EXPECT_EQ(std::get<ImportedRun>(scaled).points[1].current, roundReal6(0.75 * 2e-9));
}

TEST(AndiImport, RefusedFilesSayWhyAndKeepNothing) {
    TestDir dir;
    ForeignAndi good;
    good.ordinate = {1, 2, 3, 4};
    const std::string valid = writeForeignAndi(dir, good);
    ForeignAndi many = good;
    many.pointDimension = kPointLimit + 1;
    ForeignAndi counts = good;
    counts.detectorUnit = "counts";
    ForeignAndi noUnit = good;
    noUnit.detectorUnit = "";
    ForeignAndi noTimes = good;
    noTimes.writeInterval = false;
    ForeignAndi backwards = good;
    backwards.retention = {0, 2, 1, 3};
    ForeignAndi hours = good;
    hours.retentionUnit = "fortnights";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a text", "time,current\n0,1\n", "does not start with the netCDF signature"},
        {"HDF5 (netCDF-4)", "\x89HDF\r\n\x1a\n" + std::string(64, '\0'), "netCDF signature"},
        {"empty", "", "netCDF signature"},
        {"the signature alone", "CDF\x01", "its header does not fit in the file"},
        {"cut short", valid.substr(0, valid.size() / 2), "damaged"},
        // 16 bytes that announce two thousand million dimensions.
        {"a header that asks for gigabytes",
         std::string("CDF\x01\0\0\0\0\0\0\0\x0a\x7f\xff\xff\xff", 16),
         "its header does not fit in the file"},
        {"header only", valid.substr(0, 40), "damaged"},
        {"more samples than a run holds", writeForeignAndi(dir, many),
         "holds 16301 samples; a measuring-data file holds at most 16300"},
        {"counts", writeForeignAndi(dir, counts), "\"counts\" is not a current"},
        {"no unit", writeForeignAndi(dir, noUnit), "is not a current"},
        {"no times", writeForeignAndi(dir, noTimes), "gives no sample times"},
        {"times going back", writeForeignAndi(dir, backwards), "sample 3 lies before"},
        {"a retention unit that is no time", writeForeignAndi(dir, hours),
         "\"fortnights\" is not a unit of time"},
    };
    for (const Case& c : cases) {
        auto read = decodeAndiFile(c.bytes, MethodParams::defaults());
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_NE(std::get<std::string>(read).find(c.reason), std::string::npos)
            << c.name << ": " << std::get<std::string>(read);
    }
    EXPECT_FALSE(hasNetcdfSignature("CDF\x05"));  // CDF-5 is not read
    EXPECT_TRUE(hasNetcdfSignature(valid));
    // The 64-bit-offset variant reads as the classic one.
    ForeignAndi wide = good;
    wide.offsets64 = true;
    wide.retention = {0, 1, 2, 3};
    const std::string wideFile = writeForeignAndi(dir, wide);
    ASSERT_EQ(wideFile.substr(0, 4), std::string("CDF\x02"));
    auto read = decodeAndiFile(wideFile, MethodParams::defaults());
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<ImportedRun>(read).points[3], (DataPoint{3.0, roundReal6(4e-9)}));
}

TEST(AndiRoundTrip, VelmorsFileReadsBackAsTheRunAtFloatPrecision) {
    TestDir dir;
    const PointCollection points = peakTrain();
    const MethodParams params = runParams();
    AndiRun run = andiRunOf(points, params, PeakSettings{}, 0);
    auto bytes = encodeAndiFile(run.file);
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    auto read = decodeAndiFile(std::string(b.begin(), b.end()), MethodParams::defaults());
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read)) << std::get<std::string>(read);
    const ImportedRun& back = std::get<ImportedRun>(read);
    ASSERT_EQ(back.points.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(back.points[k].time, double(float(points[k].time)));
        EXPECT_EQ(back.points[k].current,
                  double(float(roundReal6(points[k].current + params.currentShift()))));
    }
    using D = MeasurementDescription;
    for (int field : {D::kDate, D::kTime, D::kName, D::kOperator})
        EXPECT_EQ(back.params.descriptionLine(field), params.descriptionLine(field)) << field;
    EXPECT_EQ(back.params.period(), 0.5);
}

}  // namespace
}  // namespace velmor
