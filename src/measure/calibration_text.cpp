// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/calibration_text.h"

#include <cerrno>

#include "core/read_file.h"

namespace velmor {

namespace {

// Turns the calibration file into the editor's text and back. Reading takes the raw bytes and
// passes them through calibrationTextFromContent, which cuts and normalises them; saving writes
// its text as given, so a caller with bare LF line ends runs calibrationTextForFile first. Both
// directions build the path here, so they meet the same file.
std::string joinPath(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

}  // namespace

CalibrationText calibrationTextFromContent(std::string_view content) {
    CalibrationText result;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = content.size();
            next = end;
        } else if (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') {
            next = end + 2;
        } else {
            next = end + 1;
        }
        result.text.append(content.substr(pos, std::min(end - pos, kCalibrationLineLength)));
        result.text.append("\r\n");
        pos = next;
        // A size above the limit is the sign that something was cut, so the loop stops only once
        // it is passed; one line adds at most 502 characters, which bounds the text at 2502.
        if (result.text.size() > kCalibrationTextLimit) break;
    }
    if (result.text.size() > kCalibrationTextLimit) {
        std::size_t keep = kCalibrationTextLimit;
        // When CR sits at index 1999 and LF at 2000, the CR goes too and 1999 characters remain.
        // Reading text[keep] is in range because the size exceeds the limit.
        if (result.text[keep - 1] == '\r' && result.text[keep] == '\n') --keep;
        result.text.resize(keep);
        result.truncated = true;
    }
    return result;
}

std::variant<CalibrationText, CalibrationFileMissing, FileError> readCalibrationFile(
    const std::string& directory) {
    const std::string path = joinPath(directory, kCalibrationFileName);
    auto read = readOrdinaryFile(path, kCalibrationReadLimit);
    if (auto* err = std::get_if<FileError>(&read)) {
        if (err->errorNumber == ENOENT) return CalibrationFileMissing{};
        return *err;
    }
    const FileContents& content = std::get<FileContents>(read);
    CalibrationText text = calibrationTextFromContent(content.bytes);
    text.truncated = text.truncated || content.more;
    return text;
}

std::string calibrationTextForFile(std::string_view editorText) {
    std::string out;
    out.reserve(editorText.size() + editorText.size() / 16);
    for (std::size_t i = 0; i < editorText.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while an existing "\r\n" passes through unchanged.
        if (editorText[i] == '\n' && (i == 0 || editorText[i - 1] != '\r')) out.push_back('\r');
        out.push_back(editorText[i]);
    }
    return out;
}

std::optional<FileError> saveCalibrationFile(const std::string& directory, std::string_view text,
                                             Instrument& instrument) {
    if (auto error = saveFileAtomically(joinPath(directory, kCalibrationFileName), text))
        return error;
    instrument.reloadDriverSettings();
    return std::nullopt;
}

}  // namespace velmor
