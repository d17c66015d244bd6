// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration as the program holds it: the image of velmor.ini, the
// working copy of the current method and the working global settings.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/config_record.h"
#include "core/safe_file.h"

namespace velmor {

inline constexpr const char* kConfigFileName = "velmor.ini";

struct Configuration {
    ConfigRecord image = ConfigRecord::defaults();
    MethodParams method = MethodParams::defaults();      // the working MethodParams
    GlobalSettings settings = GlobalSettings::defaults();  // the working GlobalSettings

    // Defaults of a fresh installation: one method "Standard" in every slot.
    static Configuration defaults();

    // Copies the working method into the image slot of the current method.
    void storeCurrentMethod();
};

struct ConfigLoadError {
    std::string path;    // full path of velmor.ini
    std::string reason;  // what went wrong, for a person
    std::string message() const { return path + ": " + reason; }
};

using ConfigLoad = std::variant<Configuration, ConfigLoadError>;

// Reads velmor.ini from `directory`: a missing file gives the defaults (and no
// file is created); a file that cannot be read or is shorter than 16881 bytes
// is an error. Bytes beyond the record are ignored; nothing is validated
// except that HighestSlot and CurrentSlot are clamped (to 9 and to
// HighestSlot) before they index a slot.
ConfigLoad loadConfiguration(const std::string& directory);

// Decodes one record (already read); clamps the slot indexes as above.
Configuration configurationFromRecord(const ConfigRecord& record);

// "Config write": stores the current method and the working settings into
// the image and writes it to `directory`/velmor.ini through the save helper.
// A failure leaves the old file as it was.
std::optional<FileError> writeConfiguration(Configuration& config, const std::string& directory);

}  // namespace velmor
