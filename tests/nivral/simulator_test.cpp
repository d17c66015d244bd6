// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument: modules, DAC, current meter and flow system as
// nivral.ini configures them.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "nivral_fixture.h"

namespace velmor::test {
namespace {

using SimulatorTest = NivralTest;

// A virtual clock without an atomic: only the library's lock keeps two
// threads' conversions from losing a step of it.
class PlainClock final : public Clock {
  public:
    std::int64_t milliseconds() override { return now; }
    bool isVirtual() const override { return true; }
    void advance(std::int64_t ms) override { now += ms; }
    std::int64_t now = 0;
};

TEST_F(SimulatorTest, CallsFromSeveralThreadsAreTakenOneAtATime) {
    writeIni(kQuietIni);  // a 1 ms conversion
    DriverLibrary& d = load(false);
    PlainClock plain;
    d.setClock(plain);
    constexpr int kThreads = 4, kPairs = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&d, t] {
            for (int i = 0; i < kPairs; ++i) {
                d.writeModuleByte(21, 0);
                // The baseline at whichever voltage another thread set last.
                const double amperes = d.readModuleValue(21);
                EXPECT_TRUE(amperes >= 0.0 && amperes <= 0.1e-6) << amperes;
                d.writeModuleValue(27, t % 2 ? 2.0 : 3.0);  // the DAC, from every thread
            }
        });
    for (std::thread& thread : threads) thread.join();
    d.clearClock();
    EXPECT_EQ(plain.now, std::int64_t{kThreads} * kPairs);
}

// Each pass switches off one of the four modules and then asks for all four, so the test sees both
// that the chosen one is gone and that the other three stay. A present module answers the query
// with 11.0 and has a non-empty text 1.
TEST_F(SimulatorTest, ModulesMissingPerNivralIni) {
    struct Case {
        const char* key;
        int address;
    };
    const Case cases[] = {{"meter", 21}, {"timer", 24}, {"valves", 25}, {"dac", 27}};
    for (const Case& c : cases) {
        // The name is set along with the 0, so an empty text 1 can only come from the module being
        // absent, not from a missing name.
        writeIni(std::string("[Modules]\r\n") + c.key + "=0\r\n" + c.key + "_name=Gone\r\n");
        DriverLibrary& d = load();
        for (const Case& other : cases) {
            const bool absent = other.address == c.address;
            EXPECT_EQ(d.queryModule(other.address, 5.0) == 11.0, !absent) << c.key;
            EXPECT_EQ(d.getDriverText(1, other.address).empty(), absent) << c.key;
        }
        driver_.reset();
    }
}

// Good and bad lines are mixed in one ini, and the expectations show which took effect. Section
// and key names match in any case, and blanks around key and value are dropped, since "
// Meter_Name = Amperometer 3000  " under [modules] gives the plain name.
TEST_F(SimulatorTest, NamesUnknownKeysAndBadValuesOfNivralIni) {
    writeIni(
        "; comment\r\n"
        "[modules]\r\n"
        "  Meter_Name = Amperometer 3000  \r\n"
        "colour=blue\r\n"
        "[nowhere]\r\n"
        "meter=0\r\n"
        "[meter]\r\n"
        "range_ua=-3\r\n"  // bad: keeps 1.5 uA
        "[flow]\r\n"
        "baseline_ua=4,5\r\n"  // bad (comma): keeps 0.02
        "noise_ua=0\r\n"
        "response_v=0.01\r\n");
    DriverLibrary& d = load();
    EXPECT_EQ(d.getDriverText(1, 21.0), "Amperometer 3000");
    EXPECT_EQ(d.queryModule(21, 5.0), 11.0);  // "meter=0" was in an unknown section
    // With response_v=0.01, 5 V lies far up on the plateau, so the reading is the baseline itself:
    // 0.02 uA, or 0.02e-6 A.
    d.setModuleParameter(46, 5.0);
    d.writeModuleValue(27, 5.0);
    EXPECT_NEAR(reading(), 0.02e-6, 1e-12);
    // The default range 1.5 uA limits a huge baseline until parameter 44.
    writeIni("[flow]\nnoise_ua=0\nbaseline_ua=100\nresponse_v=0.01\n");
    // The settings are reloaded into the running driver. The 5 V written above must outlast this,
    // because at 0 V the reading would be 0 and not the limit.
    d.reloadDriverSettings();
    EXPECT_NEAR(reading(), 1.5e-6, 1e-12);
}

