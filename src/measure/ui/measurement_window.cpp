// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ui/measurement_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSessionManager>
#include <QTimer>
#include <chrono>

#include "core/command_ids.h"
#include "core/text_encoding.h"
#include "icons.h"
#include "main_menu.h"
#include "platform/canvas.h"
#include "platform/command_table.h"
#include "platform/message_table.h"
#include "platform/prompts.h"

namespace velmor {

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MeasurementWindow::MeasurementWindow(Session& session, const WindowSeams& seams, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      seams_(seams),
      menu_(*menuBar(), [this](int id) { command(id); }) {
    constructedAtMs_ = steadyMs();
    // 1. A frame window with the title "Velmor" and the menu "MENU_1".
    QMainWindow::setWindowTitle(QStringLiteral("Velmor"));
    setObjectName(QStringLiteral("MeasurementWindow"));
    createMenu();
    // 2. The icon; double clicks reach the client area (WindowSurface).
    setWindowIcon(velmorIcon("ICON_1"));
    // 3. The PointCollection is a member, empty, capacity 16350, no growth.
    // 4. The child controls, in their order.
    surface_ = new WindowSurface(this);
    surface_->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface_);
    controls_ = std::make_unique<WindowControls>(*this, *surface_, [this](int id) { command(id); });
    surface_->setClientSize(kInitialClientWidth, kInitialClientHeight);
    resize(kInitialClientWidth, kInitialClientHeight + menuBar()->sizeHint().height());
    samplingTimer_ = new QTimer(this);
    samplingTimer_->setObjectName(QStringLiteral("samplingTimer"));
    samplingTimer_->setTimerType(Qt::PreciseTimer);
    samplingTimer_->setSingleShot(true);
    connect(samplingTimer_, &QTimer::timeout, this, [this] { session_.timerFired(); });
    surface_->onResize = [this](int w, int h) {
        WindowEvents::send(events_.resize, w, h);
        repaintGraph();
    };
    surface_->onMouse = [this](const SurfaceMouse& m) {
        session_.deliver([this, m] { WindowEvents::send(events_.mouse, m); });
    };
    surface_->onFirstPaint = [this] {
        firstPaintMs_ = steadyMs() - constructedAtMs_;
        if (onFirstPaint) onFirstPaint();
    };
    // 5. The configuration and 6. the state that follows from the working
    // method are the session's; 7. the stream types of the data file are the
    // file commands' affair; 8. StartupDirectory comes with the session.
    session_.addObserver(this);
    session_.setLoop(this);
}

MeasurementWindow::~MeasurementWindow() {
    if (qApp) qApp->removeEventFilter(this);
    session_.settle();
    session_.setLoop(nullptr);
    session_.removeObserver(this);
}

void MeasurementWindow::createMenu() {
    for (const MenuPopupResource& p : mainMenuResource()) {
        menu_.addPopup(QString::fromUtf8(p.title));
        for (const MenuItemResource& item : p.items)
            menu_.addItem(item.id, QString::fromUtf8(item.text));
    }
}

void MeasurementWindow::showDeviceNotice(const std::string& text) {
    // A status mark, not a message box: the run goes on.
    QLabel* notice = controls_->deviceNotice();
    notice->setText(text.empty() ? QString() : QStringLiteral("Beyond the range"));
    notice->setToolTip(QString::fromStdString(cp1252ToUtf8(text)));
    notice->setVisible(!text.empty());
}

void MeasurementWindow::showJournalState(const std::optional<FileError>& failure,
                                         const std::string& message) {
    QLabel* warning = controls_->journalWarning();
    warning->setText(failure ? QString::fromLatin1(kJournalUnprotectedStatus) : QString());
    warning->setToolTip(failure ? QString::fromStdString(failure->message()) : QString());
    warning->setVisible(failure.has_value());
    if (message.empty()) return;
    // Said from the event loop, never inside the tick that found it.
    const QString text = QString::fromStdString(message);
    const MessageIcon icon = failure ? MessageIcon::Exclamation : MessageIcon::Information;
    QTimer::singleShot(0, this, [this, text, icon] {
        seams_.prompts.messageBox(this, text, QStringLiteral("Velmor"), icon, MessageButtons::Ok);
    });
}

void MeasurementWindow::command(int id) { seams_.commands.command(id); }

void MeasurementWindow::startSamplingTimer(int delayMs) {
    samplingTimer_->start(std::max(0, delayMs));
}
void MeasurementWindow::stopSamplingTimer() { samplingTimer_->stop(); }

namespace {

// A job from the acquisition thread, run by the window's event loop.
class SessionJobEvent final : public QEvent {
  public:
    static QEvent::Type type() {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    explicit SessionJobEvent(std::function<void()> job) : QEvent(type()), job(std::move(job)) {}
    std::function<void()> job;
};

}  // namespace

void MeasurementWindow::postToSession(std::function<void()> job) {
    // Ahead of the other posted events (layout, update requests): the next
    // reading waits for this tick's finish.
    QCoreApplication::postEvent(this, new SessionJobEvent(std::move(job)), Qt::HighEventPriority);
}

bool MeasurementWindow::event(QEvent* e) {
    if (e->type() == SessionJobEvent::type()) {
        static_cast<SessionJobEvent*>(e)->job();
        return true;
    }
    return QMainWindow::event(e);
}

int MeasurementWindow::showMessageCode(int code) {
    return velmor::showMessageCode(seams_.prompts, this, code);
}

void MeasurementWindow::showDeviceFault(const std::string& text) {
    // Shown once the session has finished the tick (the journal holds every
    // sample by then), not from inside it.
    const QString message = QString::fromStdString(cp1252ToUtf8(text)) +
                            QStringLiteral(
                                "\n\nThe run is paused and its data are kept. Run goes "
                                "on once the device answers again.");
    QTimer::singleShot(0, this, [this, message] {
        seams_.prompts.messageBox(this, message, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                                  MessageButtons::Ok);
    });
}

void MeasurementWindow::repaintGraph() { WindowEvents::send(events_.repaint); }

void MeasurementWindow::showCaption(const std::string& caption) {
    QMainWindow::setWindowTitle(QString::fromStdString(caption));
}

void MeasurementWindow::changed(Change what) {
    if (what == Change::GraphSetup) WindowEvents::send(events_.createCurvePen);
    repaintGraph();
}

void MeasurementWindow::showFileMessage(const std::string& text) {
    seams_.prompts.messageBox(this, QString::fromStdString(text), QStringLiteral("Velmor"),
                              MessageIcon::Exclamation, MessageButtons::Ok);
}

bool MeasurementWindow::closeSequence() {
    if (closed_) return true;
    if (inClose_) return false;
    inClose_ = true;
    ++closeRuns_;
    // 1. The save questions (false keeps the program running unchanged);
    // 2. Stop; 3. free the samples: the session's part.
    if (!session_.closeDocument(askBeforeClose_)) {
        inClose_ = false;
        return false;
    }
    // 4. The curve pen and the like; 5. the timer.
    WindowEvents::send(events_.onClose);
    stopSamplingTimer();
    closed_ = true;
    inClose_ = false;
    return true;
}

void MeasurementWindow::closeEvent(QCloseEvent* event) {
    // A tick whose reading is in flight finishes first.
    session_.settle();
    if (closeSequence())
        event->accept();
    else
        event->ignore();
}

void MeasurementWindow::sessionEnding(QSessionManager& manager) {
    if (closed_) return;
    // allowsInteraction() asks the session manager for leave to ask.
    const bool interaction = manager.allowsInteraction();
    const bool go = endSession(interaction);
    if (interaction) manager.release();
    if (!go) {
        manager.cancel();
        return;
    }
    hide();
    QApplication::quit();
}

bool MeasurementWindow::endSession(bool interactionAllowed) {
    if (closed_) return true;
    if (interactionAllowed) return closeSequence();
    session_.closeWithoutQuestion([this] {
        askBeforeClose_ = false;
        closeSequence();
        askBeforeClose_ = true;
    });
    return true;
}

void MeasurementWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        WindowEvents::send(events_.activate, isActiveWindow(),
                           QGuiApplication::mouseButtons() != Qt::NoButton);
}

bool MeasurementWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || closed_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    if (QApplication::activePopupWidget()) return false;  // an open menu takes its keys
    // The menu bar in keyboard mode (Alt+letter, then Esc closed the popup)
    // takes its keys too: Esc leaves it, a letter opens its popup.
    if (menuBar()->hasFocus()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier) return false;
    for (const AcceleratorResource& a : mainAcceleratorResource()) {
        if (a.key == key->key()) {
            command(a.command);
            return true;
        }
    }
    return false;
}

}  // namespace velmor
