// SPDX-License-Identifier: GPL-3.0-or-later
// DialogRunner: runs a program dialog modally and gives its result (OK 1,
// Cancel 2, ...). QtDialogRunner uses QDialog::exec(); ScriptedDialogRunner
// runs the dialog's set-up and hands it to the next callback of its script,
// which fills controls by id and presses a button, so tests need no person.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace velmor {

class TemplateDialog;

class DialogRunner {
  public:
    virtual ~DialogRunner() = default;
    virtual int run(TemplateDialog& dialog) = 0;
};

class QtDialogRunner final : public DialogRunner {
  public:
    int run(TemplateDialog& dialog) override;
};

class ScriptedDialogRunner final : public DialogRunner {
  public:
    using Step = std::function<void(TemplateDialog&)>;

    // One step per dialog run, in order. A step that leaves the dialog open
    // (no button pressed, or OK refused) ends it with Cancel afterwards.
    std::deque<Step> script;
    std::vector<std::string> ran;  // template names of the dialogs run
    int unanswered = 0;            // runs with no step left (cancelled)

    void then(Step step) { script.push_back(std::move(step)); }
    // A step that presses one button.
    static Step press(int id);

    int run(TemplateDialog& dialog) override;
};

}  // namespace velmor
