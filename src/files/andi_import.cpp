// SPDX-License-Identifier: GPL-3.0-or-later
// The ANDI reader: the file's bytes are opened as an in-memory netCDF file
// (read through the bounded reader by the caller), and only a file that
// starts with the classic signature is handed to the library.
#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "files/andi_file.h"
#include "files/measurement_description.h"

namespace velmor {

namespace {

// Closes the in-memory file however the reading ends.
class OpenFile {
  public:
    explicit OpenFile(int id) : id_(id) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { nc_close(id_); }
    int id() const { return id_; }

  private:
    int id_;
};

std::string damaged(int status) {
    return std::string("the netCDF file is damaged (") + nc_strerror(status) + ")";
}

// A text attribute (global or of a variable); nothing when it is absent or
// not text. Longer texts than any template field are cut.
std::optional<std::string> textAttribute(int ncid, int var, const char* name) {
    nc_type type = 0;
    std::size_t length = 0;
    if (nc_inq_att(ncid, var, name, &type, &length) != NC_NOERR || type != NC_CHAR)
        return std::nullopt;
    length = std::min<std::size_t>(length, 4096);
    std::string value(length, '\0');
    if (length > 0 && nc_get_att_text(ncid, var, name, value.data()) != NC_NOERR)
        return std::nullopt;
    // The template's texts may end in zero bytes.
    const auto end = value.find('\0');
    if (end != std::string::npos) value.resize(end);
    return value;
}

std::string trimmed(const std::string& text) { return std::string(trimBlanksAndTabs(text)); }

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Amperes per unit for the current units; nothing for any other.
std::optional<double> currentUnitFactor(const std::string& unit) {
    struct Entry {
        const char* text;
        double factor;
    };
    static const Entry exact[] = {{"A", 1.0},
                                  {"mA", 1e-3},
                                  {"uA", 1e-6},
                                  {"\xC2\xB5"
                                   "A",
                                   1e-6},  // micro sign
                                  {"\xCE\xBC"
                                   "A",
                                   1e-6},  // Greek mu
                                  {"nA", 1e-9},
                                  {"pA", 1e-12}};
    for (const Entry& e : exact)
        if (unit == e.text) return e.factor;
    const std::string word = lower(unit);
    if (word == "ampere" || word == "amperes" || word == "amp" || word == "amps") return 1.0;
    return std::nullopt;
}

// Seconds per retention unit; "" is seconds, as Velmor and most writers use.
std::optional<double> retentionUnitFactor(const std::string& unit) {
    const std::string u = lower(unit);
    if (u.empty() || u == "s" || u == "sec" || u.find("second") != std::string::npos) {
        if (u.find("milli") != std::string::npos) return 1e-3;
        return 1.0;
    }
    if (u == "ms" || u == "msec") return 1e-3;
    if (u == "min" || u.find("minute") != std::string::npos) return 60.0;
    if (u == "h" || u.find("hour") != std::string::npos) return 3600.0;
    return std::nullopt;
}

// A one-dimensional numeric variable along `dimension`, or nothing when the
// file has no such variable. Fails on a variable of another shape or type.
std::variant<std::optional<std::vector<double>>, std::string> column(int ncid, const char* name,
                                                                     int dimension,
                                                                     std::size_t length) {
    int var = -1;
    if (nc_inq_varid(ncid, name, &var) != NC_NOERR) return std::optional<std::vector<double>>();
    int dims = 0, dimIds[NC_MAX_VAR_DIMS];
    nc_type type = 0;
    if (int st = nc_inq_var(ncid, var, nullptr, &type, &dims, dimIds, nullptr); st != NC_NOERR)
        return damaged(st);
    if (type == NC_CHAR) return std::string(name) + " holds text, not numbers";
    if (dims != 1 || dimIds[0] != dimension)
        return std::string(name) + " does not run along the samples (point_number)";
    std::vector<double> values(length);
    if (int st = nc_get_var_double(ncid, var, values.data()); st != NC_NOERR && st != NC_ERANGE)
        return damaged(st);
    return std::optional<std::vector<double>>(std::move(values));
}

// A numeric variable with one value (a scalar, or one-element); nothing
// when there is none of that shape, the reason when its value cannot be read.
std::variant<std::optional<double>, std::string> scalar(int ncid, const char* name) {
    int var = -1, dims = 0, dimIds[NC_MAX_VAR_DIMS];
    nc_type type = 0;
    if (nc_inq_varid(ncid, name, &var) != NC_NOERR ||
        nc_inq_var(ncid, var, nullptr, &type, &dims, dimIds, nullptr) != NC_NOERR ||
        type == NC_CHAR || dims > 1)
        return std::optional<double>();
    if (dims == 1) {
        std::size_t length = 0;
        if (nc_inq_dimlen(ncid, dimIds[0], &length) != NC_NOERR || length != 1)
            return std::optional<double>();
    }
    double value = 0.0;
    const std::size_t start[1] = {0};
    if (int st = nc_get_var1_double(ncid, var, start, &value); st != NC_NOERR && st != NC_ERANGE)
        return damaged(st);
    if (!std::isfinite(value)) return std::optional<double>();
    return std::optional<double>(value);
}

// The netCDF library sizes its lists by the counts of the header before it
// looks whether the file holds them: a few bytes could make it ask for
// gigabytes. So the classic header is walked here first, and every count
// must fit in the bytes that follow it.
class HeaderWalk {
  public:
    HeaderWalk(std::string_view bytes, bool offsets64) : bytes_(bytes), offsets64_(offsets64) {}

