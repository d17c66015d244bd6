// SPDX-License-Identifier: GPL-3.0-or-later
// The netCDF library loaded on first use: this program does not link it,
// yet writes and reads ANDI files; a library that cannot be loaded, or
// lacks a function, is the ANDI coders' reason, and only a file or run
// that needs the library asks for it.
#include "files/netcdf_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "files/andi_file.h"

namespace velmor {
namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

PointCollection threeSamples() {
    PointCollection points;
    points.append({0.0, 1.25e-7});
    points.append({0.5, -3e-9});
    points.append({1.0, 2e-7});
    return points;
}

TEST(NetcdfLibrary, TheBuiltLibraryLoadsOnceForEveryThread) {
    std::vector<const NetcdfLoad*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = &netcdfLibrary(); });
    for (auto& t : threads) t.join();
    for (const NetcdfLoad* s : seen) EXPECT_EQ(s, seen[0]);
    ASSERT_TRUE(std::holds_alternative<NetcdfLibrary>(*seen[0])) << std::get<std::string>(*seen[0]);
    EXPECT_EQ(std::string(std::get<NetcdfLibrary>(*seen[0]).inq_libvers()).substr(0, 1), "4");
    EXPECT_TRUE(startsWith(netcdfSoname(), "libnetcdf.so")) << netcdfSoname();
}

// Written and read back without the program linking the library.
TEST(NetcdfLibrary, AndiFilesAreWrittenAndReadThroughIt) {
    const PointCollection points = threeSamples();
    const MethodParams params = MethodParams::defaults();
    auto encoded = encodeAndiFile(AndiExport{points, params, {}, "", ""});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(encoded))
        << std::get<std::string>(encoded);
    const auto& bytes = std::get<std::vector<std::uint8_t>>(encoded);
    const std::string file(bytes.begin(), bytes.end());
    auto decoded = decodeAndiFile(file, params);
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(decoded)) << std::get<std::string>(decoded);
    const PointCollection& back = std::get<ImportedRun>(decoded).points;
    ASSERT_EQ(back.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(back[k].time, points[k].time) << k;
        EXPECT_FLOAT_EQ(float(back[k].current), float(points[k].current)) << k;
    }
}

int asked = 0;
const NetcdfLoad& absentLibrary() {
    ++asked;
    static const NetcdfLoad load = loadNetcdfLibrary("libvelmor-absent-netcdf.so.0");
    return load;
}
// A library that loads but is not netCDF: the first function is missing.
const NetcdfLoad& notNetcdf() {
    ++asked;
    static const NetcdfLoad load = loadNetcdfLibrary("libz.so.1");
    return load;
}

TEST(NetcdfLibrary, ALibraryThatCannotBeUsedIsTheCodersReason) {
    const PointCollection points = threeSamples();
    const MethodParams params = MethodParams::defaults();
    const AndiExport run{points, params, {}, "", ""};
    auto good = encodeAndiFile(run);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(good));
    const auto& goodBytes = std::get<std::vector<std::uint8_t>>(good);
    const std::string file(goodBytes.begin(), goodBytes.end());

    struct Case {
        const char* name;
        NetcdfLoader loader;
        const char* reason;  // after "ANDI files need the netCDF library (<soname>): "
        const char* soname;
    } cases[] = {
        {"absent", absentLibrary,
         "libvelmor-absent-netcdf.so.0: cannot open shared object file: No such file or "
         "directory",
         "libvelmor-absent-netcdf.so.0"},
        {"not netCDF", notNetcdf, "undefined symbol: nc_inq_libvers", "libz.so.1"},
    };
    for (const Case& c : cases) {
        const std::string prefix =
            std::string("ANDI files need the netCDF library (") + c.soname + "): ";
        auto written = encodeAndiFile(run, c.loader);
        ASSERT_TRUE(std::holds_alternative<std::string>(written)) << c.name;
        const std::string why = std::get<std::string>(written);
        EXPECT_TRUE(startsWith(why, prefix)) << c.name << ": " << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;

        auto read = decodeAndiFile(file, params, {}, c.loader);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_EQ(std::get<std::string>(read), why) << c.name;
    }

    // What is refused before the library is needed does not ask for it.
    asked = 0;
    const PointCollection none;
    auto empty = encodeAndiFile(AndiExport{none, params, {}, "", ""}, absentLibrary);
    EXPECT_NE(std::get<std::string>(empty).find("no samples"), std::string::npos);
    for (const std::string& bytes : {std::string("0 1e-9\n"), file.substr(0, 12)}) {
        auto refused = decodeAndiFile(bytes, params, {}, absentLibrary);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        EXPECT_FALSE(startsWith(std::get<std::string>(refused), "ANDI files need"))
            << std::get<std::string>(refused);
    }
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace velmor