TEST_F(SimulatorTest, ReadingSaturatesAtRangeOfParameter44) {
    struct Case {
        double baselineUa, rangeA, expected;
    };
    // Baselines are in uA, ranges and readings in A. The limit works on both signs (-1 uA at
    // 0.2e-6 reads -0.2e-6), leaves 0.1 uA alone, and can be raised above the default: 5 uA at
    // 3e-6 reads 3e-6.
    const Case cases[] = {
        {1.0, 0.2e-6, 0.2e-6}, {-1.0, 0.2e-6, -0.2e-6}, {0.1, 0.2e-6, 0.1e-6}, {5.0, 3e-6, 3e-6}};
    for (const Case& c : cases) {
        writeIni("[flow]\nnoise_ua=0\nresponse_v=0.01\nbaseline_ua=" +
                 std::to_string(c.baselineUa) + "\n");
        DriverLibrary& d = load();
        d.writeModuleValue(27, 5.0);
        d.setModuleParameter(44, c.rangeA);
        EXPECT_NEAR(reading(), c.expected, 1e-12) << c.baselineUa << " " << c.rangeA;
        driver_.reset();
    }
}

TEST_F(SimulatorTest, DacClampsToFullScaleAndIsOffAfterRelease) {
    writeIni("[dac]\nfull_scale_v=2.5\n");
    DriverLibrary& d = load();
    struct Case {
        double fullScale;  // 0 = not set, the full scale of nivral.ini
        double written, expected;
    };
    const Case cases[] = {{0, 1000.0, 2.5},   {0, -3.0, -2.5},      {0, 1.25, 1.25},
                          {5.0, 1000.0, 5.0}, {5.0, -1000.0, -5.0}, {5.0, 4.5, 4.5}};
    for (const Case& c : cases) {
        // Parameter 46 stays set from one case to the next, so the cases with 0 have to come
        // first. After the fourth case the 2.5 V of the ini no longer applies.
        if (c.fullScale > 0) d.setModuleParameter(46, c.fullScale);
        d.writeModuleValue(27, c.written);
        EXPECT_EQ(d.readModuleValue(27), c.expected) << c.fullScale << " " << c.written;
    }
    // The last case left 4.5 V on the DAC. No voltage is written here, so the 2.0 read back comes
    // from the new full scale alone.
    d.setModuleParameter(46, 2.0);  // a lower full scale pulls the held voltage in
    EXPECT_EQ(d.readModuleValue(27), 2.0);
    // Text 2 is set twice, to take the instrument and to release it. The 2.0 V held until then
    // must drop to 0 without a write to the DAC.
    d.setDriverText(2, "Velmor");
    d.setDriverText(2, "");
    EXPECT_EQ(d.readModuleValue(27), 0.0);
}

class PeakTest : public NivralTest {
  protected:
    // (time, reading) every `stepMs` from now for `spanMs`; each conversion
    // takes 1 ms.
    std::vector<std::pair<std::int64_t, double>> trace(std::int64_t spanMs, std::int64_t stepMs) {
        std::vector<std::pair<std::int64_t, double>> out;
        const auto end = clock_.milliseconds() + spanMs;
        while (clock_.milliseconds() < end) {
            const double v = reading();
            // The time is taken after the reading, so it marks the end of the conversion: the
            // first point lies 1 ms after the start.
            out.emplace_back(clock_.milliseconds(), v);
            // The reading has already used 1 ms of the step. With stepMs 5 the clock moves 1 + 4
            // ms, which holds only while the ini sets conversion_ms=1.
            clock_.advance(stepMs - 1);
        }
        return out;
    }
};

