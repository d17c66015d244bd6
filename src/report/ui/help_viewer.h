// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: a window beside the program that shows one help file,
// opened at its index. "VELMOR.HLP" is the program's help, "DUNRIK.HLP" the
// help of the peak analysis (opened from the report dialog). The pages are
// built into the program; a help file it does not know is reported in the
// viewer itself, as a help viewer does.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QTextBrowser;

namespace velmor {

inline constexpr const char* kProgramHelpFile = "VELMOR.HLP";
inline constexpr const char* kAnalysisHelpFile = "DUNRIK.HLP";

// The index page of a help file (empty for a file the program has no pages for).
QUrl helpIndexUrl(const QString& helpFile);

class HelpViewer : public QWidget {
    Q_OBJECT
  public:
    HelpViewer(const QString& helpFile, QWidget* owner);
    const QString& helpFile() const { return helpFile_; }
    QTextBrowser& browser() { return *browser_; }
    // Back to the index page (or the missing-file note).
    void showIndex();

  protected:
    // Esc closes the viewer, as it closes every other window of the program.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString helpFile_;
    QTextBrowser* browser_ = nullptr;
};

// Opens the help file at its index in a viewer owned by `owner` (the viewer
// closes with its owner); a viewer of that file already open for the same
// owner is brought to the front at the index.
HelpViewer* openHelpIndex(QWidget* owner, const QString& helpFile);

}  // namespace velmor
