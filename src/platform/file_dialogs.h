// SPDX-License-Identifier: GPL-3.0-or-later
// FileDialogs: the Open and Save-as dialogs of the data files, over the
// main window. Each remembers the filter chosen last (1 at set-up), which
// the next one starts with.
#pragma once

#include "platform/prompts.h"

namespace velmor {

class FileDialogs {
  public:
    FileDialogs(Prompts& prompts, QWidget* owner) : prompts_(prompts), owner_(owner) {}

    // Runs the dialog for `request` with the owner and the remembered
    // filter filled in, and remembers the filter of the answer.
    FileAnswer open(FileRequest request);
    FileAnswer save(FileRequest request);

    int openFilterIndex() const { return openFilter_; }
    int saveFilterIndex() const { return saveFilter_; }
    // Both back to the first filter (the window's set-up).
    void reset() { openFilter_ = saveFilter_ = 1; }

  private:
    FileAnswer run(FileRequest& request, int& filter, bool save);

    Prompts& prompts_;
    QWidget* owner_;
    int openFilter_ = 1;
    int saveFilter_ = 1;
};

}  // namespace velmor
