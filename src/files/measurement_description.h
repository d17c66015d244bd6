// SPDX-License-Identifier: GPL-3.0-or-later
// MeasurementDescription: the ten 64-byte text fields at offset 119 of
// MethodParams (date, time, name, operator, six notes), and the date and
// time stamps a fresh run writes into the first two.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/method_params.h"

namespace velmor {

class MeasurementDescription {
  public:
    static constexpr int kFields = MethodParams::kDescriptionLines;
    static constexpr std::size_t kMaxLength = MethodParams::kDescriptionLineSize - 1;  // 63
    enum Field { kDate = 0, kTime = 1, kName = 2, kOperator = 3, kFirstNote = 4 };

    MeasurementDescription() = default;
    static MeasurementDescription fromParams(const MethodParams& params);
    // Writes the ten fields into `params`, leaving every other byte as it is.
    void storeInto(MethodParams& params) const;

    const std::string& field(int index) const { return fields_[std::size_t(index)]; }
    // Keeps the first 63 characters (single-byte text, so 63 bytes).
    void setField(int index, std::string_view text);

    friend bool operator==(const MeasurementDescription&, const MeasurementDescription&) = default;

  private:
    std::array<std::string, kFields> fields_;
};

// "1998.03.07": the year as it is, month and day with two digits.
std::string formatRunDate(int year, int month, int day);
// "9:05:03": the hour without a leading zero, minute and second with two.
std::string formatRunTime(int hour, int minute, int second);

// For any date-time value with year..second members (the WallClock's DateTime).
template <class DateTimeLike>
std::string formatRunDate(const DateTimeLike& t) {
    return formatRunDate(t.year, t.month, t.day);
}
template <class DateTimeLike>
std::string formatRunTime(const DateTimeLike& t) {
    return formatRunTime(t.hour, t.minute, t.second);
}

// From the system clock (local time).
std::string formatRunDate();
std::string formatRunTime();

// The stamp of a fresh run: date into field 0, time into field 1.
template <class DateTimeLike>
void stampRunStart(MethodParams& params, const DateTimeLike& now) {
    params.setDescriptionLine(MeasurementDescription::kDate, formatRunDate(now));
    params.setDescriptionLine(MeasurementDescription::kTime, formatRunTime(now));
}

}  // namespace velmor