TEST_F(PeakTest, PeakAfterInjectionAtConfiguredDelayAndHeight) {
    struct Case {
        double delay, width, tail, height;
        int valve;
    };
    const Case cases[] = {{3.0, 0.3, 1.0, 0.4, 2}, {7.5, 1.0, 3.0, 1.2, 4}};
    for (const Case& c : cases) {
        writeIni(
            "[meter]\nconversion_ms=1\n[flow]\nnoise_ua=0\nbaseline_ua=0.1\nresponse_v=0.01\n"
            "delay_s=" +
            std::to_string(c.delay) + "\nwidth_s=" + std::to_string(c.width) +
            "\ntail_s=" + std::to_string(c.tail) + "\nheight_ua=" + std::to_string(c.height) +
            "\ninjection_valve=" + std::to_string(c.valve) + "\n");
        DriverLibrary& d = load();
        // A range of 10 uA keeps the tops, 0.5 and 1.3 uA with the baseline, clear of saturation.
        d.setModuleParameter(44, 10e-6);
        d.writeModuleValue(27, 5.0);
        // Other valves do not inject.
        d.writeModuleByte(25, static_cast<std::uint8_t>(0x0f & ~(1 << (c.valve - 1))));
        for (const auto& [t, v] : trace(2000, 10)) ASSERT_NEAR(v, 0.1e-6, 1e-12) << t;

        const std::int64_t injected = clock_.milliseconds();
        // Only the bit of the injecting valve is new here, so the delay counts from this write.
        d.writeModuleByte(25, 0x0f);
        // Twelve tail constants after the delay let the peak die away: 3 + 12 * 1 = 15 s in the
        // first case, 7.5 + 12 * 3 = 43.5 s in the second.
        const auto points = trace(std::int64_t(1000 * (c.delay + 12 * c.tail)), 5);
        const auto top = std::max_element(points.begin(), points.end(),
                                          [](auto& a, auto& b) { return a.second < b.second; });
        // The 6 ms allow for the 5 ms between points and the 1 ms of a conversion.
        EXPECT_NEAR(top->first - injected, 1000 * c.delay, 6) << c.delay;
        EXPECT_NEAR(top->second, (0.1 + c.height) * 1e-6, 0.002 * c.height * 1e-6);
        // Nothing before the plug arrives; back at the baseline at the end.
        EXPECT_NEAR(points.front().second, 0.1e-6, 1e-12);
        EXPECT_NEAR(points.back().second, 0.1e-6, 0.01 * c.height * 1e-6);
        driver_.reset();
    }
}

TEST_F(PeakTest, PeakHeightHoldsWithinNoise) {
    writeIni("[meter]\nconversion_ms=1\n[flow]\nnoise_ua=0.02\nresponse_v=0.01\n");
    DriverLibrary& d = load();
    d.writeModuleValue(27, 5.0);
    d.writeModuleByte(25, 0x02);
    // Starting 100 ms early centres the 200 readings of 1 ms on the top, where the curve is
    // flattest.
    clock_.advance(4000 - 100);  // the default delay: top 4 s after injection
    double sum = 0;
    const int n = 200;  // 200 ms about the top
    for (int i = 0; i < n; ++i) sum += reading();
    // The expected mean is the default baseline plus the default height, 0.52 uA. One reading
    // could miss it by more than the tolerance, as the noise setting is twice as large; the mean
    // evens that out.
    EXPECT_NEAR(sum / n, (0.02 + 0.5) * 1e-6, 0.01e-6);
}

