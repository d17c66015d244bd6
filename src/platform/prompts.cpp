// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/prompts.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "core/pseudo_file_system.h"

namespace velmor {

namespace {

// Turns the program's requests for dialogs into answers it can act on. Each QtPrompts call sets up
// a dialog from its request, runs it modally and translates Qt's result; set-up and translation
// are separate functions, so they also serve a box that was shown without exec(). ScriptedPrompts
// records a request first and then takes the front entry of the matching queue, so answers must be
// queued in the order the questions will come. With an empty queue it counts the request and gives
// a refusal. The two share harmlessAnswer() and makePrintPreview(), so a box closed without a
// choice and a preview behave alike in both.
QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons b) {
    switch (b) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::YesNoDelete:
            return QMessageBox::Yes | QMessageBox::No;  // and "Delete", added
    }
    // Each case returns, so only a value outside the enumeration gets here; the box still has a
    // button to close it with.
    return QMessageBox::Ok;
}

// What closing a box without choosing gives.
int harmlessAnswer(MessageButtons b) {
    // A box that has a Cancel button gives Cancel, and a yes/no box without one gives No.
    // YesNoDelete therefore never falls back to deleting.
    switch (b) {
        case MessageButtons::Ok:
            return kAnswerOk;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDelete:
            return kAnswerNo;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            break;
    }
    return kAnswerCancel;
}

// A message box that is centred on its owner's window once it has its final
// size (QMessageBox sizes itself as it shows, after QDialog has placed it).
class PlacedMessageBox final : public QMessageBox {
  public:
    explicit PlacedMessageBox(QWidget* owner) : QMessageBox(owner), owner_(owner) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!owner_) return;
        const QWidget* window = owner_->window();
        const QRect frame = window->frameGeometry();
        // Before it is mapped the box's frame is not known: the owner's.
        const QSize margins = frame.size() - window->size();
        const QSize outer = size() + margins;
        move(frame.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }

  private:
    QWidget* owner_;
};

}  // namespace

QString pseudoFileSystemOf(const QString& path) {
    return QString::fromStdString(pseudoFileSystemOf(QFile::encodeName(path).toStdString()));
}

