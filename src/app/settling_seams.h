// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs and message boxes as the commands get them: each runs its own
// event loop, during which sampling ticks go on; when it returns, a tick
// whose reading is still in flight finishes before the command goes on, so
// what the user chose takes effect after that tick, as on one thread.
#pragma once

#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "session/session.h"

namespace velmor {

class SettlingPrompts final : public Prompts {
  public:
    SettlingPrompts(Prompts& inner, Session& session) : inner_(inner), session_(session) {}
    using Prompts::messageBox;
    int messageBox(const MessageRequest& request) override {
        return settled(inner_.messageBox(request));
    }
    FileAnswer openFile(const FileRequest& request) override {
        return settled(inner_.openFile(request));
    }
    FileAnswer saveFile(const FileRequest& request) override {
        return settled(inner_.saveFile(request));
    }
    std::optional<QColor> chooseColor(QWidget* owner, QColor initial,
                                      std::array<QColor, 16>& customColors,
                                      const QString& title = {}) override {
        return settled(inner_.chooseColor(owner, initial, customColors, title));
    }
    std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) override {
        return settled(inner_.chooseFont(owner, initial));
    }
    bool choosePrinter(QWidget* owner, QPrinter& printer) override {
        return settled(inner_.choosePrinter(owner, printer));
    }
    bool printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) override {
        return settled(inner_.printPreview(owner, printer, paint));
    }

  private:
    template <class T>
    T settled(T answer) {
        session_.settle();
        return answer;
    }
    Prompts& inner_;
    Session& session_;
};

class SettlingDialogRunner final : public DialogRunner {
  public:
    SettlingDialogRunner(DialogRunner& inner, Session& session)
        : inner_(inner), session_(session) {}
    int run(TemplateDialog& dialog) override {
        const int result = inner_.run(dialog);
        session_.settle();
        return result;
    }

  private:
    DialogRunner& inner_;
    Session& session_;
};

}  // namespace velmor
