// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's calibration file nivral.ini as the calibration editor
// holds it: one text of at most 2000 characters, every line cut to 500
// characters and ended by carriage return + line feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/safe_file.h"
#include "measure/instrument.h"

namespace velmor {

inline constexpr const char* kCalibrationFileName = "nivral.ini";
inline constexpr std::size_t kCalibrationLineLength = 500;
inline constexpr std::size_t kCalibrationTextLimit = 2000;
// The editor reads no more of the file than this (a larger file is truncated).
inline constexpr std::size_t kCalibrationReadLimit = 64 * 1024;

struct CalibrationText {
    std::string text;        // single-byte text, lines ended by "\r\n"
    bool truncated = false;  // the file held more than the editor can
};

// The editor's text of a file's content: each line (ended by LF, CR LF or
// CR) keeps at most its first 500 characters and gets CR LF, also the last
// one; the whole is cut to 2000 characters (never between CR and LF).
CalibrationText calibrationTextFromContent(std::string_view content);

// The file is not there: the editor ends without a message.
struct CalibrationFileMissing {};

// Reads at most 64 KB of `directory`/nivral.ini; a file that exists but
// cannot be read, or is not an ordinary file (a device, a FIFO), gives the
// error (with the path) for a message.
std::variant<CalibrationText, CalibrationFileMissing, FileError> readCalibrationFile(
    const std::string& directory);

// An editor's text with bare LF line ends (as a text widget gives it) in the
// file's form: every LF not already after a CR gets one.
std::string calibrationTextForFile(std::string_view editorText);

// "Save and exit": writes `text` unchanged to `directory`/nivral.ini through
// the save helper (an old file stays intact on failure), then makes the
// driver read it again. Nothing is reloaded when the write failed.
std::optional<FileError> saveCalibrationFile(const std::string& directory, std::string_view text,
                                             Instrument& instrument);

}  // namespace velmor
