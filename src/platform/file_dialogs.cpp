// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_dialogs.h"

namespace velmor {

FileAnswer FileDialogs::open(FileRequest request) { return run(request, openFilter_, false); }

FileAnswer FileDialogs::save(FileRequest request) { return run(request, saveFilter_, true); }

FileAnswer FileDialogs::run(FileRequest& request, int& filter, bool save) {
    request.owner = owner_;
    request.filterIndex = filter;
    const FileAnswer answer = save ? prompts_.saveFile(request) : prompts_.openFile(request);
    filter = answer.filterIndex;
    return answer;
}

}  // namespace velmor