TEST_F(PeakTest, SameSeedGivesSameReadings) {
    // Reloads the running driver with the given seed and takes 50 readings. It goes through
    // driver_, so load() must have come first. Calling it twice with "7" shows that a reload
    // restarts the sequence even when the seed has not changed.
    auto readings = [this](const std::string& seed) {
        writeIni("[flow]\nseed=" + seed + "\n");
        driver_->reloadDriverSettings();
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) v.push_back(reading());
        return v;
    };
    writeIni("[flow]\nseed=7\n");
    DriverLibrary& d = load();
    d.writeModuleValue(27, 5.0);
    const auto a = readings("7");
    const auto b = readings("7");
    const auto c = readings("8");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a[0], a[1]);  // it is noise
    // A fresh load with the same seed starts the same sequence.
    driver_.reset();
    writeIni("[flow]\nseed=7\n");
    // The voltage has to be written again for the new driver, since without it the readings would
    // be 0 and not noise about the baseline.
    load().writeModuleValue(27, 5.0);
    std::vector<double> fresh;
    for (int i = 0; i < 50; ++i) fresh.push_back(reading());
    EXPECT_EQ(fresh, a);
}

TEST_F(PeakTest, ResponseRisesWithVoltageToPlateauByFiveVolts) {
    writeIni("[flow]\nnoise_ua=0\nbaseline_ua=1\n");  // the default response
    DriverLibrary& d = load();
    // The full scale must reach 20 V, or at(20.0) would be clamped and measure the same voltage as
    // a lower one.
    d.setModuleParameter(46, 20.0);
    d.setModuleParameter(44, 10e-6);
    auto at = [&](double volts) {
        d.writeModuleValue(27, volts);
        return reading();
    };
    EXPECT_EQ(at(0.0), 0.0);
    EXPECT_EQ(at(-2.0), 0.0);
    const double half = at(0.8), five = at(5.0), twenty = at(20.0);
    // At 0.8 V the response lies between 50 and 70 percent of the plateau, and at 5 V it is within
    // 1 percent of it.
    EXPECT_LT(half, 0.7 * twenty);
    EXPECT_GT(half, 0.5 * twenty);
    EXPECT_GT(five, 0.99 * twenty);
    EXPECT_LT(at(0.2), at(0.4));
}

// The program's default method: period 1 s averaged over 800 ms, valve 2
// open from 5 s to 10 s of every 20 s cycle, "1000 V" clamped to the 5 V
// full scale, current range 1.5 uA, the shipped nivral.ini.
TEST_F(PeakTest, DefaultMethodShowsOneClearPeakPerCycle) {
    std::ifstream shipped(VELMOR_SOURCE_DIR "/nivral/nivral.ini", std::ios::binary);
    writeIni(std::string(std::istreambuf_iterator<char>(shipped), {}));
    clock_.set(0);
    DriverLibrary& d = load();
    d.setModuleParameter(40, 21.0);
    d.setModuleParameter(46, 5.0);
    d.writeModuleValue(27, 1000.0);
    d.setModuleParameter(44, 1.5e-6);
    const std::int64_t start = clock_.milliseconds();
    std::vector<double> points;  // one per second, uA
    for (int tick = 1; tick <= 80; ++tick) {
        // The tick times are absolute, so the time spent averaging does not add up from tick to
        // tick. The averaging must end within the second, or this would set the clock back.
        clock_.set(start + 1000 * tick);
        const int inCycle = tick % 20;
        d.writeModuleByte(25, inCycle >= 5 && inCycle < 10 ? 0x02 : 0x00);
        d.setModuleParameter(44, 1.5e-6);
        const auto loopStart = clock_.milliseconds();
        double sum = 0;
        int n = 0;
        // The clock is a simulated one, so the loop ends only because the calls in it move the
        // time on. At least one reading is taken, which keeps n from being 0 in the division
        // below.
        do {
            d.writeModuleByte(21, 0);
            sum += d.readModuleValue(21);
            ++n;
        } while (clock_.milliseconds() - loopStart <= 800);
        points.push_back(sum / n * 1e6);
    }
    // points[k] is the tick at k + 1 s.
    for (int cycle = 0; cycle < 4; ++cycle) {
        // The valve opens at 5, 25, 45 and 65 s.
        const int inject = 20 * cycle + 5;  // seconds
        auto at = [&](int second) { return points[second - 1]; };
        // In the first cycle this covers seconds 1 to 5, in the second 21 to 25, when the peak
        // before must have died away.
        for (int s = std::max(1, inject - 4); s <= inject; ++s) EXPECT_LT(at(s), 0.05) << s;
        int top = inject;
        for (int s = inject; s <= inject + 12; ++s)
            if (at(s) > at(top)) top = s;
        EXPECT_GT(at(top), 0.3) << cycle;
        EXPECT_LT(at(top), 0.8) << cycle;
        EXPECT_GE(top - inject, 2) << cycle;
        EXPECT_LE(top - inject, 6) << cycle;
        EXPECT_LT(at(inject + 12), 0.08) << cycle;
        // One peak: above the start threshold in one stretch only.
        int starts = 0;
        // A start is a step from below 0.12 uA to 0.12 or more. The bound s < 80 keeps at(s + 1)
        // within the 80 points; in the last cycle s runs from 61 to 79.
        for (int s = inject - 4; s < inject + 15 && s < 80; ++s)
            if (s >= 1 && at(s) < 0.12 && at(s + 1) >= 0.12) ++starts;
        EXPECT_EQ(starts, 1) << cycle;
    }
}