void setUpMessageBox(QMessageBox& box, const MessageRequest& r) {
    box.setIcon(qtIcon(r.icon));
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    box.setStandardButtons(qtButtons(r.buttons));
    if (r.buttons == MessageButtons::YesNoDelete) {
        // An action button: every platform's button order puts it beside
        // the pair, never between Yes and No (a destructive button goes
        // between them in some).
        box.addButton(QString::fromLatin1(kDeleteButtonText), QMessageBox::ActionRole);
        // Closing the box keeps what it asked about.
        box.setEscapeButton(QMessageBox::No);
    }
    // The first button is the default one, as in the program's boxes.
    if (r.noIsDefault)
        box.setDefaultButton(QMessageBox::No);
    else if (r.buttons == MessageButtons::YesNo || r.buttons == MessageButtons::YesNoCancel ||
             r.buttons == MessageButtons::YesNoDelete)
        box.setDefaultButton(QMessageBox::Yes);
    else
        box.setDefaultButton(QMessageBox::Ok);
    // The box sizes itself to its text alone, and a window manager cuts a
    // caption that is wider ("Measur...period"). A spacer across the box's
    // grid holds it open for the caption in a bold title font, with room for
    // the title bar's icon and buttons.
    constexpr int kTitleBarRoom = 128;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int need = QFontMetrics(titleFont).horizontalAdvance(r.caption) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(std::max(0, need - m.left() - m.right()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

int messageBoxAnswer(const QMessageBox& box, int result, MessageButtons buttons) {
    if (buttons == MessageButtons::YesNoDelete && box.clickedButton() &&
        box.buttonRole(box.clickedButton()) == QMessageBox::ActionRole)
        return kAnswerDelete;
    switch (result) {
        case QMessageBox::Ok:
            return kAnswerOk;
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        case QMessageBox::Cancel:
            return kAnswerCancel;
        default:
            return harmlessAnswer(buttons);
    }
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& r) {
    auto box = std::make_unique<PlacedMessageBox>(r.owner);
    setUpMessageBox(*box, r);
    return box;
}

int QtPrompts::messageBox(const MessageRequest& r) {
    const auto box = makeMessageBox(r);
    const int result = box->exec();
    return messageBoxAnswer(*box, result, r.buttons);
}

// Runs both the open and the save dialog. After Cancel the path stays empty, but the filter and
// directory are still filled in.
FileAnswer QtPrompts::runFileDialog(const FileRequest& r, bool save) {
    // Always an explicit start, never the directory Qt remembers from the
    // last dialog of any program, and never a pseudo file system.
    QString start = r.directory;
    if (start.isEmpty() || !pseudoFileSystemOf(start).isEmpty()) start = QDir::currentPath();
    QFileDialog dlg(r.owner, r.title, start);
    dlg.setDirectory(start);
    // Qt's own dialog, so the chosen filter and directory are known after Cancel too.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Save mode accepts a name that does not exist yet, and Qt asks before replacing a file
    // because that confirmation is left on. Open mode takes one existing file.
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.filters.isEmpty()) {
        dlg.setNameFilters(r.filters);
        // The index counts from 1, so with three filters 0 becomes 1 and 7 becomes 3. The list
        // must not be empty here: std::clamp needs an upper bound no lower than the lower one.
        int i = std::clamp(r.filterIndex, 1, int(r.filters.size()));
        // Qt shows and reports each filter with its runs of blanks made one
        // ("Measuring data   (*.vlm)" becomes "Measuring data (*.vlm)"), so
        // filters are matched in that form.
        dlg.selectNameFilter(r.filters[i - 1].simplified());
    }
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    FileAnswer a;
    // The list is tested as well as the result, since first() must not be called on an empty list.
    a.accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (a.accepted) a.path = dlg.selectedFiles().first();
    // Finds the chosen filter's place in the request; the first match wins. With the second of
    // three filters chosen, idx is 1 and the answer 2. Without a match, or without filters, the
    // requested index is handed back.
    int idx = -1;
    for (int k = 0; k < int(r.filters.size()) && idx < 0; ++k)
        if (r.filters[k].simplified() == dlg.selectedNameFilter().simplified()) idx = k;
    a.filterIndex = idx >= 0 ? idx + 1 : r.filterIndex;
    a.directory = dlg.directory().absolutePath();
    return a;
}

FileAnswer QtPrompts::openFile(const FileRequest& r) { return runFileDialog(r, false); }
FileAnswer QtPrompts::saveFile(const FileRequest& r) { return runFileDialog(r, true); }

std::optional<QColor> QtPrompts::chooseColor(QWidget* owner, QColor initial,
                                             std::array<QColor, 16>& custom, const QString& title) {
    // Qt keeps the custom colours in one table for the whole application, so the caller's colours
    // are loaded before the dialog is built.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, custom[std::size_t(i)]);
    QColorDialog dlg(initial, owner);
    if (!title.isEmpty()) dlg.setWindowTitle(title);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Copied back before the test for Cancel, so that custom colours changed in a cancelled dialog
    // are kept too.
    for (int i = 0; i < 16; ++i) custom[std::size_t(i)] = QColorDialog::customColor(i);
    if (!ok) return std::nullopt;
    return dlg.selectedColor();
}

// On Cancel getFont() returns the initial font, so only the flag tells a refusal from choosing the
// same font again.
std::optional<QFont> QtPrompts::chooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return f;
}

namespace {

// Qt's print dialog turns its page-range controls back on each time it is
// shown when the print system could pick pages itself, whatever its options
// say; they are turned off again once it is up.
class OnePagePrintDialog final : public QPrintDialog {
  public:
    using QPrintDialog::QPrintDialog;
    // The base class goes first, because showing is what turns the controls on again. Hiding needs
    // nothing more.
    void setVisible(bool visible) override {
        QPrintDialog::setVisible(visible);
        if (!visible) return;
        // These are object names inside Qt's own dialog; a name that is not found is passed over.
        for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"})
            if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(false);
    }
};

}  // namespace

// The dialog works on the caller's printer, not on a copy, so the printer must outlive it.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter& printer, QWidget* owner) {
    auto dlg = std::make_unique<OnePagePrintDialog>(&printer, owner);
    dlg->setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg->setOption(QAbstractPrintDialog::PrintSelection, true);
    return dlg;
}

bool QtPrompts::choosePrinter(QWidget* owner, QPrinter& printer) {
    // The temporary owner keeps the dialog alive until exec() has returned and the result is
    // compared.
    return makePrintDialog(printer, owner)->exec() == QDialog::Accepted;
}

std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter& printer, PagePainter paint,
                                                      QWidget* owner) {
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, owner);
    dialog->setWindowTitle(QStringLiteral("Print preview"));
    // The connection holds its own copy of the painter for as long as the dialog lives. Qt asks
    // for the page again whenever the preview is renewed, so the painter must be able to run
    // repeatedly.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [paint = std::move(paint)](QPrinter* p) { paint(*p); });
    return dialog;
}

bool QtPrompts::printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) {
    return makePrintPreview(printer, paint, owner)->exec() == QDialog::Accepted;
}

