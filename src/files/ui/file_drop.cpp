// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "core/command_ids.h"
#include "files/ui/file_commands.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

// Watches the window's drag and drop events (the window accepts drops; its
// children pass them up to it).
class DropFilter final : public QObject {
  public:
    DropFilter(Session& session, WindowServices& window)
        : QObject(window.owner), session_(session), window_(window), widget_(window.owner) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget is kept: while the window is destroyed its events still
        // come here, when it can no longer be asked.
        if (watched != widget_) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                if (drag->mimeData() && !droppedDataFile(*drag->mimeData()).isEmpty())
                    drag->acceptProposedAction();
                else
                    drag->ignore();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString path =
                    drop->mimeData() ? droppedDataFile(*drop->mimeData()) : QString();
                if (path.isEmpty()) {
                    drop->ignore();
                    return true;
                }
                drop->acceptProposedAction();
                // The drag source waits for the drop to end: the question about
                // unsaved data and the messages come after it.
                QTimer::singleShot(0, widget_, [s = &session_, path] {
                    s->openFile(QFile::encodeName(path).toStdString());
                });
                return true;
            }
            default:
                return false;
        }
    }

  private:
    Session& session_;
    WindowServices& window_;
    QObject* widget_;
};

}  // namespace

QString droppedDataFile(const QMimeData& data) {
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QStringLiteral(".vlm"), Qt::CaseInsensitive)) return path;
    }
    return {};
}

void installFileDrop(Session& session, WindowServices& window) {
    window.owner->setAcceptDrops(true);
    window.owner->installEventFilter(new DropFilter(session, window));
}

void installStandardFileKeys(WindowServices& window) {
    const struct {
        QKeySequence keys;
        int command;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::kOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::kSave},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), cmd::kSaveAs},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmd::kPrint},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmd::kExit},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, window.owner);
        const int command = k.command;
        QObject::connect(shortcut, &QShortcut::activated, window.owner,
                         [w = &window, command] { w->commands.command(command); });
    }
}

}  // namespace velmor
