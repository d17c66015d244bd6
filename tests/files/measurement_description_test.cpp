// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/measurement_description.h"

#include <gtest/gtest.h>

#include "measure/clock.h"

namespace velmor {
namespace {

TEST(MeasurementDescription, FieldsMapToTheirOffsetsAndKeepOtherBytes) {
    MethodParams m = MethodParams::defaults();
    MeasurementDescription d = MeasurementDescription::fromParams(m);
    for (int i = 0; i < MeasurementDescription::kFields; ++i) EXPECT_EQ(d.field(i), "") << i;
    for (int i = 0; i < MeasurementDescription::kFields; ++i)
        d.setField(i, "field " + std::to_string(i));
    const MethodParams before = m;
    d.storeInto(m);
    for (int i = 0; i < MeasurementDescription::kFields; ++i) {
        const std::size_t at = 119 + 64 * std::size_t(i);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.bytes()[at])),
                  "field " + std::to_string(i));
    }
    for (std::size_t at = 0; at < MethodParams::kSize; ++at)
        if (at < 119 || at >= 759) {
            ASSERT_EQ(m.bytes()[at], before.bytes()[at]) << at;
        }
    EXPECT_EQ(MeasurementDescription::fromParams(m), d);
}

TEST(MeasurementDescription, TextIsCutAtSixtyThreeCharacters) {
    MeasurementDescription d;
    const std::string seventy(70, 'n');
    d.setField(MeasurementDescription::kName, seventy);
    EXPECT_EQ(d.field(MeasurementDescription::kName), seventy.substr(0, 63));
    MethodParams m = MethodParams::defaults();
    d.storeInto(m);
    EXPECT_EQ(m.descriptionLine(2), seventy.substr(0, 63));
    EXPECT_EQ(m.bytes()[247 + 63], 0);
}

TEST(RunStamp, DateAndTimeTexts) {
    struct Case {
        DateTime t;
        const char* date;
        const char* time;
    } cases[] = {
        {{1998, 3, 7, 9, 5, 3}, "1998.03.07", "9:05:03"},
        {{2001, 1, 1, 8, 7, 9}, "2001.01.01", "8:07:09"},
        {{2026, 12, 31, 14, 30, 0}, "2026.12.31", "14:30:00"},
        {{2000, 10, 10, 0, 0, 0}, "2000.10.10", "0:00:00"},
        {{999, 9, 9, 23, 59, 59}, "999.09.09", "23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatRunDate(c.t), c.date);
        EXPECT_EQ(formatRunTime(c.t), c.time);
    }
    MethodParams m = MethodParams::defaults();
    m.setDescriptionLine(0, "typed by the user");
    m.setDescriptionLine(2, "name");
    stampRunStart(m, DateTime{2001, 1, 1, 8, 7, 9});
    EXPECT_EQ(m.descriptionLine(0), "2001.01.01");
    EXPECT_EQ(m.descriptionLine(1), "8:07:09");
    EXPECT_EQ(m.descriptionLine(2), "name");
}

TEST(RunStamp, SystemClockTextsHaveTheirShape) {
    const std::string date = formatRunDate(), time = formatRunTime();
    ASSERT_GE(date.size(), 10u);
    EXPECT_EQ(date[date.size() - 3], '.');
    EXPECT_EQ(date[date.size() - 6], '.');
    ASSERT_GE(time.size(), 7u);
    EXPECT_EQ(time[time.size() - 3], ':');
    EXPECT_EQ(time[time.size() - 6], ':');
}

}  // namespace
}  // namespace velmor
