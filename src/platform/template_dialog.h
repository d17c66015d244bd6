// SPDX-License-Identifier: GPL-3.0-or-later
// TemplateDialog: a modal (or modeless) dialog built from a DialogTemplate.
// Code reaches its controls by id, as the dialogs are written down:
// setItemText(101, ...), itemText(102), checkItem(104), and handles the
// command of every button and click by id; OK is 1, Cancel 2 (also Esc and
// the close box). A dialog unit is 2 pixels in each direction for the
// program's dialog font (the 8 x 16 base units the layouts were made for);
// a template with its own font scales from that font's average character
// width and height instead. The dialog has a backing image of its client
// area (a Canvas on it draws the previews at fixed pixels), shown beneath
// the controls.
//
// Run it through a DialogRunner, never with exec() directly, so tests can
// fill it and press its buttons without a person.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/dialog_template.h"
#include "platform/scaled_image.h"

class QFrame;
class QTimer;

namespace velmor {

// The font of the dialogs' controls: DejaVu Sans small enough that the texts
// of the templates fit their controls.
QFont dialogFont();

// A plain black frame of one pixel that lets the mouse through to what is
// under it (a dialog's black frame, the frames of the main window).
QFrame* makeBlackFrame(QWidget* parent);

class TemplateDialog : public QDialog {
    Q_OBJECT
  public:
    TemplateDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    ~TemplateDialog() override;

    const DialogTemplate& dialogTemplate() const { return tmpl_; }
    const std::string& name() const { return tmpl_.name; }

    // Dialog units to pixels of this dialog.
    int duToPixelsX(int du) const;
    int duToPixelsY(int du) const;

    // Controls by id (nullptr when the template has no such id).
    QWidget* item(int id) const;
    bool hasItem(int id) const { return item(id) != nullptr; }
    void setItemText(int id, const QString& text);
    void setItemText(int id, const char* utf8) { setItemText(id, QString::fromUtf8(utf8)); }
    void setItemText(int id, std::string_view ansi) { setItemText(id, fromAnsi(ansi)); }
    QString itemText(int id) const;
    // The text as stored single-byte text, at most `maxChars` characters
    // (like reading an edit into a buffer of maxChars + 1 bytes).
    std::string itemTextAnsi(int id, std::size_t maxChars = std::string::npos) const;
    // True unless the edit `id` still holds the text its set-up left in it.
    // A shown value may be rounded (a period of 0.055 s shows as "0.06"), so
    // an OK must keep the stored value of every edit the user did not change.
    bool itemEdited(int id) const;
    void checkItem(int id, bool checked = true);
    bool isItemChecked(int id) const;
    // Marks `id` and clears the other radio buttons first..last.
    void checkRadioButton(int first, int last, int id);

    // Handlers. The command handler of an id runs when its button is pressed
    // (or a check box/radio button clicked); without one, 1 ends the dialog
    // with 1 and 2 ends it with 2. The any-command handler runs after it for
    // every command (a dialog that reacts to all of them).
    void setCommandHandler(int id, std::function<void()> handler);
    void setAnyCommandHandler(std::function<void(int id)> handler);
    // The set-up (after the controls exist, before the dialog is shown).
    void setSetupHandler(std::function<void()> handler);
    // Window timers of the dialog, by id.
    void setTimerHandler(std::function<void(int timerId)> handler);
    void setTimer(int timerId, int intervalMs);
    void stopTimer(int timerId);
    bool timerActive(int timerId) const;

    // Sends the command of a control as a click would (the check state of an
    // automatic check box or radio button changes first).
    void clickItem(int id);
    // The command of `id` without a click (what the message routine does).
    void command(int id);
    // Fires a timer now, as if it had elapsed (tests, scripted runs).
    void fireTimer(int timerId);
    // Ends the dialog with `result` (OK 1, Cancel 2, ...).
    void endDialog(int result);
    bool ended() const { return ended_; }
    int resultCode() const { return resultCode_; }

    // Controls whose text does not fit their width in the dialog's font
    // (static texts, buttons, check boxes, radio buttons, group boxes), as
    // "id 'text' needs N px, has M": for tests of the templates.
    std::vector<std::string> textsThatDoNotFit() const;

    // Runs the set-up once (the runner calls it before showing the dialog).
    void runSetup();

    // The client area's backing image; previews draw on it with a Canvas,
    // then flushSurface() shows it. At a device pixel ratio above 1 it has
    // a twin at the screen's resolution, which is what is shown.
    QImage& surface() { return surface_.image(); }
    const QImage* deviceSurface() const { return surface_.deviceImage(); }
    std::unique_ptr<Canvas> canvas();
    void flushSurface();

    void accept() override;
    void reject() override;
    void done(int r) override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    template <class Button>
    void pressOnOutsideToggle(Button* button);

    DialogTemplate tmpl_;
    std::map<int, QWidget*> items_;
    std::map<int, QString> setupTexts_;  // each edit's text after the set-up
    std::map<int, std::function<void()>> handlers_;
    std::function<void(int)> anyHandler_;
    std::function<void()> setupHandler_;
    std::function<void(int)> timerHandler_;
    std::map<int, QTimer*> timers_;
    bool settingMarks_ = false;  // the dialog itself is setting check marks
    bool setupDone_ = false;
    bool ended_ = false;
    int resultCode_ = 0;
    double baseX_ = 8.0, baseY_ = 16.0;
    ScaledImage surface_;
};

// The value of edit `id` of `dialog`: `parsed` when the user changed its text,
// otherwise the `stored` value it was filled from (a text that did not parse
// stays refused either way).
template <class T>
std::optional<T> editedValue(const TemplateDialog& dialog, int id, std::optional<T> parsed,
                             const T& stored) {
    if (parsed && !dialog.itemEdited(id)) return stored;
    return parsed;
}

}  // namespace velmor