    bool fits() {
        if (bytes_.size() < 8) return false;
        at_ = 8;  // signature and number of records; from here on at_ <= size
        return list(0x0A, [this] { return name() && skip(4); }) &&  // dimensions
               attributes() &&                                      // global attributes
               list(0x0B, [this] {                                  // variables
                   std::uint32_t dims = 0;
                   return name() && word(dims) && skip(std::uint64_t(dims) * 4) && attributes() &&
                          type() && skip(4) && skip(offsets64_ ? 8 : 4);
               });
    }

  private:
    bool word(std::uint32_t& w) {
        if (bytes_.size() - at_ < 4) return false;
        w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | static_cast<unsigned char>(bytes_[at_ + std::size_t(i)]);
        at_ += 4;
        return true;
    }
    bool skip(std::uint64_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += std::size_t(n);
        return true;
    }
    static std::uint64_t padded(std::uint64_t n) { return (n + 3) / 4 * 4; }
    bool name() {
        std::uint32_t length = 0;
        return word(length) && length <= NC_MAX_NAME && skip(padded(length));
    }
    bool type(std::uint32_t* size = nullptr) {
        std::uint32_t t = 0;
        if (!word(t)) return false;
        static const std::uint32_t sizes[] = {0, 1, 1, 2,
                                              4, 4, 8};  // byte, char, short, int, float, double
        if (t < 1 || t > 6) return false;
        if (size) *size = sizes[t];
        return true;
    }
    bool attributes() {
        return list(0x0C, [this] {
            std::uint32_t size = 0, count = 0;
            return name() && type(&size) && word(count) &&
                   skip(padded(std::uint64_t(count) * size));
        });
    }
    // ABSENT (two zero words) or the tag, a count and that many entries;
    // each entry takes at least 4 bytes, so the count is checked first.
    template <class Entry>
    bool list(std::uint32_t tag, Entry entry) {
        std::uint32_t t = 0, count = 0;
        if (!word(t) || !word(count)) return false;
        if (t == 0) return count == 0;
        if (t != tag || count > (bytes_.size() - at_) / 4) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!entry()) return false;
        return true;
    }

