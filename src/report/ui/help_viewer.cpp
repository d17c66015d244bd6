// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ui/help_viewer.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help pages are a resource of the static ui library: it must be
// registered by name before the first page is read.
static void registerHelpPages() {
    // The local static runs the lambda on the first call only, so later viewers skip the
    // registration. Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function
    // stands outside velmor.
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace velmor {

QUrl helpIndexUrl(const QString& helpFile) {
    // Case and surrounding blanks do not matter: " velmor.hlp " finds the same page as
    // "VELMOR.HLP".
    const QString name = helpFile.trimmed().toUpper();
    if (name == QLatin1String(kProgramHelpFile))
        return QUrl(QStringLiteral("qrc:/help/velmor_index.html"));
    if (name == QLatin1String(kAnalysisHelpFile))
        return QUrl(QStringLiteral("qrc:/help/dunrik_index.html"));
    return {};
}

HelpViewer::HelpViewer(const QString& helpFile, QWidget* owner)
    : QWidget(owner, Qt::Window), helpFile_(helpFile) {
    registerHelpPages();
    // Closing deletes the viewer, so a pointer kept from openHelpIndex is not valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // openHelpIndex looks an open viewer up by this name. Both places must build it the same way,
    // or a second window opens for the same file.
    setObjectName(QStringLiteral("help:") + helpFile.toUpper());
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(560, 480);
    // Connected before showIndex below, so the first page already sets the window title. A page
    // without a title gets the general one.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Velmor Help") : title);
    });
    showIndex();
}

void HelpViewer::showIndex() {
    const QUrl index = helpIndexUrl(helpFile_);
    // The note takes the place of a page. The file name is escaped so that characters such as "<"
    // show as text.
    if (index.isEmpty()) {
        browser_->setHtml(QStringLiteral("<h3>Help file not found</h3><p>The help file %1 "
                                         "cannot be found.</p>")
                              .arg(helpFile_.toHtmlEscaped()));
        // setHtml does not emit sourceChanged, so the title has to be set here.
        setWindowTitle(QStringLiteral("Help"));
        return;
    }
    browser_->setSource(index);
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
    // Esc together with a modifier key goes on to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

HelpViewer* openHelpIndex(QWidget* owner, const QString& helpFile) {
    const QString name = QStringLiteral("help:") + helpFile.toUpper();
    HelpViewer* viewer = nullptr;
    if (owner) {
        // Only direct children count, so a viewer belonging to a dialog is not reused for the
        // dialog's own parent window. Without an owner there is nothing to search and a new viewer
        // is made.
        for (HelpViewer* v : owner->findChildren<HelpViewer*>(name, Qt::FindDirectChildrenOnly))
            viewer = v;
    }
    if (viewer)
        viewer->showIndex();
    else
        viewer = new HelpViewer(helpFile, owner);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

}  // namespace velmor