// The sample selector (address 26) is there exactly when nivral.ini has
// [samples]; it moves to whole positions it has and ignores anything else.
TEST_F(SimulatorTest, SampleSelectorIsPresentWithSamplesSection) {
    struct Case {
        const char* what;
        std::string ini;
        double ready;
        double positions;
    };
    const Case cases[] = {
        {"no [samples]", "[flow]\nheight_ua=0.3\n", 0.0, 0.0},
        {"empty [samples]", "[samples]\n", 11.0, 16.0},
        {"positions given", "[Samples]\npositions=4\nposition_1=2\n", 11.0, 4.0},
        {"bad positions keep 16", "[samples]\npositions=2.5\n", 11.0, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(c.ini);
        DriverLibrary& d = load();
        EXPECT_EQ(d.queryModule(26, 5.0), c.ready);
        EXPECT_EQ(d.queryModule(26, 7.0), c.positions);
        EXPECT_EQ(d.getDriverText(1, 26), c.ready ? "Sim sample selector" : "");
        if (c.ready) {
            EXPECT_EQ(d.readModuleValue(26), 1.0);  // where it starts
            d.writeModuleValue(26, 3.0);
            EXPECT_EQ(d.readModuleValue(26), 3.0);
            for (double bad : {0.0, 2.5, c.positions + 1, -1.0}) {
                d.writeModuleValue(26, bad);
                EXPECT_EQ(d.readModuleValue(26), 3.0) << bad;
            }
        }
        driver_.reset();
    }
}

// With a selector an injection's peak is sensitivity x the concentration at
// the position the selector had when the injection valve switched on.
TEST_F(PeakTest, SelectorPositionSetsTheHeightOfEachInjection) {
    writeIni(std::string(kQuietIni) +
             "response_v=0.01\nheight_ua=0.9\nsensitivity_ua=0.2\n"
             "[samples]\npositions=3\nposition_1=1\nposition_2=3.5\n");
    DriverLibrary& d = load();
    d.setModuleParameter(44, 10e-6);
    d.writeModuleValue(27, 5.0);
    auto peakTop = [&](int position, bool moveAfter) {
        d.writeModuleValue(26, position);
        d.writeModuleByte(25, 0x00);
        d.writeModuleByte(25, 0x02);
        // Moving on after the switch changes nothing for this plug.
        if (moveAfter) d.writeModuleValue(26, position == 1 ? 2 : 1);
        double top = 0;
        for (const auto& [t, v] : trace(20000, 10)) top = std::max(top, v);
        return top - 0.1e-6;
    };
    EXPECT_NEAR(peakTop(2, true), 0.2 * 3.5 * 1e-6, 0.002e-6);
    EXPECT_NEAR(peakTop(1, false), 0.2 * 1e-6, 0.002e-6);
    EXPECT_NEAR(peakTop(3, true), 0.0, 1e-9);  // no concentration given: no peak (a tail left)
}

}  // namespace
}  // namespace velmor::test