    std::string_view bytes_;
    bool offsets64_;
    std::size_t at_ = 0;
};

std::string sampleText(std::size_t k) { return "sample " + std::to_string(k + 1); }

std::variant<ImportedRun, std::string> readOpenFile(int ncid, const MethodParams& base,
                                                    const AndiImportOptions& options) {
    int ordinateVar = -1;
    if (nc_inq_varid(ncid, "ordinate_values", &ordinateVar) != NC_NOERR)
        return std::string("not an ANDI chromatography file: it has no ordinate_values");
    int dims = 0, dimIds[NC_MAX_VAR_DIMS];
    nc_type type = 0;
    if (int st = nc_inq_var(ncid, ordinateVar, nullptr, &type, &dims, dimIds, nullptr);
        st != NC_NOERR)
        return damaged(st);
    if (dims != 1)
        return std::string("ordinate_values is not a single trace (it has ") +
               std::to_string(dims) + " dimensions)";
    std::size_t count = 0;
    if (int st = nc_inq_dimlen(ncid, dimIds[0], &count); st != NC_NOERR) return damaged(st);
    if (count == 0) return std::string("the file holds no samples");
    if (count > kPointLimit)
        return "the file holds " + std::to_string(count) +
               " samples; a measuring-data file holds at most " + std::to_string(kPointLimit);

    auto ordinate = column(ncid, "ordinate_values", dimIds[0], count);
    if (auto* err = std::get_if<std::string>(&ordinate)) return *err;
    auto retention = column(ncid, "raw_data_retention", dimIds[0], count);
    if (auto* err = std::get_if<std::string>(&retention)) return *err;
    const auto& currents = *std::get<std::optional<std::vector<double>>>(ordinate);
    const auto& times = std::get<std::optional<std::vector<double>>>(retention);
    auto intervalRead = scalar(ncid, "actual_sampling_interval");
    if (auto* err = std::get_if<std::string>(&intervalRead)) return *err;
    auto delayRead = scalar(ncid, "actual_delay_time");
    if (auto* err = std::get_if<std::string>(&delayRead)) return *err;
    const auto interval = std::get<std::optional<double>>(intervalRead);
    const double delay = std::get<std::optional<double>>(delayRead).value_or(0.0);

    // The unit of the ordinate.
    const std::string unit =
        trimmed(textAttribute(ncid, NC_GLOBAL, "detector_unit").value_or(std::string()));
    double factor = 1.0;
    if (options.scale) {
        factor = *options.scale;
    } else if (auto f = currentUnitFactor(unit)) {
        factor = *f;
    } else {
        return "the detector unit \"" + unit +
               "\" is not a current (A, mA, uA, nA, pA); give --scale F (velmor-tool import), "
               "the amperes per " +
               (unit.empty() ? std::string("unit") : "\"" + unit + "\"");
    }
    const std::string retentionUnit =
        trimmed(textAttribute(ncid, NC_GLOBAL, "retention_unit").value_or(std::string()));
    const auto seconds = retentionUnitFactor(retentionUnit);
    if (!seconds) return "the retention unit \"" + retentionUnit + "\" is not a unit of time";

    if (!times && !(interval && *interval > 0))
        return std::string(
            "the file gives no sample times: neither raw_data_retention nor a sampling "
            "interval above 0 (actual_sampling_interval)");

    ImportedRun run;
    run.params = base;
    for (std::size_t k = 0; k < count; ++k) {
        const double rawTime = times ? (*times)[k] : delay + double(k) * *interval;
        const auto time = storedValue(rawTime * *seconds);
        if (!time) return "the time of " + sampleText(k) + " is not a number a run can hold";
        const auto current = storedValue(currents[k] * factor);
        if (!current) return "the value of " + sampleText(k) + " is not a number a run can hold";
        if (!run.points.empty() && *time < run.points.back().time)
            return "the time of " + sampleText(k) + " lies before the time of the sample before it";
        run.points.append(DataPoint{*time, *current});
    }

    using D = MeasurementDescription;
    clearDescription(run.params);
    std::string name = textAttribute(ncid, NC_GLOBAL, "sample_name").value_or("");
    if (trimmed(name).empty())
        name = textAttribute(ncid, NC_GLOBAL, "experiment_title").value_or("");
    setDescriptionText(run.params, D::kName, trimmed(name));
    setDescriptionText(run.params, D::kOperator,
                       trimmed(textAttribute(ncid, NC_GLOBAL, "operator_name").value_or("")));
    const std::string stamp =
        trimmed(textAttribute(ncid, NC_GLOBAL, "injection_date_time_stamp").value_or(""));
    if (stamp.size() >= 14 && std::all_of(stamp.begin(), stamp.begin() + 14, [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        auto number = [&stamp](std::size_t at, std::size_t n) {
            return std::stoi(stamp.substr(at, n));
        };
        setDescriptionText(run.params, D::kDate,
                           formatRunDate(number(0, 4), number(4, 2), number(6, 2)));
        setDescriptionText(run.params, D::kTime,
                           formatRunTime(number(8, 2), number(10, 2), number(12, 2)));
    }
    run.params.setCurrentShift(0.0);
    if (auto spacing = medianSpacing(run.points))
        run.params.setPeriod(*spacing);
    else if (interval && *interval > 0)
        if (auto period = storedValue(*interval * *seconds)) run.params.setPeriod(*period);
    fitAxesToTrace(run.params, run.points);
    return run;
}

}  // namespace

bool hasNetcdfSignature(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 3) == "CDF" && (bytes[3] == 1 || bytes[3] == 2);
}

std::variant<ImportedRun, std::string> decodeAndiFile(std::string_view bytes,
                                                      const MethodParams& base,
                                                      const AndiImportOptions& options) {
    if (!hasNetcdfSignature(bytes))
        return std::string(
            "not an ANDI chromatography file: it does not start with the netCDF signature");
    if (options.scale && !(std::isfinite(*options.scale) && *options.scale != 0))
        return std::string("the scale must be a number other than 0");
    if (!HeaderWalk(bytes, bytes[3] == 2).fits())
        return std::string("the netCDF file is damaged (its header does not fit in the file)");
    // The library reads the memory only (NC_NOWRITE), from a copy it may hold.
    std::string copy(bytes);
    int ncid = -1;
    if (int st = nc_open_mem("andi.cdf", NC_NOWRITE, copy.size(), copy.data(), &ncid);
        st != NC_NOERR)
        return damaged(st);
    OpenFile file(ncid);
    return readOpenFile(file.id(), base, options);
}

}  // namespace velmor
