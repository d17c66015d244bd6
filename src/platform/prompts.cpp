#include "platform/prompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace velmor {

namespace {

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
    }
    return QMessageBox::Ok;
}

// What closing a box without choosing gives.
int harmlessAnswer(MessageButtons b) {
    switch (b) {
        case MessageButtons::Ok:
            return kAnswerOk;
        case MessageButtons::YesNo:
            return kAnswerNo;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            break;
    }
    return kAnswerCancel;
}

}  // namespace

int QtPrompts::messageBox(const MessageRequest& r) {
    QMessageBox box(qtIcon(r.icon), r.caption, r.text, qtButtons(r.buttons), r.owner);
    // The first button is the default one, as in the program's boxes.
    if (r.buttons == MessageButtons::YesNo || r.buttons == MessageButtons::YesNoCancel)
        box.setDefaultButton(QMessageBox::Yes);
    else
        box.setDefaultButton(QMessageBox::Ok);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return kAnswerOk;
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        case QMessageBox::Cancel:
            return kAnswerCancel;
        default:
            return harmlessAnswer(r.buttons);
    }
}

FileAnswer QtPrompts::runFileDialog(const FileRequest& r, bool save) {
    QFileDialog dlg(r.owner, r.title, r.directory);
    // Qt's own dialog, so the chosen filter and directory are known after Cancel too.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.filters.isEmpty()) {
        dlg.setNameFilters(r.filters);
        int i = std::clamp(r.filterIndex, 1, int(r.filters.size()));
        // Qt shows and reports each filter with its runs of blanks made one
        // ("Measuring data   (*.vlm)" becomes "Measuring data (*.vlm)"), so
        // filters are matched in that form.
        dlg.selectNameFilter(r.filters[i - 1].simplified());
    }
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    FileAnswer a;
    a.accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (a.accepted) a.path = dlg.selectedFiles().first();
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
                                             std::array<QColor, 16>& custom) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, custom[std::size_t(i)]);
    QColorDialog dlg(initial, owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool ok = dlg.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) custom[std::size_t(i)] = QColorDialog::customColor(i);
    if (!ok) return std::nullopt;
    return dlg.selectedColor();
}

std::optional<QFont> QtPrompts::chooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return f;
}

bool QtPrompts::choosePrinter(QWidget* owner, QPrinter& printer) {
    QPrintDialog dlg(&printer, owner);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
    return dlg.exec() == QDialog::Accepted;
}

FileAnswer ScriptedPrompts::accept(const QString& path, int filterIndex) {
    FileAnswer a;
    a.accepted = true;
    a.path = path;
    a.filterIndex = filterIndex;
    const qsizetype slash = path.lastIndexOf(u'/');
    a.directory = slash > 0 ? path.left(slash) : QString();
    return a;
}

FileAnswer ScriptedPrompts::cancel(const QString& directory, int filterIndex) {
    FileAnswer a;
    a.directory = directory;
    a.filterIndex = filterIndex;
    return a;
}

int ScriptedPrompts::messageBox(const MessageRequest& r) {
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
                                                   std::array<QColor, 16>& custom) {
    colorRequests.push_back(initial);
    if (colorAnswers.empty()) {
        ++unanswered;
        return std::nullopt;
    }
    ColorAnswer a = colorAnswers.front();
    colorAnswers.pop_front();
    if (a.customColors) custom = *a.customColors;
    return a.color;
}

std::optional<QFont> ScriptedPrompts::chooseFont(QWidget*, const QFont& initial) {
    fontRequests.push_back(initial);
    if (fontAnswers.empty()) {
        ++unanswered;
        return std::nullopt;
    }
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
    if (a.accepted && !a.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.outputFile);
    }
    if (a.accepted) printer.setPrintRange(a.selection ? QPrinter::Selection : QPrinter::AllPages);
    return a.accepted;
}

}  // namespace velmor
