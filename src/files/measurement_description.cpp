// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/measurement_description.h"

#include <ctime>

namespace velmor {

namespace {

// 3 becomes "03" and 12 stays "12". Negative values are left without padding.
std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    if (value >= 0 && value < 10) text.insert(0, 1, '0');
    return text;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r fills the caller's own struct, so another thread asking for the time cannot
    // overwrite it.
    localtime_r(&now, &parts);
    return parts;
}

}  // namespace

MeasurementDescription MeasurementDescription::fromParams(const MethodParams& params) {
    MeasurementDescription d;
    for (int i = 0; i < kFields; ++i) d.fields_[std::size_t(i)] = params.descriptionLine(i);
    return d;
}

void MeasurementDescription::storeInto(MethodParams& params) const {
    for (int i = 0; i < kFields; ++i) params.setDescriptionLine(i, fields_[std::size_t(i)]);
}

void MeasurementDescription::setField(int index, std::string_view text) {
    // A shorter text is kept whole, as substr limits the length itself. The index is not checked
    // and must lie in 0 to kFields - 1.
    fields_[std::size_t(index)] = std::string(text.substr(0, kMaxLength));
}

std::string formatRunDate(int year, int month, int day) {
    return std::to_string(year) + "." + twoDigits(month) + "." + twoDigits(day);
}

std::string formatRunTime(int hour, int minute, int second) {
    return std::to_string(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
}

std::string formatRunDate() {
    const std::tm t = localNow();
    // tm_year counts from 1900 and tm_mon from 0, so 98 and 2 stand for March 1998.
    return formatRunDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string formatRunTime() {
    // The clock is read anew here, so a date and a time taken by separate calls can fall on either
    // side of midnight. stampRunStart() formats both from one value.
    const std::tm t = localNow();
    return formatRunTime(t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace velmor
