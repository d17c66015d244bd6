// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary directory per test with its own nivral.ini and owner record,
// handed to the driver library through NIVRAL_INI and NIVRAL_OWNER_FILE
// before it is loaded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "measure/clock.h"
#include "measure/driver_library.h"

namespace velmor::test {

inline std::string builtLibrary() { return std::string(VELMOR_BIN_DIR) + "/libnivral.so"; }

// Settings that make readings easy to predict: no noise, a quick meter.
inline constexpr const char* kQuietIni =
    "[meter]\nconversion_ms=1\n[flow]\nnoise_ua=0\nbaseline_ua=0.1\n";

class NivralTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nivral-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setenv("NIVRAL_INI", ini().c_str(), 1);
        setenv("NIVRAL_OWNER_FILE", ownerFile().c_str(), 1);
    }
    void TearDown() override {
        driver_.reset();
        unsetenv("NIVRAL_INI");
        unsetenv("NIVRAL_OWNER_FILE");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string ini() const { return (dir_ / "nivral.ini").string(); }
    std::string ownerFile() const { return (dir_ / "owner").string(); }

    void writeIni(const std::string& text) const {
        std::ofstream(ini(), std::ios::binary | std::ios::trunc) << text;
    }
    void writeOwnerRecord(const std::string& text) const {
        std::ofstream(ownerFile(), std::ios::binary | std::ios::trunc) << text;
    }

    // Loads the built library (after writeIni), on the virtual clock.
    DriverLibrary& load(bool virtualClock = true) {
        driver_ = std::make_unique<DriverLibrary>(builtLibrary());
        EXPECT_TRUE(driver_->isLoaded()) << driver_->errorText();
        if (virtualClock) driver_->setClock(clock_);
        return *driver_;
    }

    // One conversion of the current meter, in amperes.
    double reading() {
        driver_->writeModuleByte(21, 0);
        return driver_->readModuleValue(21);
    }

    std::filesystem::path dir_;
    VirtualClock clock_{1000};
    std::unique_ptr<DriverLibrary> driver_;
};

}  // namespace velmor::test