FileAnswer ScriptedPrompts::accept(const QString& path, int filterIndex) {
    FileAnswer a;
    a.accepted = true;
    a.path = path;
    a.filterIndex = filterIndex;
    // "/tmp/a.vlm" has its last slash at 4, which gives "/tmp". Without a slash the index is -1
    // and the directory stays empty.
    const qsizetype slash = path.lastIndexOf(u'/');
    a.directory = slash > 0 ? path.left(slash) : QString();
    return a;
}

// The defaults of FileAnswer already mean a refusal with no path; only what a real dialog still
// reports after Cancel is filled in.
FileAnswer ScriptedPrompts::cancel(const QString& directory, int filterIndex) {
    FileAnswer a;
    a.directory = directory;
    a.filterIndex = filterIndex;
    return a;
}

int ScriptedPrompts::messageBox(const MessageRequest& r) {
    // Recorded before the queue is looked at, so unanswered requests are listed too. The copy
    // holds the bare owner pointer and does not keep that widget alive.
    messages.push_back(r);
    if (messageAnswers.empty()) {
        ++unanswered;
        return harmlessAnswer(r.buttons);
    }
    int a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
}

FileAnswer ScriptedPrompts::openFile(const FileRequest& r) {
    openRequests.push_back(r);
    if (openAnswers.empty()) {
        ++unanswered;
        // Hands back the request's own directory and filter, as if the user had changed nothing.
        return cancel(r.directory, r.filterIndex);
    }
    FileAnswer a = openAnswers.front();
    openAnswers.pop_front();
    return a;
}

FileAnswer ScriptedPrompts::saveFile(const FileRequest& r) {
    saveRequests.push_back(r);
    if (saveAnswers.empty()) {
        ++unanswered;
        return cancel(r.directory, r.filterIndex);
    }
    FileAnswer a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
}

std::optional<QColor> ScriptedPrompts::chooseColor(QWidget*, QColor initial,
                                                   std::array<QColor, 16>& custom,
                                                   const QString& title) {
    // Both lists grow by one with each request, so equal positions belong together.
    colorRequests.push_back(initial);
    colorTitles.push_back(title);
    if (colorAnswers.empty()) {
        ++unanswered;
        return std::nullopt;
    }
    ColorAnswer a = colorAnswers.front();
    colorAnswers.pop_front();
    // Applied whether or not a colour was chosen, so a script can also play a user who edits the
    // custom colours and then cancels.
    if (a.customColors) custom = *a.customColors;
    return a.color;
}

std::optional<QFont> ScriptedPrompts::chooseFont(QWidget*, const QFont& initial) {
    fontRequests.push_back(initial);
    if (fontAnswers.empty()) {
        ++unanswered;
        return std::nullopt;
    }
    // A queued empty value is a deliberate Cancel and is not counted as unanswered, unlike an
    // empty queue.
    auto a = fontAnswers.front();
    fontAnswers.pop_front();
    return a;
}

bool ScriptedPrompts::choosePrinter(QWidget*, QPrinter& printer) {
    ++printRequests;
    if (printAnswers.empty()) {
        ++unanswered;
        return false;
    }
    PrintAnswer a = printAnswers.front();
    printAnswers.pop_front();
    // The format is set explicitly, so the output goes to a PDF file whatever ending its name has.
    // A cancelled answer leaves the printer untouched.
    if (a.accepted && !a.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.outputFile);
    }
    // Set for either choice, so a range left from an earlier print does not carry over.
    if (a.accepted) printer.setPrintRange(a.selection ? QPrinter::Selection : QPrinter::AllPages);
    return a.accepted;
}

bool ScriptedPrompts::printPreview(QWidget* owner, QPrinter& printer, const PagePainter& paint) {
    ++previewRequests;
    {
        // The dialog lives only in this block: it uses the same printer, so it is gone before the
        // output is redirected and the page drawn below.
        const auto dialog = makePrintPreview(printer, paint, owner);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        // Draws the pages at once without showing the dialog, which gives a page count to read.
        // The painter therefore runs even when the scripted answer is Cancel.
        if (preview) preview->updatePreview();
        // Adds an entry even when no preview widget was found, so the list keeps step with
        // previewRequests.
        previewPages.push_back(preview ? preview->pageCount() : 0);
    }
    if (previewAnswers.empty()) {
        ++unanswered;
        return false;
    }
    const PrintAnswer a = previewAnswers.front();
    previewAnswers.pop_front();
    if (!a.accepted) return false;
    if (!a.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.outputFile);
    }
    // A second drawing, this time on the printer itself; the one above went only to the preview.
    paint(printer);
    return true;
}

}  // namespace velmor
