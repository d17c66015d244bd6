// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/configuration.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/read_file.h"

namespace velmor {

// Moves the configuration between its file and memory. Loading checks that the file is there and
// long enough, then decodes the working method and settings from its bytes; writing folds both
// back into the image before saving it. Image and working copies are separate, so a change to one
// does not show in the other until these steps run.
Configuration Configuration::defaults() { return Configuration{}; }

void Configuration::storeCurrentMethod() { image.setMethodSlot(image.currentSlot(), method); }

Configuration configurationFromRecord(const ConfigRecord& record) {
    Configuration c;
    c.image = record;
    // The highest slot is clamped first because the current slot is measured against it: stored
    // values 200 and 12 become 9 and 9, while 3 and 7 become 3 and 3.
    if (c.image.highestSlot() > ConfigRecord::kSlots - 1)
        c.image.setHighestSlot(ConfigRecord::kSlots - 1);
    if (c.image.currentSlot() > c.image.highestSlot())
        c.image.setCurrentSlot(c.image.highestSlot());
    c.method = c.image.methodSlot(c.image.currentSlot());
    c.settings = c.image.settings();
    return c;
}

ConfigLoad loadConfiguration(const std::string& directory) {
    namespace fs = std::filesystem;
    const fs::path path = fs::absolute(fs::path(directory) / kConfigFileName);
    std::error_code ec;
    // Links are not followed here, so a link whose target is gone counts as present and goes on to
    // the read instead of giving the defaults.
    const fs::file_status status = fs::symlink_status(path, ec);
    // Only a file that is not there gives the defaults; a directory that may
    // not be searched (or any other failure to look) is a failure to read.
    if (ec && status.type() != fs::file_type::not_found)
        return ConfigLoadError{path.string(), "cannot look for the file: " + ec.message()};
    if (!fs::exists(status)) return Configuration::defaults();

    auto read = readOrdinaryFile(path.string(), ConfigRecord::kSize);
    if (auto* err = std::get_if<FileError>(&read))
        return ConfigLoadError{path.string(), "cannot read: " + err->reason};
    const std::string& bytes = std::get<FileContents>(read).bytes;
    const auto got = bytes.size();
    // Keeps the memcpy below from reading past the end of a short file.
    if (got < ConfigRecord::kSize) {
        return ConfigLoadError{path.string(), "the file holds " + std::to_string(got) +
                                                  " bytes; a configuration file holds 16881"};
    }
    ConfigRecord record;
    std::memcpy(record.bytes().data(), bytes.data(), ConfigRecord::kSize);
    return configurationFromRecord(record);
}

std::optional<FileError> writeConfiguration(Configuration& config, const std::string& directory) {
    // The image is changed before the save is tried, so it keeps the new values even when the save
    // fails.
    config.storeCurrentMethod();
    config.image.setSettings(config.settings);
    const auto path = (std::filesystem::path(directory) / kConfigFileName).string();
    return saveFileAtomically(path, std::span(config.image.bytes()));
}

}  // namespace velmor
