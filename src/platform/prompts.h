// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts: the message boxes and the common dialogs (open and save file,
// colour with 16 custom colours, font, print, print preview). QtPrompts shows the real Qt
// dialogs; ScriptedPrompts answers from a script and records every request,
// so a test never waits for a person.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/message_answer.h"

class QWidget;
class QMessageBox;
class QPrintDialog;
class QPrintPreviewDialog;
class QPrinter;

namespace velmor {

// Buttons a message box returns: kAnswerOk ... kAnswerNo (core/message_answer.h).

enum class MessageIcon { None, Information, Exclamation, Stop, Question };
// YesNoDelete: Yes, No and a button "Delete" (the start-up offer of a run
// left behind), answered with kAnswerDelete; Delete comes after No, never
// between Yes and No.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDelete };

// The text of the third button of MessageButtons::YesNoDelete.
inline constexpr const char* kDeleteButtonText = "Delete";

struct MessageRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // No (not Yes) is the default button: a question whose Yes cannot be undone.
    bool noIsDefault = false;
};

struct FileRequest {
    QWidget* owner = nullptr;
    QString title;
    QString directory;      // initial directory; empty = the current one
    QString fileName;       // proposed name (save) or empty
    QStringList filters;    // "Measuring data (*.vlm)", ...
    int filterIndex = 1;    // 1-based, as the dialogs count
    QString defaultSuffix;  // added to a name typed without one ("vlm")
};

// The kernel's pseudo file system that holds `path` ("/proc", "/sys" or
// "/dev"), or empty for any other place. Their entries are no data files, and
// a file dialog listing them can block reading one (/proc/kmsg), so the file
// dialogs never start in one and nothing is saved into one.
QString pseudoFileSystemOf(const QString& path);

// Draws one page on `printer` (a print preview's, or the printer the user
// prints on from the preview).
using PagePainter = std::function<void(QPrinter& printer)>;

struct FileAnswer {
    bool accepted = false;
    QString path;  // full path when accepted
    // Known also after Cancel: the filter last chosen and the directory last shown.
    int filterIndex = 1;
    QString directory;
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    // Returns kAnswerOk, kAnswerCancel, kAnswerYes, kAnswerNo or kAnswerDelete.
    virtual int messageBox(const MessageRequest& request) = 0;
    int messageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                   MessageButtons buttons) {
        return messageBox(MessageRequest{owner, text, caption, icon, buttons});
    }
    virtual FileAnswer openFile(const FileRequest& request) = 0;
    // The save dialog asks before it replaces an existing file.
    virtual FileAnswer saveFile(const FileRequest& request) = 0;
    // Starts with `initial`; reads and updates the 16 custom colours (also
    // when cancelled, as the colour chooser keeps them). Nothing = cancelled.
    // `title` says what the colour is for (empty: the dialog's own caption).
    virtual std::optional<QColor> chooseColor(QWidget* owner, QColor initial,
                                              std::array<QColor, 16>& customColors,
                                              const QString& title = {}) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) = 0;
    // The print dialog on `printer` (page numbers and print-to-file hidden,
    // the selection range offered); false = cancelled.
    virtual bool choosePrinter(QWidget* owner, QPrinter& printer) = 0;
    // The print preview of the page `paint` draws, on `printer`'s settings;
    // true when the user printed from it (the page then went to `printer`,
    // as the preview's own print dialog set it up).
    virtual bool printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) = 0;
};

// What QtPrompts shows, set up but not run (tests look at them shown
// modelessly). A message box: texts, icon, buttons, the first button the
// default, and at least as wide as its caption needs in the title bar.
void setUpMessageBox(QMessageBox& box, const MessageRequest& request);
// The box QtPrompts shows for `request`, set up: placed with its centre on
// the centre of the owner's window when it shows (at its final size).
std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& request);
// The answer of a box set up so, once it has closed with `result`.
int messageBoxAnswer(const QMessageBox& box, int result, MessageButtons buttons);
// The print dialog on `printer`: no print-to-file, no page numbers (the
// printouts are one page), the selection range offered.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter& printer, QWidget* owner);
// The print preview of `paint` on `printer` (the printer must outlive it):
// the page is drawn when the dialog shows or updates.
std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter& printer, PagePainter paint,
                                                      QWidget* owner);

class QtPrompts final : public Prompts {
  public:
    using Prompts::messageBox;
    int messageBox(const MessageRequest& request) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* owner, QColor initial,
                                      std::array<QColor, 16>& customColors,
                                      const QString& title = {}) override;
    std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) override;
    bool choosePrinter(QWidget* owner, QPrinter& printer) override;
    bool printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) override;

  private:
    FileAnswer runFileDialog(const FileRequest& request, bool save);
};

// Answers from queues filled by the test; every request is recorded. A
// request with no answer queued gets the harmless one (OK for a single OK
// button, otherwise Cancel or No; cancelled common dialogs) and is counted in
// `unanswered`, so a test can insist that nothing unexpected was asked.
class ScriptedPrompts final : public Prompts {
  public:
    using Prompts::messageBox;
    struct ColorAnswer {
        std::optional<QColor> color;                         // nothing = cancelled
        std::optional<std::array<QColor, 16>> customColors;  // set = the user changed them
    };
    struct PrintAnswer {
        bool accepted = false;
        QString outputFile;  // a PDF file the printer writes to (empty: leave the printer as is)
        bool selection = false;  // the user chose the print range "Selection"
    };

    std::deque<int> messageAnswers;
    std::deque<FileAnswer> openAnswers;
    std::deque<FileAnswer> saveAnswers;
    std::deque<ColorAnswer> colorAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<PrintAnswer> printAnswers;
    // The preview: accepted = the user printed from it (`selection` unused).
    std::deque<PrintAnswer> previewAnswers;

    std::vector<MessageRequest> messages;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    std::vector<QColor> colorRequests;
    std::vector<QString> colorTitles;  // the caption of each colour request
    std::vector<QFont> fontRequests;
    int printRequests = 0;
    int previewRequests = 0;
    std::vector<int> previewPages;  // the pages each preview showed
    int unanswered = 0;

    // Convenience: queue an accepted file answer for `path`.
    static FileAnswer accept(const QString& path, int filterIndex = 1);
    static FileAnswer cancel(const QString& directory = {}, int filterIndex = 1);

    int messageBox(const MessageRequest& request) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* owner, QColor initial,
                                      std::array<QColor, 16>& customColors,
                                      const QString& title = {}) override;
    std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) override;
    bool choosePrinter(QWidget* owner, QPrinter& printer) override;
    // Makes the preview and lets it draw its pages (counted in previewPages),
    // then, when the answer says the user printed, draws the page on
    // `printer` (into the answer's output file when it names one).
    bool printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) override;
};

}  // namespace velmor
