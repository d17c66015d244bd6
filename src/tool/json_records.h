// SPDX-License-Identifier: GPL-3.0-or-later
// JSON forms of the stored records, shared by the sub-commands (config, dump).
// Texts are converted from Windows-1252 to UTF-8; numbers are written in the
// shortest form that reads back as the same double.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/config_record.h"

namespace velmor::tool {

nlohmann::json methodToJson(const MethodParams& method);
nlohmann::json settingsToJson(const GlobalSettings& settings);
nlohmann::json configToJson(const ConfigRecord& record);

// Reads a named velmor.ini; on failure prints a message naming the file on
// stderr and returns nullopt.
std::optional<ConfigRecord> readConfigRecord(const std::string& path);

}  // namespace velmor::tool
