// SPDX-License-Identifier: GPL-3.0-or-later
// Loading driver libraries: the built simulator through every operation, the
// path rules, and the libraries that cannot be used.
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "nivral_fixture.h"

namespace velmor::test {
namespace {

using DriverLibraryTest = NivralTest;

// Loads driver libraries by path and checks what DriverLibrary makes of them: the simulator's
// operations, the choice of path, libraries that cannot be used and one without a clock. Simulator
// tests write nivral.ini before load(), and a later change counts only after
// reloadDriverSettings(). Operations go by module address; writing a byte to 21 starts a
// conversion and the next read of 21 fetches its result. An unusable library still accepts calls
// and gives neutral answers.
TEST_F(DriverLibraryTest, BuiltLibraryAnswersAllEightOperations) {
    writeIni("[meter]\r\nconversion_ms=0\r\n[flow]\r\nnoise_ua=0\r\nbaseline_ua=0.1\r\n");
    DriverLibrary& d = load(/*virtualClock=*/false);  // the real clock, nothing to wait for
    EXPECT_EQ(d.errorText(), "");
    EXPECT_EQ(d.driverName(), "NIVRAL simulator");
    EXPECT_EQ(d.interfaceVersion(), 1);
    EXPECT_TRUE(d.supportsClock());

    // QueryModule
    for (int address : {21, 24, 25, 27}) EXPECT_EQ(d.queryModule(address, 5.0), 11.0) << address;
    // 11.0 is the answer of a module that is ready; an address without a module or a second
    // argument of 4.0 must not give it.
    EXPECT_NE(d.queryModule(22, 5.0), 11.0);
    EXPECT_NE(d.queryModule(21, 4.0), 11.0);

    // GetDriverText: module names and the (empty) owner
    EXPECT_EQ(d.getDriverText(1, 21.0), "Sim current meter");
    EXPECT_EQ(d.getDriverText(1, 25.0), "Sim valve controller");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");

    // SetDriverText claims
    EXPECT_EQ(d.setDriverText(2, "Velmor"), "Velmor");
    EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");

    // SetModuleParameter + WriteModuleValue: the DAC clamps to parameter 46
    d.setModuleParameter(40, 21.0);
    // The limit has to be set before the write: 1000 is then held to 5.
    d.setModuleParameter(46, 5.0);
    d.setModuleParameter(44, 1.5e-6);
    d.writeModuleValue(27, 1000.0);
    EXPECT_EQ(d.readModuleValue(27), 5.0);

    // WriteModuleByte: valves, and a conversion read by ReadModuleValue
    d.writeModuleByte(25, 0x05);
    EXPECT_EQ(d.readModuleValue(25), 5.0);
    d.writeModuleByte(21, 0);
    // The baseline of 0.1 uA is 1e-7 A, and with the noise at 0 a tolerance of 1 nA is enough.
    EXPECT_NEAR(d.readModuleValue(21), 0.1e-6, 1e-9);

    // Releasing frees the instrument and switches the voltage off
    EXPECT_EQ(d.setDriverText(2, ""), "");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");
    EXPECT_EQ(d.readModuleValue(27), 0.0);

    // ReloadDriverSettings reads the changed nivral.ini
    writeIni("[modules]\nmeter=0\n");
    d.reloadDriverSettings();
    EXPECT_NE(d.queryModule(21, 5.0), 11.0);
    // The new file names only the meter, so the other modules keep their default of being present.
    EXPECT_EQ(d.queryModule(24, 5.0), 11.0);
}

TEST_F(DriverLibraryTest, PathComesFromOptionThenEnvironmentThenProgramDirectory) {
    // Cleared first, so that the environment the tests are started from cannot decide the result.
    unsetenv("VELMOR_DRIVER");
    EXPECT_EQ(DriverLibrary::programDirectory(), VELMOR_BIN_DIR);
    EXPECT_EQ(DriverLibrary::defaultPath(), builtLibrary());
    EXPECT_EQ(DriverLibrary::resolvePath(), builtLibrary());
    // An empty option counts as none given, as does an empty variable further down.
    EXPECT_EQ(DriverLibrary::resolvePath(std::string()), builtLibrary());

    // Neither path has to exist, since the test only compares the strings.
    setenv("VELMOR_DRIVER", "/opt/vendor/libreal.so", 1);
    EXPECT_EQ(DriverLibrary::resolvePath(), "/opt/vendor/libreal.so");
    EXPECT_EQ(DriverLibrary::resolvePath(std::string("/x/liboption.so")), "/x/liboption.so");
    setenv("VELMOR_DRIVER", "", 1);
    EXPECT_EQ(DriverLibrary::resolvePath(), builtLibrary());
    unsetenv("VELMOR_DRIVER");
}

TEST(DriverOptionTest, FindsDriverOptionInArguments) {
    struct Case {
        std::vector<const char*> args;
        std::optional<std::string> expected;
    };
    // Both spellings are accepted and the last one wins: a.so followed by b.so gives b.so.
    // "--drivers=" must not match merely because it begins like the option.
    const Case cases[] = {
        {{"velmor"}, std::nullopt},
        {{"velmor", "--driver", "/x/liba.so"}, "/x/liba.so"},
        {{"velmor", "--driver=/x/libb.so", "file.vlm"}, "/x/libb.so"},
        {{"velmor", "--driver=/x/a.so", "--driver", "/x/b.so"}, "/x/b.so"},
        {{"velmor", "--driver"}, std::nullopt},  // no path follows
        {{"velmor", "--drivers=/x/a.so"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriverLibrary::driverOption(int(c.args.size()), c.args.data()), c.expected)
            << c.args.size();
}

struct BadLibrary {
    const char* name;
    std::string path;
    std::string expectedText;  // the part of the message naming the fault
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadLibrary; without it a failure would print the raw bytes of the struct.
void PrintTo(const BadLibrary& bad, std::ostream* os) { *os << bad.name; }

class UnusableLibraryTest : public NivralTest, public ::testing::WithParamInterface<BadLibrary> {};

TEST_P(UnusableLibraryTest, ExplainsAndReportsEveryModuleNotReady) {
    const BadLibrary& bad = GetParam();
    // Built directly, because the fixture's load() expects its library to load.
    DriverLibrary d(bad.path);
    d.setClock(clock_);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_NE(d.errorText().find(bad.path), std::string::npos) << d.errorText();
    EXPECT_NE(d.errorText().find(bad.expectedText), std::string::npos) << d.errorText();
    EXPECT_NE(d.errorText().find("not ready"), std::string::npos) << d.errorText();

    for (int address : {21, 24, 25, 27}) EXPECT_NE(d.queryModule(address, 5.0), 11.0);
    EXPECT_EQ(d.getDriverText(1, 21.0), "");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");
    // These three return nothing, so here the check is just that they can be called without a
    // library; the claim after them gets no owner.
    d.setModuleParameter(46, 5.0);
    d.writeModuleValue(27, 1.0);
    d.reloadDriverSettings();
    EXPECT_EQ(d.setDriverText(2, "Velmor"), "");
    // A reading loop over the virtual clock still ends.
    const auto before = clock_.milliseconds();
    d.writeModuleByte(21, 0);
    EXPECT_EQ(d.readModuleValue(21), 0.0);
    // At least 1 ms has passed, so code that reads until a virtual time is reached comes to an
    // end.
    EXPECT_GE(clock_.milliseconds() - before, 1);
}

// The cases fail at successive stages: no file, a file that is no library, a library lacking a
// symbol, and a complete one of another version. The names become part of the test names, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Libraries, UnusableLibraryTest,
    ::testing::Values(
        BadLibrary{"absent", "/nonexistent/dir/libnivral.so", "could not be loaded"},
        BadLibrary{"not_a_library", VELMOR_SOURCE_DIR "/nivral/nivral.ini", "could not be loaded"},
        BadLibrary{"missing_symbol", NIVRAL_STUB_MISSING, "lacks the symbol ReadModuleValue"},
        BadLibrary{"other_version", NIVRAL_STUB_VERSION, "interface version 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverLibraryTest, LibraryWithoutClockStillMovesVirtualClockPerConversion) {
    DriverLibrary d(NIVRAL_STUB_NOCLOCK);
    ASSERT_TRUE(d.isLoaded()) << d.errorText();
    EXPECT_EQ(d.driverName(), "Stub driver");
    EXPECT_FALSE(d.supportsClock());
    EXPECT_EQ(d.queryModule(21, 5.0), 11.0);
    d.setClock(clock_);
    const auto before = clock_.milliseconds();
    d.writeModuleByte(21, 0);
    // The write alone moves the clock, by 1 ms, before any value is read.
    EXPECT_EQ(clock_.milliseconds() - before, 1);
    d.writeModuleByte(25, 1);  // only conversions move the clock
    EXPECT_EQ(clock_.milliseconds() - before, 1);
}

TEST_F(DriverLibraryTest, ConversionAdvancesVirtualClockByConversionTimeAtLeastOneMs) {
    struct Case {
        const char* conversion;
        std::int64_t advance;
    };
    // The advance is in whole milliseconds and at least 1: 2.6 gives 3, while 0 and 0.2 both give
    // 1.
    for (const Case& c : {Case{"7", 7}, Case{"0", 1}, Case{"0.2", 1}, Case{"2.6", 3}}) {
        writeIni(std::string("[meter]\nconversion_ms=") + c.conversion + "\n");
        DriverLibrary& d = load();
        const auto before = clock_.milliseconds();
        d.writeModuleByte(21, 0);
        d.readModuleValue(21);
        EXPECT_EQ(clock_.milliseconds() - before, c.advance) << c.conversion;
        // A meter missing from nivral.ini still lets the loop end.
        writeIni("[modules]\nmeter=0\n");
        d.reloadDriverSettings();
        d.writeModuleByte(21, 0);
        // Without a meter the conversion costs the minimum of 1 ms, so the case of 2.6 stands at 3
        // + 1 = 4.
        EXPECT_EQ(clock_.milliseconds() - before, c.advance + 1) << c.conversion;
        // load() builds the new DriverLibrary before it lets go of the old one; the reset keeps
        // two from being open at once.
        driver_.reset();
    }
}

}  // namespace
}  // namespace velmor::test
